#include "atlas.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include <stb/stb_image.h>

#ifndef TH_ATLAS_DIR
#define TH_ATLAS_DIR "atlas"
#endif

namespace th::sdl {

std::string defaultAtlasDir() {
    if (const char* e = std::getenv("TH_ATLAS"); e && *e) return e;
    return TH_ATLAS_DIR;
}

Atlas::~Atlas() {
    releaseTextures();
    for (auto& p : pages_) {
        if (p.pending.valid()) stbi_image_free(p.pending.get().px);
        stbi_image_free(p.pixels.px);
    }
}

void Atlas::releaseTextures() {
    for (auto& p : pages_) {
        if (p.tex) SDL_DestroyTexture(p.tex);
        p.tex = nullptr;
        p.failed = false;
    }
}

bool Atlas::load(const std::string& dir, std::string& error) {
    if (!index_.load(dir, error)) return false;
    pages_ = std::vector<Page>(index_.pageCount());
    return true;
}

bool Atlas::lockPixels(int page, void** pixels, int* pitch) {
    if (!decoded(page)) return false;
    Page& p = pages_[size_t(page)];
    if (p.tex) return p.lockable && SDL_LockTexture(p.tex, nullptr, pixels, pitch) == 0;
    *pixels = p.pixels.px;
    *pitch = p.pixels.w * 4;
    return true;
}

void Atlas::unlockPixels(int page) {
    if (SDL_Texture* t = pages_[size_t(page)].tex) SDL_UnlockTexture(t);
}

bool Atlas::decoded(int page) {
    if (page < 0 || size_t(page) >= pages_.size()) return false;
    Page& p = pages_[size_t(page)];
    if (p.tex || p.pixels.px) return true;
    if (p.failed) return false;
    p.pixels = p.pending.valid() ? p.pending.get() : decode(index_.pagePath(page));
    if (!p.pixels.px) {
        p.failed = true;
        lastError_ = p.pixels.error;
    }
    return !p.failed;
}

Atlas::Pixels Atlas::decode(const std::string& path) {
    Pixels d;
    int n;
    d.px = stbi_load(path.c_str(), &d.w, &d.h, &n, 4);
    if (!d.px) {
        d.error = path + ": " + stbi_failure_reason();
        return d;
    }
    // The PNG holds straight RGBA; ARGB8888 is what both renderers draw fastest.
    auto* words = reinterpret_cast<uint32_t*>(d.px);
    for (size_t i = 0, e = size_t(d.w) * size_t(d.h); i < e; ++i) {
        const unsigned char* c = d.px + 4 * i;
        words[i] = uint32_t(c[3]) << 24 | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | uint32_t(c[2]);
    }
    return d;
}

void Atlas::prefetch(const std::vector<int>& pages) {
    for (int i : pages) {
        if (i < 0 || size_t(i) >= pages_.size()) continue;
        Page& p = pages_[size_t(i)];
        if (p.tex || p.pixels.px || p.failed || p.pending.valid()) continue;
        p.pending = std::async(std::launch::async, decode, index_.pagePath(i));
    }
}

std::vector<int> Atlas::pagesOf(const std::vector<std::string>& artKeys) const {
    std::vector<int> out;
    for (auto& k : artKeys)
        if (const AtlasSprite* a = find(k); a && std::find(out.begin(), out.end(), a->page) == out.end())
            out.push_back(a->page);
    return out;
}

SDL_Texture* Atlas::texture(SDL_Renderer* r, int page) {
    if (page < 0 || size_t(page) >= pages_.size()) return nullptr;
    Page& p = pages_[size_t(page)];
    if (p.tex || !decoded(page)) return p.tex;
    int w = p.pixels.w, h = p.pixels.h;
    unsigned char* px = std::exchange(p.pixels.px, nullptr);
    // On the software renderer a streaming texture is a plain surface that can
    // be read back for scaling at no cost; elsewhere it would keep a second copy.
    SDL_RendererInfo info{};
    p.lockable = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    p.tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888,
                              p.lockable ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, w, h);
    if (p.tex) {
        SDL_UpdateTexture(p.tex, nullptr, px, w * 4);
        SDL_SetTextureBlendMode(p.tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(p.tex, SDL_ScaleModeLinear);
    } else {
        p.failed = true;
        lastError_ = index_.pagePath(page) + ": " + SDL_GetError();
    }
    stbi_image_free(px);
    return p.tex;
}

}  // namespace th::sdl
