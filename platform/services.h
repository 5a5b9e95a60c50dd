#pragma once
// Platform services the game reaches: adverts, the device, the cursor. Every
// call passes through one recorder (kept in order with its arguments) before it
// reaches the backend, so headless runs and the window log the same calls.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace th {

struct RecordedCall {
    std::string service;  // "ads", "device", "cursor"
    std::string op;
    std::vector<std::pair<std::string, std::string>> args;  // name, value as text
    // A state set again right after itself (the menu sets the orientation every
    // frame) is counted here rather than filling the record.
    uint64_t times = 1;
};

struct AdRequest {
    bool childDirected = false;
};

enum class BannerEdge { Top, Bottom };

// A smart banner: the full width of the screen and about 50 dp high, which is
// taken as 9% of the screen's height (at least 32 px). The band it covers
// holds nothing a child must touch.
inline int bannerHeightPx(int screenH) {
    int h = int(float(screenH) * 0.09f + 0.5f);
    return h > 32 ? h : 32;
}

// What a backend does with the calls. The default does nothing and reports
// no video support; the window backend draws previews.
class AdsBackend {
public:
    virtual ~AdsBackend() = default;
    virtual void bannerCreate(int /*handle*/, const std::string& /*unit*/, BannerEdge) {}
    virtual void bannerLoad(int, const AdRequest&) {}
    virtual void bannerShow(int) {}
    virtual void bannerHide(int) {}
    virtual void interstitialCreate(int, const std::string&) {}
    virtual void interstitialLoad(int, const AdRequest&) {}
    virtual void interstitialShow(int) {}
    virtual bool videoSupported() { return false; }
    virtual void videoInit(const std::string&, bool /*testMode*/) {}
    virtual bool videoReady() { return false; }
    virtual void videoShow() {}
};

class DeviceBackend {
public:
    virtual ~DeviceBackend() = default;
    virtual bool openUrl(const std::string&) { return true; }
    virtual void quit() {}
    virtual void setOrientation(const std::string&) {}
    virtual void setFullscreen(bool) {}
    virtual void setCursorVisible(bool) {}
    // Kept to the game: full screen that stays, no advert previews.
    virtual void setKiosk(bool) {}
};

class Services {
public:
    Services();
    void setAdsBackend(AdsBackend* b) { ads_ = b ? b : &nullAds_; }
    void setDeviceBackend(DeviceBackend* b) { device_ = b ? b : &nullDevice_; }
    void setLogger(std::function<void(const std::string&)> log) { log_ = std::move(log); }

    // Adverts. Handles are small integers, 0 = none.
    int bannerCreate(const std::string& unit, const std::string& size, BannerEdge edge);
    void bannerLoad(int banner, const AdRequest& req);
    void bannerShow(int banner);
    void bannerHide(int banner);
    int interstitialCreate(const std::string& unit);
    void interstitialLoad(int interstitial, const AdRequest& req);
    void interstitialShow(int interstitial);
    bool videoSupported();
    void videoInit(const std::string& gameId, bool testMode);
    bool videoReady();
    void videoShow();

    // Device. An address goes to the gate when one is set (a grown-up answers
    // first); the gate hands on what it lets through with openUrlPassed.
    void openUrl(const std::string& url);
    void setUrlGate(std::function<void(const std::string&)> gate) { urlGate_ = std::move(gate); }
    void openUrlPassed(const std::string& url);
    void setKiosk(bool on);
    bool kiosk() const { return kiosk_; }
    void quit();
    bool quitRequested() const { return quit_; }
    void setOrientation(const std::string& o);
    void setFullscreen(bool on);
    void setCursorVisible(bool on);
    bool cursorVisible() const { return cursorVisible_; }

    // The newest calls (a long run keeps a bounded record).
    const std::deque<RecordedCall>& calls() const { return calls_; }
    uint64_t callCount() const { return callCount_; }  // every call ever made, repeats included
    bool recordComplete() const { return dropped_ == 0; }
    void clearCalls() { calls_.clear(); }
    // Records a step of the game's own around the calls (the grown-ups' gate).
    // `fold`: the call sets a state, so a repeat right after it only counts.
    void record(std::string service, std::string op, std::vector<std::pair<std::string, std::string>> args = {},
                bool fold = false);

private:
    AdsBackend nullAds_;
    DeviceBackend nullDevice_;
    AdsBackend* ads_;
    DeviceBackend* device_;
    std::function<void(const std::string&)> log_;
    std::function<void(const std::string&)> urlGate_;
    std::deque<RecordedCall> calls_;
    uint64_t callCount_ = 0;
    uint64_t dropped_ = 0;
    static constexpr size_t kMaxCalls = 4096;
    int nextHandle_ = 1;
    bool quit_ = false;
    bool cursorVisible_ = true;
    bool kiosk_ = false;
};

}  // namespace th
