/*
 * Drives the banner, interstitial, video and store links through the engine's services. awake()
 * records an engine; the first start() copies the editor values into the per-launch fields and
 * then creates the adverts from those copies. Later static calls find the engine through gEngine:
 * show and hide also require FirstTimeFlag, while the store links need just the engine. NoBanner
 * uses the same static calls to hide the banner for a scene and bring it back.
 */
#include "shared/services/ts_ads_manager.h"

#include <cstdio>

#include "platform/engine.h"

th::PerLaunch<std::string> TsAdsManager::AMBannerLoc;
th::PerLaunch<std::string> TsAdsManager::AMInterstitialLoc;
th::PerLaunch<std::string> TsAdsManager::AndroidVideoIDLoc;
th::PerLaunch<std::string> TsAdsManager::GooglePackageLoc;
th::PerLaunch<std::string> TsAdsManager::BannerPosLoc;
th::PerLaunch<std::string> TsAdsManager::AccountNameLoc;
th::PerLaunch<bool> TsAdsManager::FirstTimeFlag;
th::PerLaunch<int> TsAdsManager::banner;
th::PerLaunch<int> TsAdsManager::interstitial;

namespace {

struct Account {
    AccountName value;
    const char* identifier;
    const char* address;
};

// Rows follow the order of AccountName, because describe() passes the identifiers on as a plain
// list, without their enum values.
constexpr Account kAccounts[] = {
    {AccountName::MapleLarkWorks, "MapleLarkWorks", "market://search?q=pub:Maple Lark Works"},
    {AccountName::QuillberryLabs, "QuillberryLabs", "market://search?q=pub:Quillberry Labs"},
    {AccountName::OrchidPeak, "OrchidPeak", "market://search?q=pub:Orchid Peak"},
    {AccountName::CobaltHarbor, "CobaltHarbor", "market://search?q=pub:Cobalt Harbor"},
    {AccountName::VelvetOtter, "VelvetOtter", "market://search?q=pub:Velvet Otter"},
    {AccountName::AmberCrest, "AmberCrest", "market://search?q=pub:Amber Crest"},
    {AccountName::Pinwheelo, "Pinwheelo", "market://search?q=pub:Pinwheelo"},
};

// The engine of this launch, once an advert manager was made in it: the
// process-wide operations have no object of their own to ask.
th::PerLaunch<th::Engine*> gEngine;

void remember(th::Engine& e) { gEngine = &e; }

// Returns null when no engine is recorded, so callers must test the result; op just names the
// operation in the message.
th::Services* services(const char* op) {
    if (gEngine.get()) return &gEngine.get()->services();
    std::fprintf(stderr, "tinyhands: adverts: %s with no advert manager in this launch; nothing done\n", op);
    return nullptr;
}

// Show and hide act on the handles of the first start; before it they are
// logged no-ops.
th::Services* afterFirstStart(const char* op) {
    th::Engine* e = gEngine;
    // Without an engine, services() writes the stderr line and returns null.
    if (!e) return services(op);
    if (TsAdsManager::FirstTimeFlag) return &e->services();
    e->log().warn(std::string("adverts: ") + op + " before the advert manager started; nothing done");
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
    // An engine already recorded is kept here; the first start() then records its own.
    if (!gEngine.get()) remember(engine());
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
    // These calls come last because they read the copies made above, and the first two reach the
    // engine through gEngine.
    InitializeBanner();
    InitializeInterstitial();
    InitializeVideoAds();
}

th::AdRequest TsAdsManager::createAdRequest() {
    th::AdRequest r;
    // Both the banner and the interstitial are loaded with this request, so both are marked as
    // directed at children.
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

// Call it after the first start: services() checks just for an engine, and AMInterstitialLoc is
// filled in start().
void TsAdsManager::InitializeInterstitial() {
    auto* s = services("InitializeInterstitial");
    if (!s) return;
    // The handle held before is dropped, not shown.
    interstitial = s->interstitialCreate(AMInterstitialLoc);
    s->interstitialLoad(interstitial, createAdRequest());
}

void TsAdsManager::InitializeVideoAds() {
    auto& s = engine().services();
    // Where video is not supported the SDK is never initialised from here.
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

void NoBanner::start() {
    // If no manager has started there is no banner to hide; hidden_ stays false, so onDisable()
    // will not show one either.
    if (!TsAdsManager::FirstTimeFlag) return;
    TsAdsManager::HideBanner();
    hidden_ = true;
}

void NoBanner::onDisable() {
    // Shows the banner only if this object hid it, and clearing the flag makes a second disable do
    // nothing.
    if (!hidden_) return;
    hidden_ = false;
    TsAdsManager::VisibleBanner();
}

void TsAdsManager::RateUs() {
    if (auto* s = services("RateUs")) s->openUrl("market://details?id=" + GooglePackageLoc.get());
}

// Looks up the account name stored at the first start and opens the matching row's address; with
// no match nothing opens.
void TsAdsManager::LoadMoreFun() {
    auto* s = services("LoadMoreFun");
    if (!s) return;
    for (auto& row : kAccounts)
        if (AccountNameLoc == row.identifier) {
            s->openUrl(row.address);
            return;
        }
}

// A member function, so that describe() can offer the static RateUs() to a button.
void TsAdsManager::rateus() { RateUs(); }
