#include "text.h"

#include "../files.h"

#include <algorithm>
#include <cstdint>

namespace th::sdl {

std::string fontPath(const std::string& assetsDir) { return assetsDir + "/fonts/Andika-Regular.ttf"; }

namespace {

// Every table the font's directory lists lies inside the file: a font cut
// short still opens, and then lacks the glyphs that were at its end.
bool wholeFont(const std::string& data) {
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) v = v << 8 | uint8_t(data[at + i]);
        return v;
    };
    if (data.size() < 12) return false;
    size_t tables = u32(4) >> 16;
    if (data.size() < 12 + 16 * tables) return false;
    for (size_t i = 0; i < tables; ++i) {
        uint64_t offset = u32(12 + 16 * i + 8), length = u32(12 + 16 * i + 12);
        if (offset + length > data.size()) return false;
    }
    return true;
}

}  // namespace

std::string checkFont(const std::string& path) {
    std::string unread;
    auto data = readFile(path, FileKind::Font, &unread);
    if (!data) return (unread == "cannot be opened" ? "missing font " : "broken font ") + path + ": it " + unread;
    if (!wholeFont(*data)) return "broken font " + path + ": empty or cut short";
    if (TTF_Init() != 0) return std::string("text: ") + TTF_GetError();
    std::string why;
    TTF_Font* f = TTF_OpenFont(path.c_str(), 32);
    if (!f) {
        why = "broken font " + path + ": " + TTF_GetError();
    } else {
        // Opening reads only the tables' directory: draw a few glyphs too.
        SDL_Surface* s = TTF_RenderUTF8_Blended(f, "Tiny Hands 0123456789", SDL_Color{255, 255, 255, 255});
        if (!s) why = "broken font " + path + ": " + TTF_GetError();
        SDL_FreeSurface(s);
        TTF_CloseFont(f);
    }
    TTF_Quit();
    return why;
}

TextCache::~TextCache() {
    for (auto& [k, s] : cache_) {
        if (s.e.tex) SDL_DestroyTexture(s.e.tex);
        if (s.e.surf) SDL_FreeSurface(s.e.surf);
    }
    for (auto& [k, f] : fonts_)
        if (f) TTF_CloseFont(f);
    if (ttfInit_) TTF_Quit();
}

TTF_Font* TextCache::font(int px, bool bold) {
    if (failed_) return nullptr;
    if (!ttfInit_) {
        if (TTF_Init() != 0) {
            failed_ = true;
            error_ = std::string("text: ") + TTF_GetError();
            return nullptr;
        }
        ttfInit_ = true;
    }
    auto key = std::make_pair(px, bold);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    std::string file = fontFile_;
    if (bold) {
        std::string b = file;
        auto pos = b.rfind("Regular");
        if (pos != std::string::npos) b.replace(pos, 7, "Bold");
        file = b;
    }
    TTF_Font* f = TTF_OpenFont(file.c_str(), px);
    if (!f && bold) f = TTF_OpenFont(fontFile_.c_str(), px);
    if (!f) {
        failed_ = true;
        error_ = "text: cannot open font " + fontFile_ + ": " + TTF_GetError();
        return nullptr;
    }
    fonts_[key] = f;
    return f;
}

namespace {

// The size wrapped rendering with no width limit makes: one row per '\n'.
bool measure(TTF_Font* f, const std::string& text, long& w, long& h) {
    w = 0;
    long rows = 0;
    for (size_t at = 0; at <= text.size(); ++rows) {
        size_t end = std::min(text.find('\n', at), text.size());
        int lw = 0, lh = 0;
        if (end > at && TTF_SizeUTF8(f, text.substr(at, end - at).c_str(), &lw, &lh) != 0) return false;
        w = std::max(w, long(lw));
        at = end + 1;
    }
    h = rows * long(TTF_FontLineSkip(f));
    return true;
}

}  // namespace

bool TextCache::extent(const std::string& text, int px, bool bold, long& w, long& h) {
    if (text.empty()) return false;
    px = std::clamp(px, 4, 400);
    if (auto it = cache_.find(Key{text, px, bold}); it != cache_.end()) {
        w = it->second.e.w;
        h = it->second.e.h;
        return it->second.e.tex != nullptr;  // made before, or known not to be
    }
    TTF_Font* f = font(px, bold);
    return f && measure(f, text, w, h);
}

const TextCache::Entry* TextCache::get(const std::string& text, int px, bool bold, bool* tooLarge) {
    if (tooLarge) *tooLarge = false;
    if (text.empty()) return nullptr;
    px = std::clamp(px, 4, 400);
    Key k{text, px, bold};
    auto it = cache_.find(k);
    if (it != cache_.end()) {
        it->second.used = true;
        if (tooLarge) *tooLarge = it->second.tooLarge;
        return it->second.e.tex ? &it->second.e : nullptr;
    }
    Slot s;
    if (TTF_Font* f = font(px, bold)) {
        long w = 0, h = 0;
        s.tooLarge = !measure(f, text, w, h) || w > kMaxSide || h > kMaxSide || w * h > kMaxPixels;
        // Wrapped rendering with no width limit breaks lines only at '\n'.
        SDL_Surface* surf =
            s.tooLarge ? nullptr : TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255}, 0);
        if (surf) {
            s.e.tex = SDL_CreateTextureFromSurface(r_, surf);
            s.e.w = surf->w;
            s.e.h = surf->h;
            s.e.id = nextId_++;
            if (keepSurfaces) s.e.surf = surf;
            else SDL_FreeSurface(surf);
            if (s.e.tex) {
                SDL_SetTextureBlendMode(s.e.tex, SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(s.e.tex, SDL_ScaleModeLinear);
            }
        }
    }
    auto& slot = cache_[k] = s;
    if (tooLarge) *tooLarge = slot.tooLarge;
    return slot.e.tex ? &slot.e : nullptr;
}

void TextCache::endFrame() {
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (!it->second.used) {
            if (it->second.e.tex) SDL_DestroyTexture(it->second.e.tex);
            if (it->second.e.surf) SDL_FreeSurface(it->second.e.surf);
            it = cache_.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
}

}  // namespace th::sdl
