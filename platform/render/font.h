#pragma once
// Text rasterised from OpenType fonts with stb_truetype, for every backend:
// white text as an alpha mask, lines broken only at '\n' and left-aligned,
// sized like a font opened at `px` pixels (the em square is px high).
//
// A text may need more than one font (the game's own for Latin and digits,
// a script's for Arabic or Devanagari): each letter comes from the first
// font of the list that has it, keeping to the font of the letters before it
// where that one has it too. Runs of one font are shaped with HarfBuzz (where
// the build has it: joining, ligatures, marks) and laid out in their
// direction: a line is right to left when its first strong letter is, or
// when the current language is written so and the line has such letters.
// Does not do: the full bidirectional algorithm (nested embeddings), line
// wrapping, hinting, colour glyphs.
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace th::render {

struct TextBitmap {
    int w = 0, h = 0;
    std::vector<unsigned char> alpha;  // w * h, rows top-down
    int missing = 0;                   // letters no font had (drawn as the first font's empty box)
};

class FontFile {
public:
    bool load(const std::string& path, std::string& error);
    bool loaded() const { return info_ != nullptr; }
    bool has(char32_t letter) const;
    // The largest bitmap made (WebGL's and SDL's texture limits alike).
    static constexpr int kMaxSide = 8192;
    static constexpr long kMaxPixels = 16L << 20;
    // This font alone: render({this}, ...).
    bool render(const std::string& utf8, int px, TextBitmap& out, bool* tooLarge = nullptr) const;

    struct Info;

private:
    std::shared_ptr<const Info> info_;
    friend class TextLayout;
};

// False when no font is loaded, the text is empty, or it would need a bitmap
// past the limits above (then `tooLarge` is set).
bool renderText(std::span<const FontFile* const> fonts, const std::string& utf8, int px, TextBitmap& out,
                bool* tooLarge = nullptr);
// The size renderText makes, without its pixels; false as renderText is.
bool measureText(std::span<const FontFile* const> fonts, const std::string& utf8, int px, long& w, long& h,
                 int* missing = nullptr);
// True when this build shapes with HarfBuzz (else letters map one to one).
bool shapes();

// The fonts the game writes with, for both backends: its own (regular and
// bold; without a bold file, bold text is regular), then the current
// language's script font, opened from `scriptDir`/NAME.otf when first needed.
class GameFonts {
public:
    GameFonts(std::string regular, std::string bold, std::string scriptDir)
        : regularPath_(std::move(regular)), boldPath_(std::move(bold)), scriptDir_(std::move(scriptDir)) {}
    // The fonts a text is set in now; empty when the game's own font does not
    // open (then error() says why). `script` is the script font's name ("" for none).
    std::span<const FontFile* const> now(bool bold, std::string* script = nullptr);
    // The first fault: the game's font, or a script font that did not open.
    const std::string& error() const { return error_; }

private:
    std::string regularPath_, boldPath_, scriptDir_, error_;
    FontFile regular_, bold_;
    bool opened_ = false, failed_ = false;
    std::map<std::string, FontFile> scripts_;  // by name
    std::set<std::string> broken_;              // there, but not a font: not read again
    const FontFile* chain_[2] = {};
};

}  // namespace th::render
