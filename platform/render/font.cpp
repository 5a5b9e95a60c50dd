#include "font.h"

#include <algorithm>
#include <cmath>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wcast-qual"
#endif
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "../files.h"

namespace th::render {

struct FontFile::Info {
    stbtt_fontinfo font;
};

bool FontFile::load(const std::string& path, std::string& error) {
    std::string why;
    auto file = readFile(path, FileKind::Font, &why);
    if (!file) {
        error = "text: font " + path + " " + why;
        return false;
    }
    std::vector<unsigned char> bytes(file->begin(), file->end());
    auto info = std::make_shared<Info>();
    if (bytes.empty() || !stbtt_InitFont(&info->font, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0))) {
        error = "text: not a TrueType font: " + path;
        return false;
    }
    data_ = std::move(bytes);
    // stbtt keeps a pointer into the bytes, which moved with the vector's buffer.
    info->font.data = data_.data();
    info_ = std::move(info);
    return true;
}

namespace {

// Decodes UTF-8; a broken sequence gives U+FFFD and moves on one byte.
std::vector<std::vector<int>> lines(const std::string& s) {
    std::vector<std::vector<int>> out(1);
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int cp = 0xFFFD, n = 1;
        if (c < 0x80) cp = c;
        else if ((c >> 5) == 6 && i + 1 < s.size()) cp = (c & 0x1F) << 6 | (s[i + 1] & 0x3F), n = 2;
        else if ((c >> 4) == 14 && i + 2 < s.size()) cp = (c & 0x0F) << 12 | (s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F), n = 3;
        else if ((c >> 3) == 30 && i + 3 < s.size())
            cp = (c & 0x07) << 18 | (s[i + 1] & 0x3F) << 12 | (s[i + 2] & 0x3F) << 6 | (s[i + 3] & 0x3F), n = 4;
        i += size_t(n);
        if (cp == '\n') out.emplace_back();
        else out.back().push_back(cp);
    }
    return out;
}

}  // namespace

bool FontFile::render(const std::string& utf8, int px, TextBitmap& out, bool* tooLarge) const {
    if (tooLarge) *tooLarge = false;
    if (!info_ || utf8.empty()) return false;
    const stbtt_fontinfo& f = info_->font;
    float scale = stbtt_ScaleForMappingEmToPixels(&f, float(px));
    int asc, desc, gap;
    stbtt_GetFontVMetrics(&f, &asc, &desc, &gap);
    int ascent = int(std::ceil(float(asc) * scale)), descent = int(std::ceil(float(-desc) * scale));
    int height = ascent + descent;
    int skip = int(std::lround(float(asc - desc + gap) * scale));
    auto ls = lines(utf8);
    // Pen positions stay fractional so that spacing matches the font's advances.
    std::vector<float> widths;
    for (auto& l : ls) {
        float x = 0;
        for (size_t i = 0; i < l.size(); ++i) {
            int adv, lsb;
            stbtt_GetCodepointHMetrics(&f, l[i], &adv, &lsb);
            x += float(adv) * scale;
            if (i + 1 < l.size()) x += float(stbtt_GetCodepointKernAdvance(&f, l[i], l[i + 1])) * scale;
        }
        widths.push_back(x);
    }
    double w = std::ceil(*std::max_element(widths.begin(), widths.end()));
    double h = double(height) + double(skip) * double(ls.size() - 1);
    if (w > kMaxSide || h > kMaxSide || w * h > double(kMaxPixels)) {
        if (tooLarge) *tooLarge = true;
        return false;
    }
    out.w = std::max(1, int(w));
    out.h = std::max(1, int(h));
    out.alpha.assign(size_t(out.w) * size_t(out.h), 0);
    std::vector<unsigned char> glyph;
    for (size_t li = 0; li < ls.size(); ++li) {
        float x = 0;
        int baseline = ascent + skip * int(li);
        const auto& l = ls[li];
        for (size_t i = 0; i < l.size(); ++i) {
            int adv, lsb;
            stbtt_GetCodepointHMetrics(&f, l[i], &adv, &lsb);
            float shift = x - std::floor(x);
            int x0, y0, x1, y1;
            stbtt_GetCodepointBitmapBoxSubpixel(&f, l[i], scale, scale, shift, 0, &x0, &y0, &x1, &y1);
            int gw = x1 - x0, gh = y1 - y0;
            if (gw > 0 && gh > 0) {
                glyph.assign(size_t(gw) * size_t(gh), 0);
                stbtt_MakeCodepointBitmapSubpixel(&f, glyph.data(), gw, gh, gw, scale, scale, shift, 0, l[i]);
                int ox = int(std::floor(x)) + x0, oy = baseline + y0;
                for (int gy = 0; gy < gh; ++gy) {
                    int ty = oy + gy;
                    if (ty < 0 || ty >= out.h) continue;
                    for (int gx = 0; gx < gw; ++gx) {
                        int tx = ox + gx;
                        if (tx < 0 || tx >= out.w) continue;
                        unsigned char& d = out.alpha[size_t(ty) * size_t(out.w) + size_t(tx)];
                        d = std::max(d, glyph[size_t(gy) * size_t(gw) + size_t(gx)]);
                    }
                }
            }
            x += float(adv) * scale;
            if (i + 1 < l.size()) x += float(stbtt_GetCodepointKernAdvance(&f, l[i], l[i + 1])) * scale;
        }
    }
    return true;
}

}  // namespace th::render
