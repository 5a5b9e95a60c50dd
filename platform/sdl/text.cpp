/*
 * Checks the font file up front, then turns strings into textures and caches them. A lookup clamps
 * the size, asks the fonts for the current chain and script, and builds a key from size, weight,
 * script and text. A miss in get renders the string and stores the result, even a failed one.
 * endFrame then drops what was not asked for, so it should run once per frame, after the drawing.
 */
#include "text.h"

#include <algorithm>
#include <cstdint>

#include "../files.h"
#include "../log.h"
#include "atlas.h"

namespace th::sdl {

std::string fontPath(const std::string& assetsDir) { return assetsDir + "/fonts/Andika-Regular.ttf"; }

std::string scriptFontsDir(const std::string& atlasDir) {
    return (atlasDir.empty() ? defaultAtlasDir() : atlasDir) + "/fonts";
}

namespace {

// Every table the font's directory lists lies inside the file: a font cut
// short still opens, and then lacks the glyphs that were at its end.
bool wholeFont(const std::string& data) {
    // Reads a big-endian number. The caller checks that four bytes are there, and the uint8_t cast
    // keeps bytes above 127 from turning negative.
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) v = v << 8 | uint8_t(data[at + i]);
        return v;
    };
    if (data.size() < 12) return false;
    // The table count is the 16-bit number at byte 4, the upper half of this read. A 12-byte
    // header and 16 bytes per table follow, so 10 tables need at least 172 bytes.
    size_t tables = u32(4) >> 16;
    if (data.size() < 12 + 16 * tables) return false;
    for (size_t i = 0; i < tables; ++i) {
        // Held in 64 bits so that a huge offset plus length cannot wrap round and pass the test.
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
    render::FontFile f;
    std::string why;
    if (!f.load(path, why)) return "broken font " + path + ": " + why;
    // Opening reads only the tables' directory: draw a few glyphs too.
    render::TextBitmap bm;
    if (!f.render("Tiny Hands 0123456789", 32, bm) || bm.missing > 0)
        return "broken font " + path + ": it does not draw the game's letters";
    return {};
}

// The bold file is the regular one's name with "Bold" for "Regular".
static std::string boldOf(std::string regular) {
    // Searched from the end, so a folder with the same word earlier in the path is left alone. A
    // name without the word comes back unchanged, and the same file then serves as bold.
    if (auto pos = regular.rfind("Regular"); pos != std::string::npos) regular.replace(pos, 7, "Bold");
    return regular;
}

TextCache::TextCache(SDL_Renderer* r, std::string fontFile, std::string scriptFonts)
    : r_(r), fonts_(fontFile, boldOf(fontFile), std::move(scriptFonts)) {}

TextCache::~TextCache() {
    for (auto& [k, s] : cache_) {
        if (s.e.tex) SDL_DestroyTexture(s.e.tex);
        if (s.e.surf) SDL_FreeSurface(s.e.surf);
    }
}

// Measuring does not mark a cached string as used, so extent alone will not keep its texture past
// endFrame.
bool TextCache::extent(const std::string& text, int px, bool bold, long& w, long& h) {
    if (text.empty()) return false;
    px = std::clamp(px, 4, 400);
    std::string script;
    auto chain = fonts_.now(bold, &script);
    if (chain.empty()) return false;
    if (auto it = cache_.find(Key{px, bold, script, text}); it != cache_.end()) {
        w = it->second.e.w;
        h = it->second.e.h;
        return it->second.e.tex != nullptr;  // made before, or known not to be
    }
    return render::measureText(chain, text, px, w, h);
}

// The pointer returned leads into the map, where other insertions do not move it; it holds until
// endFrame drops the string.
const TextCache::Entry* TextCache::get(const std::string& text, int px, bool bold, bool* tooLarge) {
    if (tooLarge) *tooLarge = false;
    if (text.empty()) return nullptr;
    px = std::clamp(px, 4, 400);
    std::string script;
    auto chain = fonts_.now(bold, &script);
    if (chain.empty()) return nullptr;
    Key k{px, bold, script, text};
    auto it = cache_.find(k);
    if (it != cache_.end()) {
        it->second.used = true;
        if (tooLarge) *tooLarge = it->second.tooLarge;
        // A string that failed stays cached without a texture, so it is not rendered again on
        // every frame that asks for it.
        return it->second.e.tex ? &it->second.e : nullptr;
    }
    Slot s;
    render::TextBitmap bm;
    if (render::renderText(chain, text, px, bm, &s.tooLarge)) {
        // White, with the text's coverage as alpha.
        SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, bm.w, bm.h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (surf) {
            for (int y = 0; y < bm.h; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surf->pixels) + size_t(y) * size_t(surf->pitch));
                for (int x = 0; x < bm.w; ++x) row[x] = uint32_t(bm.alpha[size_t(y) * size_t(bm.w) + size_t(x)]) << 24 | 0xFFFFFFu;
            }
            s.e.tex = SDL_CreateTextureFromSurface(r_, surf);
            s.e.w = bm.w;
            s.e.h = bm.h;
            s.e.id = nextId_++;
            if (keepSurfaces) s.e.surf = surf;
            else SDL_FreeSurface(surf);
            if (s.e.tex) {
                SDL_SetTextureBlendMode(s.e.tex, SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(s.e.tex, SDL_ScaleModeLinear);
            }
        }
    }
    // Slot has no destructor, so copying it simply hands the texture and surface to the map. Its
    // used flag starts true, which carries it through the first endFrame.
    auto& slot = cache_[k] = s;
    if (tooLarge) *tooLarge = slot.tooLarge;
    return slot.e.tex ? &slot.e : nullptr;
}

void TextCache::endFrame() {
    for (auto it = cache_.begin(); it != cache_.end();) {
        // A string last asked for in frame 1 has its flag cleared at the end of that frame and is
        // freed at the end of frame 2.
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
