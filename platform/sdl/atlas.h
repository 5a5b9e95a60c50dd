#pragma once
// The cooked art atlas: index.json plus PNG pages written by tools/artcook.
// Pages are decoded on first use, so a scene pays only for the art folders it
// draws from.
#include "layer.h"
#include <SDL.h>

#include <future>
#include <string>
#include <vector>

#include "../render/atlas_index.h"

namespace th::sdl {

using render::AtlasSprite;

// Where the atlas lives: TH_ATLAS if set, else the build tree's cooked folder.
std::string defaultAtlasDir();

class Atlas {
public:
    Atlas() = default;
    ~Atlas();
    Atlas(const Atlas&) = delete;
    Atlas& operator=(const Atlas&) = delete;

    bool load(const std::string& dir, std::string& error);
    float ppu() const { return index_.ppu(); }
    const AtlasSprite* find(const std::string& key) const { return index_.find(key); }
    const render::AtlasIndex& index() const { return index_; }
    // The page's texture on this renderer, decoded on first use; null on failure.
    SDL_Texture* texture(SDL_Renderer* r, int page);
    // Whether the page decodes, waiting for it if it is on its way; the
    // software path scales its art from the pixels and makes a texture only
    // for what SDL itself must draw from the page.
    bool decoded(int page);
    // Starts decoding these pages at once, each on a thread of its own, so a
    // first frame waits for the slowest of them rather than for all in turn.
    void prefetch(const std::vector<int>& pages);
    // The pages holding these art keys.
    std::vector<int> pagesOf(const std::vector<std::string>& artKeys) const;
    size_t pageCount() const { return index_.pageCount(); }
    int pageWidth(int page) const { return index_.pageWidth(page); }
    int pageHeight(int page) const { return index_.pageHeight(page); }
    // The decoded pixels (ARGB8888) of a page: its own until a texture takes
    // them, then the texture's on a software renderer, where it is kept
    // lockable; false elsewhere or when the page does not decode.
    bool lockPixels(int page, void** pixels, int* pitch);
    void unlockPixels(int page);
    std::string pagePath(int page) const { return index_.pagePath(page); }
    // Frees every page texture; call before destroying their renderer.
    void releaseTextures();
    // Frees the pixels and texture of every page not marked (one still
    // decoding stays); a page freed decodes again when next drawn.
    void keepOnly(const std::vector<bool>& pages);
    const std::string& lastError() const { return lastError_; }

private:
    struct Pixels {
        unsigned char* px = nullptr;  // ARGB8888 words, from stbi_load
        int w = 0, h = 0;
        std::string error;
    };
    static Pixels decode(const std::string& path);
    // What this renderer made of each page of the index.
    struct Page {
        std::future<Pixels> pending;
        Pixels pixels;  // decoded and not yet in a texture
        SDL_Texture* tex = nullptr;
        bool failed = false;
        bool lockable = false;
    };
    render::AtlasIndex index_;
    std::vector<Page> pages_;
    std::string lastError_;
};

}  // namespace th::sdl
