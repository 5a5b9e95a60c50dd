/*
 * Passes the game's advert, device and cursor calls to whichever backend is set, and keeps them in
 * one bounded, ordered record. A command is recorded first and then forwarded; a video query is
 * forwarded first, because its answer is part of the entry. With a gate set, a web address goes
 * there instead, and is recorded and opened only once it comes back through openUrlPassed. Kiosk,
 * quit and cursor visibility are also kept as flags that can be polled.
 */
#include "services.h"

namespace th {

namespace {
std::string edgeName(BannerEdge e) { return e == BannerEdge::Top ? "top" : "bottom"; }
std::string flag(bool b) { return b ? "true" : "false"; }
}  // namespace

// Both pointers start at the do-nothing backends and the setters turn null back into them, so no
// call here checks for null.
Services::Services() : ads_(&nullAds_), device_(&nullDevice_) {}

// Folding looks at the newest entry only, so order survives: landscape, portrait, landscape stays
// three entries.
void Services::record(std::string service, std::string op, std::vector<std::pair<std::string, std::string>> args,
                      bool fold) {
    // Counted before folding: 600 equal folded calls in a row add 600 here but leave one entry
    // with times at 600.
    ++callCount_;
    if (fold && !calls_.empty()) {
        RecordedCall& last = calls_.back();
        if (last.service == service && last.op == op && last.args == args) {
            ++last.times;
            return;
        }
    }
    // The 4097th entry pushes out the first. clearCalls leaves dropped_ alone, so recordComplete
    // stays false from then on.
    if (calls_.size() >= kMaxCalls) {
        calls_.pop_front();
        ++dropped_;
    }
    calls_.push_back({std::move(service), std::move(op), std::move(args)});
}

int Services::bannerCreate(const std::string& unit, const std::string& size, BannerEdge edge) {
    // Banners and interstitials share this counter, so a handle is never used for both.
    int h = nextHandle_++;
    record("ads", "bannerCreate", {{"handle", std::to_string(h)}, {"unit", unit}, {"size", size}, {"edge", edgeName(edge)}});
    ads_->bannerCreate(h, unit, edge);
    return h;
}
void Services::bannerLoad(int b, const AdRequest& req) {
    record("ads", "bannerLoad", {{"handle", std::to_string(b)}, {"childDirected", flag(req.childDirected)}});
    ads_->bannerLoad(b, req);
}
void Services::bannerShow(int b) {
    record("ads", "bannerShow", {{"handle", std::to_string(b)}});
    ads_->bannerShow(b);
}
void Services::bannerHide(int b) {
    record("ads", "bannerHide", {{"handle", std::to_string(b)}});
    ads_->bannerHide(b);
}
int Services::interstitialCreate(const std::string& unit) {
    int h = nextHandle_++;
    record("ads", "interstitialCreate", {{"handle", std::to_string(h)}, {"unit", unit}});
    ads_->interstitialCreate(h, unit);
    return h;
}
void Services::interstitialLoad(int i, const AdRequest& req) {
    record("ads", "interstitialLoad", {{"handle", std::to_string(i)}, {"childDirected", flag(req.childDirected)}});
    ads_->interstitialLoad(i, req);
}
void Services::interstitialShow(int i) {
    record("ads", "interstitialShow", {{"handle", std::to_string(i)}});
    ads_->interstitialShow(i);
}
bool Services::videoSupported() {
    bool r = ads_->videoSupported();
    record("ads", "videoSupported", {{"result", flag(r)}});
    return r;
}
void Services::videoInit(const std::string& gameId, bool testMode) {
    record("ads", "videoInit", {{"gameId", gameId}, {"testMode", flag(testMode)}});
    ads_->videoInit(gameId, testMode);
}
bool Services::videoReady() {
    bool r = ads_->videoReady();
    record("ads", "videoReady", {{"result", flag(r)}});
    return r;
}
void Services::videoShow() {
    record("ads", "videoShow");
    ads_->videoShow();
}

void Services::openUrl(const std::string& url) {
    if (urlGate_) return urlGate_(url);
    openUrlPassed(url);
}
void Services::openUrlPassed(const std::string& url) {
    record("device", "openUrl", {{"url", url}});
    // The entry stays even when opening fails; the caller is not told, only the logger.
    if (!device_->openUrl(url) && log_) log_("could not open " + url);
}
void Services::setKiosk(bool on) {
    record("device", "setKiosk", {{"on", flag(on)}});
    kiosk_ = on;
    device_->setKiosk(on);
}
void Services::quit() {
    record("device", "quit");
    quit_ = true;
    device_->quit();
}
void Services::setOrientation(const std::string& o) {
    record("device", "setOrientation", {{"orientation", o}}, true);
    device_->setOrientation(o);
}
void Services::setFullscreen(bool on) {
    record("device", "setFullscreen", {{"on", flag(on)}});
    device_->setFullscreen(on);
}
void Services::setCursorVisible(bool on) {
    record("cursor", "setVisible", {{"visible", flag(on)}});
    cursorVisible_ = on;
    device_->setCursorVisible(on);
}

}  // namespace th
