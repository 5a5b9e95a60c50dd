#pragma once
// Adverts and store links. The first TsAdsManager to start after launch copies
// its editor values into process-wide fields and brings the adverts up: a
// banner that stays for the whole run, an interstitial loaded in advance, and
// the video SDK. Every scene afterwards uses the static operations.
//
// The static operations reach the engine of the launch through the first
// TsAdsManager made in it (recorded when it is created). The process-wide
// fields are held by the launch's engine (platform/per_launch.h). Show and hide calls
// made before the first start have nothing to show: they are logged and do
// nothing. With no advert manager in the launch at all there is no engine to
// reach, and every static operation only says so on stderr.
#include <string>

#include "platform/behaviour.h"
#include "platform/per_launch.h"
#include "platform/services.h"

namespace th {
class Engine;
}

enum class AMPosition { Top = 0, Bottom = 1 };

enum class AccountName {
    MapleLarkWorks = 0,
    QuillberryLabs = 1,
    OrchidPeak = 2,
    CobaltHarbor = 3,
    VelvetOtter = 4,
    AmberCrest = 5,
    Pinwheelo = 6,
};

class TsAdsManager : public th::Behaviour {
public:
    // Editor values.
    std::string PSBannerID;
    std::string PSInterstitialID;
    std::string PSVideoID;
    std::string GooglePackage;
    AMPosition BannerPosition = AMPosition::Top;
    AccountName GameAccount = AccountName::MapleLarkWorks;

    // Process-wide, empty or false at launch (each launch's engine holds them).
    static th::PerLaunch<std::string> AMBannerLoc;
    static th::PerLaunch<std::string> AMInterstitialLoc;
    static th::PerLaunch<std::string> AndroidVideoIDLoc;
    static th::PerLaunch<std::string> GooglePackageLoc;
    static th::PerLaunch<std::string> BannerPosLoc;
    static th::PerLaunch<std::string> AccountNameLoc;
    static th::PerLaunch<bool> FirstTimeFlag;
    static th::PerLaunch<int> banner;        // advert handle, 0 = none
    static th::PerLaunch<int> interstitial;  // the interstitial created last, 0 = none

    static void describe(th::ClassBuilder<TsAdsManager>& c);

    void awake() override;
    void start() override;  // the first start, once per launch

    static void InitializeInterstitial();
    void InitializeVideoAds();
    static void ShowInterstitial();
    static void ShowVideoAd();  // a video if one is ready, else the interstitial
    static void VisibleBanner();
    static void HideBanner();
    static void RateUs();
    static void LoadMoreFun();
    void rateus();  // button handler

    // The account table: the identifier and the store search opened for it.
    static const char* accountIdentifier(AccountName a);

private:
    static void InitializeBanner();
    static th::AdRequest createAdRequest();
};

// On a scene that must stay calm (the play-time break): the banner is hidden
// while the scene lasts and shown again when it goes.
class NoBanner : public th::Behaviour {
public:
    void start() override;
    void onDisable() override;

private:
    bool hidden_ = false;
};
