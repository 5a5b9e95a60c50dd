#pragma once
// Text for labels, advert cards and the debug overlay, rasterised by the
// shared text renderer (render/font.h) and kept as SDL textures: the game's
// font (Andika, regular and bold) first, then the current language's script
// font (cooked beside the atlas, in fonts/) for the letters Andika lacks. A
// cache of rendered strings makes a label that does not change one texture,
// made once.
#include "layer.h"
#include <SDL.h>

#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "../render/font.h"

namespace th::sdl {

std::string fontPath(const std::string& assetsDir);
// Where the script fonts are cooked: fonts/ in the atlas folder.
std::string scriptFontsDir(const std::string& atlasDir);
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
    TextCache(SDL_Renderer* r, std::string fontFile, std::string scriptFonts = scriptFontsDir(""));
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
    static constexpr int kMaxSide = render::FontFile::kMaxSide;
    static constexpr long kMaxPixels = render::FontFile::kMaxPixels;
    // Frees strings not asked for since the previous call (once a frame).
    void endFrame();
    const std::string& error() const { return fonts_.error(); }
    size_t size() const { return cache_.size(); }
    // Keep each string's pixels beside its texture (the painter's dump).
    bool keepSurfaces = false;

private:
    using Key = std::tuple<int, bool, std::string, std::string>;  // px, bold, script font, text
    struct Slot {
        Entry e;
        bool used = true;
        bool tooLarge = false;
    };
    SDL_Renderer* r_;
    render::GameFonts fonts_;
    std::map<Key, Slot> cache_;
    uint64_t nextId_ = 1;
};

}  // namespace th::sdl
