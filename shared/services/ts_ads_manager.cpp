#include "shared/services/ts_ads_manager.h"

#include <cstdio>

#include "platform/engine.h"

std::string TsAdsManager::AMBannerLoc;
std::string TsAdsManager::AMInterstitialLoc;
std::string TsAdsManager::AndroidVideoIDLoc;
std::string TsAdsManager::GooglePackageLoc;
std::string TsAdsManager::BannerPosLoc;
std::string TsAdsManager::AccountNameLoc;
bool TsAdsManager::FirstTimeFlag = false;
int TsAdsManager::banner = 0;
int TsAdsManager::interstitial = 0;

namespace {

struct Account {
    AccountName value;
    const char* identifier;
    const char* address;
};

constexpr Account kAccounts[] = {
    {AccountName::MapleLarkWorks, "MapleLarkWorks", "market://search?q=pub:Maple Lark Works"},
    {AccountName::QuillberryLabs, "QuillberryLabs", "market://search?q=pub:Quillberry Labs"},
    {AccountName::OrchidPeak, "OrchidPeak", "market://search?q=pub:Orchid Peak"},
    {AccountName::CobaltHarbor, "CobaltHarbor", "market://search?q=pub:Cobalt Harbor"},
    {AccountName::VelvetOtter, "VelvetOtter", "market://search?q=pub:Velvet Otter"},
    {AccountName::AmberCrest, "AmberCrest", "market://search?q=pub:Amber Crest"},
    {AccountName::Pinwheelo, "Pinwheelo", "market://search?q=pub:Pinwheelo"},
};

// The engine of this launch: the process-wide operations have no object of
// their own to ask. Cleared when that engine goes away.
th::Engine* gEngine = nullptr;

void remember(th::Engine& e) {
    if (gEngine == &e) return;
    gEngine = &e;
    e.atShutdown([gone = &e] {
        if (gEngine == gone) gEngine = nullptr;
    });
}

th::Services* services(const char* op) {
    if (gEngine) return &gEngine->services();
    std::fprintf(stderr, "tinyhands: adverts: %s with no advert manager in this launch; nothing done\n", op);
    return nullptr;
}

// Show and hide act on the handles of the first start; before it they are
// logged no-ops.
th::Services* afterFirstStart(const char* op) {
    if (!gEngine) return services(op);
    if (TsAdsManager::FirstTimeFlag) return &gEngine->services();
    gEngine->log().warn(std::string("adverts: ") + op + " before the advert manager started; nothing done");
    return nullptr;
}

}  // namespace

void TsAdsManager::describe(th::ClassBuilder<TsAdsManager>& c) {
    std::vector<std::string> accounts;
    for (auto& a : kAccounts) accounts.push_back(a.identifier);
    c.field("PSBannerID", &TsAdsManager::PSBannerID)
        .field("PSInterstitialID", &TsAdsManager::PSInterstitialID)
        .field("PSVideoID", &TsAdsManager::PSVideoID)
        .field("GooglePackage", &TsAdsManager::GooglePackage)
        .enumField("BannerPosition", &TsAdsManager::BannerPosition, {"Top", "Bottom"})
        .enumField("GameAccount", &TsAdsManager::GameAccount, accounts)
        .method("rateus", &TsAdsManager::rateus);
}

const char* TsAdsManager::accountIdentifier(AccountName a) {
    for (auto& row : kAccounts)
        if (row.value == a) return row.identifier;
    return "";
}

void TsAdsManager::awake() {
    if (!gEngine) remember(engine());
}

void TsAdsManager::start() {
    if (FirstTimeFlag) return;  // the menu loaded again changes nothing
    remember(engine());
    FirstTimeFlag = true;
    BannerPosLoc = BannerPosition == AMPosition::Top ? "Top" : "Bottom";
    AccountNameLoc = accountIdentifier(GameAccount);
    AMBannerLoc = PSBannerID;
    AMInterstitialLoc = PSInterstitialID;
    AndroidVideoIDLoc = PSVideoID;
    GooglePackageLoc = GooglePackage;
    InitializeBanner();
    InitializeInterstitial();
    InitializeVideoAds();
}

th::AdRequest TsAdsManager::createAdRequest() {
    th::AdRequest r;
    r.childDirected = true;
    return r;
}

void TsAdsManager::InitializeBanner() {
    auto* s = services("InitializeBanner");
    if (!s) return;
    th::BannerEdge edge = BannerPosLoc == "Top" ? th::BannerEdge::Top : th::BannerEdge::Bottom;
    banner = s->bannerCreate(AMBannerLoc, "SMART_BANNER", edge);
    s->bannerLoad(banner, createAdRequest());
    s->bannerShow(banner);
}

void TsAdsManager::InitializeInterstitial() {
    auto* s = services("InitializeInterstitial");
    if (!s) return;
    // The handle held before is dropped, not shown.
    interstitial = s->interstitialCreate(AMInterstitialLoc);
    s->interstitialLoad(interstitial, createAdRequest());
}

void TsAdsManager::InitializeVideoAds() {
    auto& s = engine().services();
    if (s.videoSupported()) s.videoInit(AndroidVideoIDLoc, false);
}

void TsAdsManager::ShowInterstitial() {
    if (auto* s = afterFirstStart("ShowInterstitial")) s->interstitialShow(interstitial);
}

void TsAdsManager::ShowVideoAd() {
    auto* s = afterFirstStart("ShowVideoAd");
    if (!s) return;
    if (s->videoReady()) s->videoShow();
    else ShowInterstitial();
}

void TsAdsManager::VisibleBanner() {
    if (auto* s = afterFirstStart("VisibleBanner")) s->bannerShow(banner);
}

void TsAdsManager::HideBanner() {
    if (auto* s = afterFirstStart("HideBanner")) s->bannerHide(banner);
}

void TsAdsManager::RateUs() {
    if (auto* s = services("RateUs")) s->openUrl("market://details?id=" + GooglePackageLoc);
}

void TsAdsManager::LoadMoreFun() {
    auto* s = services("LoadMoreFun");
    if (!s) return;
    for (auto& row : kAccounts)
        if (AccountNameLoc == row.identifier) {
            s->openUrl(row.address);
            return;
        }
}

void TsAdsManager::rateus() { RateUs(); }

void TsAdsManager::resetForNewLaunch() {
    AMBannerLoc.clear();
    AMInterstitialLoc.clear();
    AndroidVideoIDLoc.clear();
    GooglePackageLoc.clear();
    BannerPosLoc.clear();
    AccountNameLoc.clear();
    FirstTimeFlag = false;
    banner = 0;
    interstitial = 0;
    gEngine = nullptr;
}
