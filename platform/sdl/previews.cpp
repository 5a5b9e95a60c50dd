#include "previews.h"

namespace th::sdl {

bool DesktopDevice::openUrl(const std::string& url) {
    // SDL hands the address to the desktop's handler as one argument (no shell).
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    if (log_) log_("device: no handler for " + url + " (" + SDL_GetError() + ")");
    return false;
}

void DesktopDevice::setFullscreen(bool) {
    // On a phone this shows or hides the system bars. On a desktop the person
    // at the keyboard chose (--fullscreen, F11): the game's request is recorded
    // by the services and not applied.
}

void DesktopDevice::setCursorVisible(bool on) { SDL_ShowCursor(on ? SDL_ENABLE : SDL_DISABLE); }

}  // namespace th::sdl
