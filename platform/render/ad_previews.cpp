/*
 * Plays the part of an advert network with nothing but timestamps: a load call stores the moment
 * its advert will be ready, and show, tap and draw compare that moment with now(). Banners are
 * kept by handle and appear once they are both shown and loaded. Interstitials and videos share
 * one card slot, so one of them can be up at a time; tap() empties the slot when the waiting time
 * is over.
 */
#include "ad_previews.h"

#include <algorithm>
#include <chrono>

namespace th::render {

// Milliseconds from the clock given to setClock, else from the steady clock. Stored moments are
// compared with later readings, so choose the clock before the first load or show.
uint64_t PreviewAds::now() const {
    if (now_) return now_();
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// An existing handle gets a fresh record: hidden and unloaded until bannerShow and bannerLoad are
// called again.
void PreviewAds::bannerCreate(int h, const std::string& unit, BannerEdge edge) { banners_[h] = {unit, edge, 0, false, false}; }

void PreviewAds::bannerLoad(int h, const AdRequest& req) {
    auto it = banners_.find(h);
    if (it == banners_.end()) return log("ads: load of unknown banner " + std::to_string(h));
    // A moment in the future, so a reload takes a visible banner off the screen for kBannerLoadMs.
    // Load and show may come in either order.
    it->second.loadedAt = now() + kBannerLoadMs;
    it->second.childDirected = req.childDirected;
}

void PreviewAds::bannerShow(int h) {
    if (auto it = banners_.find(h); it != banners_.end()) it->second.shown = true;
}

void PreviewAds::bannerHide(int h) {
    if (auto it = banners_.find(h); it != banners_.end()) it->second.shown = false;
}

void PreviewAds::interstitialCreate(int h, const std::string& unit) { interstitials_[h] = {unit, 0, false, false}; }

void PreviewAds::interstitialLoad(int h, const AdRequest& req) {
    auto it = interstitials_.find(h);
    if (it == interstitials_.end()) return log("ads: load of unknown interstitial " + std::to_string(h));
    // Loading again leaves used as it is: a handle that was shown needs interstitialCreate before
    // it can show again.
    it->second.loadedAt = now() + kInterstitialLoadMs;
    it->second.childDirected = req.childDirected;
}

void PreviewAds::interstitialShow(int h) {
    auto it = interstitials_.find(h);
    if (it == interstitials_.end()) return log("ads: interstitial " + std::to_string(h) + " does not exist: not shown");
    Interstitial& i = it->second;
    // Zero is tested apart because no unsigned time is below 0: an interstitial without a load
    // would otherwise pass as ready.
    if (i.loadedAt == 0 || now() < i.loadedAt)
        return log("ads: interstitial " + std::to_string(h) + " has not finished loading: not shown");
    if (i.used) return log("ads: interstitial " + std::to_string(h) + " was shown already: not shown");
    // Leaving before used is set keeps this interstitial for a later call.
    if (card_ != Card::None) return;
    i.used = true;
    card_ = Card::Interstitial;
    cardAt_ = now();
    cardUnit_ = i.unit;
    cardChild_ = i.childDirected;
}

void PreviewAds::videoInit(const std::string& gameId, bool) {
    videoInit_ = true;
    videoReadyAt_ = now() + kVideoLoadMs;
    cardUnit_ = gameId;
}

bool PreviewAds::videoReady() { return videoInit_ && card_ == Card::None && now() >= videoReadyAt_; }

void PreviewAds::videoShow() {
    if (!videoReady()) return log("ads: no video ready: not shown");
    card_ = Card::Video;
    cardAt_ = now();
    cardChild_ = true;
    videoReadyAt_ = UINT64_MAX;  // the next one loads when this one closes
}

int PreviewAds::secondsLeft() const {
    if (card_ == Card::None) return 0;
    uint64_t need = card_ == Card::Video ? kVideoCloseMs : kInterstitialCloseMs;
    uint64_t shown = now() - cardAt_;
    // Rounded up, so that 0 comes only when the card may close: a video up for 1200 ms has 3800
    // left, and 4799 / 1000 gives 4. The first test also keeps the unsigned subtraction from
    // wrapping.
    return shown >= need ? 0 : int((need - shown + 999) / 1000);
}

bool PreviewAds::tap() {
    if (!covering()) return false;
    // An early tap closes nothing, yet the result is still true: the card took it.
    if (secondsLeft() == 0) {
        if (card_ == Card::Video) videoReadyAt_ = now() + kVideoLoadMs;
        card_ = Card::None;
    }
    return true;
}

bool PreviewAds::bannerTap(Vec2 screen, int screenH, std::string& link) {
    if (!draw_) return false;
    float bh = float(bannerHeightPx(screenH));
    for (auto& [h, b] : banners_) {
        if (!b.shown || !b.loadedAt || now() < b.loadedAt) continue;
        // Only the height is compared: with a strip of 90 px on a screen of 1000, a bottom banner
        // takes y from 910 on.
        bool on = b.edge == BannerEdge::Top ? screen.y < bh : screen.y >= float(screenH) - bh;
        if (!on) continue;
        log("ads: banner " + std::to_string(h) + " tapped: its advertiser's page asked for");
        link = kAdvertiserUrl;
        return true;
    }
    return false;
}

void PreviewAds::draw(Overlay& p, const Viewport& v) {
    if (!draw_) return;
    float W = float(v.w), H = float(v.h), X = float(v.x), Y = float(v.y);
    auto badge = [&](float x, float y, float s) {
        p.fillRoundRect({x, y, s * 1.6f, s}, s * 0.2f, {255, 210, 63, 255});
        p.text("Ad", x + s * 0.8f, y + s * 0.5f, int(s * 0.7f), {59, 51, 85, 255}, true);
    };
    for (auto& [h, b] : banners_) {
        if (!b.shown || !b.loadedAt || now() < b.loadedAt) continue;
        float bh = float(bannerHeightPx(v.h));
        float by = b.edge == BannerEdge::Top ? Y : Y + H - bh;
        p.fillRect({X, by, W, bh}, {245, 245, 250, 255});  // opaque, as a real banner: nothing of the scene shows through
        p.fillRect({X, b.edge == BannerEdge::Top ? by + bh - 2 : by, W, 2}, {59, 51, 85, 255});
        badge(X + bh * 0.2f, by + bh * 0.2f, bh * 0.6f);
        std::string line = "Advert preview";
        if (b.childDirected) line += " - for children";
        p.text(line, X + W / 2, by + bh / 2, int(bh * 0.42f), {59, 51, 85, 255});
    }
    if (card_ == Card::None) return;
    // Drawn after the banners, so the backdrop dims them too.
    p.fillRect({X, Y, W, H}, {20, 18, 32, 235});
    RectF card{X + W * 0.12f, Y + H * 0.12f, W * 0.76f, H * 0.76f};
    p.fillRoundRect(card, H * 0.05f, {255, 246, 224, 255});
    badge(card.x + H * 0.03f, card.y + H * 0.03f, H * 0.07f);
    bool video = card_ == Card::Video;
    p.text(video ? "Video advert preview" : "Advert preview", X + W / 2, card.y + card.h * 0.34f, int(H * 0.08f),
           {59, 51, 85, 255}, true);
    std::string sub = video ? "video" : "full screen";
    if (!cardUnit_.empty()) sub += " - " + cardUnit_;
    if (cardChild_) sub += " - for children";
    p.text(sub, X + W / 2, card.y + card.h * 0.52f, int(H * 0.04f), {110, 100, 140, 255});
    int left = secondsLeft();
    std::string foot = left > 0 ? "You can close this in " + std::to_string(left) : "Tap to close";
    p.fillRoundRect({X + W / 2 - H * 0.28f, card.y + card.h * 0.68f, H * 0.56f, H * 0.1f}, H * 0.05f,
                    left > 0 ? Rgba8{200, 196, 210, 255} : Rgba8{107, 203, 119, 255});
    p.text(foot, X + W / 2, card.y + card.h * 0.68f + H * 0.05f, int(H * 0.045f), {255, 255, 255, 255}, true);
}

}  // namespace th::render
