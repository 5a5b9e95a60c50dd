#pragma once
// Stand-ins for the advert SDKs on every backend: adverts are previews drawn
// by the game (a banner strip at its edge, full-screen cards), each marked "Ad",
// with whether the request was child-directed.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "../app_loop.h"
#include "../math.h"
#include "../services.h"
#include "overlay.h"
#include "view.h"

namespace th::render {

class PreviewAds : public AppAdverts {
public:
    // Simulated network: how long each kind takes to load (ms).
    static constexpr uint64_t kBannerLoadMs = 400, kInterstitialLoadMs = 1500, kVideoLoadMs = 2000;
    // How long a card stays before a tap may close it (ms); at most 5 s.
    static constexpr uint64_t kInterstitialCloseMs = 3000, kVideoCloseMs = 5000;

    explicit PreviewAds(bool draw) : draw_(draw) {}
    void setDrawing(bool draw) { draw_ = draw; }
    void setClock(std::function<uint64_t()> nowMs) { now_ = std::move(nowMs); }
    void setLogger(std::function<void(const std::string&)> log) { log_ = std::move(log); }

    void bannerCreate(int handle, const std::string& unit, BannerEdge edge) override;
    void bannerLoad(int handle, const AdRequest& req) override;
    void bannerShow(int handle) override;
    void bannerHide(int handle) override;
    void interstitialCreate(int handle, const std::string& unit) override;
    void interstitialLoad(int handle, const AdRequest& req) override;
    void interstitialShow(int handle) override;
    bool videoSupported() override { return true; }
    void videoInit(const std::string& gameId, bool testMode) override;
    bool videoReady() override;
    void videoShow() override;

    // A card covers the game (and its clock stops) while this is true.
    bool covering() const override { return draw_ && card_ != Card::None; }
    // A tap while a card is up; true when the tap belonged to the card.
    bool tap() override;
    // Seconds until the card may be closed (0 when it may).
    int secondsLeft() const override;
    // Where a preview banner's advertiser would take a tap.
    static constexpr const char* kAdvertiserUrl = "https://example.com/advert-preview";
    bool bannerTap(Vec2 screen, int screenH, std::string& link) override;
    void draw(Overlay& p, const Viewport& v);

private:
    enum class Card { None, Interstitial, Video };
    struct Banner {
        std::string unit;
        BannerEdge edge = BannerEdge::Bottom;
        uint64_t loadedAt = 0;  // 0: not loading
        bool shown = false, childDirected = false;
    };
    struct Interstitial {
        std::string unit;
        uint64_t loadedAt = 0;
        bool childDirected = false, used = false;
    };
    uint64_t now() const;
    void log(const std::string& s) const {
        if (log_) log_(s);
    }

    bool draw_;
    std::function<uint64_t()> now_;
    std::function<void(const std::string&)> log_;
    std::map<int, Banner> banners_;
    std::map<int, Interstitial> interstitials_;
    bool videoInit_ = false;
    uint64_t videoReadyAt_ = 0;
    Card card_ = Card::None;
    uint64_t cardAt_ = 0;
    std::string cardUnit_;
    bool cardChild_ = false;
};


}  // namespace th::render
