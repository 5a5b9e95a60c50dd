#include "atlas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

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
    for (auto& p : pages_)
        if (p.pending.valid()) stbi_image_free(p.pending.get().px);
}

void Atlas::releaseTextures() {
    for (auto& p : pages_) {
        if (p.tex) SDL_DestroyTexture(p.tex);
        p.tex = nullptr;
        p.failed = false;
    }
}

namespace {

// A page the cook wrote whole: a PNG of the size the index says, ending in
// its IEND chunk. Pages are decoded when first drawn; this finds a truncated
// one at start-up without decoding it.
std::string checkPage(const std::string& path, int w, int h) {
    int pw = 0, ph = 0, n = 0;
    if (!stbi_info(path.c_str(), &pw, &ph, &n)) return path + ": not a PNG image (rebuild the th_atlas target)";
    if (pw != w || ph != h) return path + ": not the size the atlas index gives (rebuild the th_atlas target)";
    static const unsigned char iend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    unsigned char tail[12] = {};
    std::ifstream f(path, std::ios::binary);
    f.seekg(-12, std::ios::end);
    if (!f.read(reinterpret_cast<char*>(tail), 12) || std::memcmp(tail, iend, 12) != 0)
        return path + ": truncated PNG image (rebuild the th_atlas target)";
    return {};
}

}  // namespace

bool Atlas::load(const std::string& dir, std::string& error) {
    dir_ = dir;
    std::ifstream f(dir + "/index.json");
    if (!f) {
        error = dir + "/index.json: no cooked atlas (build the th_atlas target, or set TH_ATLAS)";
        return false;
    }
    auto j = nlohmann::json::parse(f, nullptr, false);
    try {
        if (j.is_discarded()) throw std::runtime_error("not JSON");
        ppu_ = j.at("ppu").get<float>();
        for (auto& p : j.at("pages")) {
            Page& page = pages_.emplace_back();
            page.file = p.at("file").get<std::string>();
            page.w = p.at("w");
            page.h = p.at("h");
        }
        for (auto& [key, s] : j.at("sprites").items()) {
            AtlasSprite a;
            a.page = s.at("page");
            a.rect = {s.at("x"), s.at("y"), s.at("w"), s.at("h")};
            a.size = {s.at("size")[0].get<float>(), s.at("size")[1].get<float>()};
            if (a.page < 0 || size_t(a.page) >= pages_.size()) throw std::runtime_error("bad page for " + key);
            sprites_.emplace(key, a);
        }
    } catch (const std::exception& e) {
        error = dir + "/index.json: " + e.what();
        return false;
    }
    for (auto& p : pages_)
        if (error = checkPage(dir + "/" + p.file, p.w, p.h); !error.empty()) return false;
    return true;
}

const AtlasSprite* Atlas::find(const std::string& key) const {
    auto it = sprites_.find(key);
    return it == sprites_.end() ? nullptr : &it->second;
}

bool Atlas::lockPixels(int page, void** pixels, int* pitch) {
    if (page < 0 || size_t(page) >= pages_.size()) return false;
    Page& p = pages_[size_t(page)];
    return p.tex && p.lockable && SDL_LockTexture(p.tex, nullptr, pixels, pitch) == 0;
}

void Atlas::unlockPixels(int page) { SDL_UnlockTexture(pages_[size_t(page)].tex); }

size_t Atlas::pagesLoaded() const {
    size_t n = 0;
    for (auto& p : pages_) n += p.tex != nullptr;
    return n;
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
        if (p.tex || p.failed || p.pending.valid()) continue;
        p.pending = std::async(std::launch::async, decode, dir_ + "/" + p.file);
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
    if (p.tex || p.failed) return p.tex;
    std::string path = dir_ + "/" + p.file;
    Pixels d = p.pending.valid() ? p.pending.get() : decode(path);
    if (!d.px) {
        p.failed = true;
        lastError_ = d.error;
        return nullptr;
    }
    int w = d.w, h = d.h;
    unsigned char* px = d.px;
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
        lastError_ = path + ": " + SDL_GetError();
    }
    stbi_image_free(px);
    return p.tex;
}

}  // namespace th::sdl
