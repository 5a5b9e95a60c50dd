#pragma once
// The desktop's device services (a store address goes to the system's
// handler) and the advert previews, which every backend shares.
#include "layer.h"
#include <SDL.h>

#include <functional>
#include <string>

#include "../render/ad_previews.h"
#include "../services.h"

namespace th::sdl {

using render::PreviewAds;

class DesktopDevice : public DeviceBackend {
public:
    explicit DesktopDevice(SDL_Window* w) : window_(w) {}
    void setLogger(std::function<void(const std::string&)> log) { log_ = std::move(log); }
    bool openUrl(const std::string& url) override;
    void quit() override { quit_ = true; }
    void setFullscreen(bool on) override;
    void setCursorVisible(bool on) override;
    bool quitRequested() const { return quit_; }

private:
    SDL_Window* window_;
    std::function<void(const std::string&)> log_;
    bool quit_ = false;
};

}  // namespace th::sdl
