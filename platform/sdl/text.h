#pragma once
// Text for labels, advert cards and the debug overlay: one font (Andika),
// opened per pixel size on first use, and a cache of rendered strings so a
// label that does not change costs one texture, made once.
#include "layer.h"
#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <string>
#include <utility>

namespace th::sdl {

std::string fontPath(const std::string& assetsDir);
// Empty when the font opens and draws; else the one line saying why (a missing,
// empty or truncated file), for exit code 5 before anything is drawn.
std::string checkFont(const std::string& path);

class TextCache {
public:
    struct Entry {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
        uint64_t id = 0;               // new for every texture made, never reused
        SDL_Surface* surf = nullptr;   // its pixels, kept only with keepSurfaces
    };
    TextCache(SDL_Renderer* r, std::string fontFile) : r_(r), fontFile_(std::move(fontFile)) {}
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // White text (tint it with the texture's colour mod or vertex colours); null
    // when the font cannot be opened (logged once by the caller through error())
    // or when the text would need a texture above kMaxSide or kMaxPixels (then
    // `tooLarge` is set, for the caller to say so).
    const Entry* get(const std::string& text, int px, bool bold = false, bool* tooLarge = nullptr);
    // The size get() makes of the text, without making it; false when the
    // font cannot say (then nothing is known).
    bool extent(const std::string& text, int px, bool bold, long& w, long& h);
    // No real text comes near these; a hostile one would take gigabytes.
    static constexpr int kMaxSide = 8192;
    static constexpr long kMaxPixels = 16L << 20;
    // Frees strings not asked for since the previous call (once a frame).
    void endFrame();
    const std::string& error() const { return error_; }
    size_t size() const { return cache_.size(); }
    // Keep each string's pixels beside its texture (the painter's dump).
    bool keepSurfaces = false;

private:
    TTF_Font* font(int px, bool bold);
    struct Key {
        std::string text;
        int px;
        bool bold;
        bool operator<(const Key& o) const {
            return px != o.px ? px < o.px : bold != o.bold ? bold < o.bold : text < o.text;
        }
    };
    struct Slot {
        Entry e;
        bool used = true;
        bool tooLarge = false;
    };
    SDL_Renderer* r_;
    std::string fontFile_;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::map<Key, Slot> cache_;
    std::string error_;
    bool ttfInit_ = false;
    bool failed_ = false;
    uint64_t nextId_ = 1;
};

}  // namespace th::sdl
