#pragma once
// The cooked art atlas on an SDL renderer. Pages are decoded on first use, so
// a scene pays only for the art folders it draws from.
#include "layer.h"
#include <SDL.h>

#include <string>
#include <vector>

#include "../render/atlas_index.h"

namespace th::sdl {

using render::AtlasSprite;

// Where the atlas lives: TH_ATLAS if set, else the build tree's cooked folder.
std::string defaultAtlasDir();

class Atlas : public render::AtlasIndex {
public:
    Atlas() = default;
    ~Atlas();
    Atlas(const Atlas&) = delete;
    Atlas& operator=(const Atlas&) = delete;

    bool load(const std::string& dir, std::string& error);
    // The page's texture on this renderer, decoded on first use; null on failure.
    SDL_Texture* texture(SDL_Renderer* r, int page);
    size_t pagesLoaded() const;
    // Frees every page texture; call before destroying their renderer.
    void releaseTextures();
    const std::string& lastError() const { return lastError_; }

private:
    struct Page {
        SDL_Texture* tex = nullptr;
        bool failed = false;
    };
    std::vector<Page> pages_;
    std::string lastError_;
};

}  // namespace th::sdl
