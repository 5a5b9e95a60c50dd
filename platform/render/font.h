#pragma once
// Text rasterised from a TrueType file with stb_truetype: white text as an
// alpha mask, lines broken only at '\n' and left-aligned, sized like a font
// opened at `px` pixels (the em square is px high).
#include <memory>
#include <string>
#include <vector>

namespace th::render {

struct TextBitmap {
    int w = 0, h = 0;
    std::vector<unsigned char> alpha;  // w * h, rows top-down
};

class FontFile {
public:
    bool load(const std::string& path, std::string& error);
    bool loaded() const { return !data_.empty(); }
    // The largest bitmap made (WebGL's and SDL's texture limits alike).
    static constexpr int kMaxSide = 8192;
    static constexpr long kMaxPixels = 16L << 20;
    // False when the font is not loaded, the text is empty, or it would need a
    // bitmap past the limits above (then `tooLarge` is set).
    bool render(const std::string& utf8, int px, TextBitmap& out, bool* tooLarge = nullptr) const;

private:
    std::vector<unsigned char> data_;
    struct Info;
    std::shared_ptr<Info> info_;
};

}  // namespace th::render
