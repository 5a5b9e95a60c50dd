#include "atlas.h"

#include <cstdlib>

#ifndef TH_ATLAS_DIR
#define TH_ATLAS_DIR "atlas"
#endif

namespace th::sdl {

std::string defaultAtlasDir() {
    if (const char* e = std::getenv("TH_ATLAS"); e && *e) return e;
    return TH_ATLAS_DIR;
}

Atlas::~Atlas() { releaseTextures(); }

void Atlas::releaseTextures() {
    for (auto& p : pages_) {
        if (p.tex) SDL_DestroyTexture(p.tex);
        p = Page{};
    }
}

bool Atlas::load(const std::string& dir, std::string& error) {
    if (!AtlasIndex::load(dir, error)) return false;
    pages_.assign(pageCount(), Page{});
    return true;
}

size_t Atlas::pagesLoaded() const {
    size_t n = 0;
    for (auto& p : pages_) n += p.tex != nullptr;
    return n;
}

SDL_Texture* Atlas::texture(SDL_Renderer* r, int page) {
    if (page < 0 || size_t(page) >= pages_.size()) return nullptr;
    Page& p = pages_[size_t(page)];
    if (p.tex || p.failed) return p.tex;
    std::vector<unsigned char> px;
    int w = 0, h = 0;
    if (!decodePage(page, px, w, h, lastError_)) {
        p.failed = true;
        return nullptr;
    }
    // The PNG holds straight RGBA; ARGB8888 is what both renderers draw fastest.
    auto* words = reinterpret_cast<uint32_t*>(px.data());
    for (size_t i = 0, e = size_t(w) * size_t(h); i < e; ++i) {
        const unsigned char* c = px.data() + 4 * i;
        words[i] = uint32_t(c[3]) << 24 | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | uint32_t(c[2]);
    }
    p.tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (p.tex) {
        SDL_UpdateTexture(p.tex, nullptr, px.data(), w * 4);
        SDL_SetTextureBlendMode(p.tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(p.tex, SDL_ScaleModeLinear);
    } else {
        p.failed = true;
        lastError_ = pagePath(page) + ": " + SDL_GetError();
    }
    return p.tex;
}

}  // namespace th::sdl
