/*
 * Turns UTF-8 text into a bitmap of coverage values. GameFonts::now() picks the chain of fonts for
 * the current language; layOut() splits the text into lines, and TextLayout gives each letter a
 * font and a direction, groups letters into runs and turns the runs into glyphs with pen
 * positions. measureText() and renderText() both go through layOut(), so their sizes agree, and
 * renderText() then rasterises the glyphs. With TH_HARFBUZZ the runs are shaped by HarfBuzz,
 * otherwise letter by letter.
 */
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

#ifdef TH_HARFBUZZ
#include <hb.h>
#endif

#include "../files.h"
#include "../text/strings.h"

namespace th::render {

// data must not change once load() has filled it, since font and hb go on reading from its memory.
// A load that fails before hb is made leaves it null, which hb_font_destroy accepts.
struct FontFile::Info {
    std::vector<unsigned char> data;  // stbtt and HarfBuzz point into it
    stbtt_fontinfo font{};
    int ascent = 0, descent = 0, gap = 0;  // font units
#ifdef TH_HARFBUZZ
    hb_font_t* hb = nullptr;
    ~Info() { hb_font_destroy(hb); }
#endif
    // px is the size of the em square: with 1000 units to the em and px 20 the factor is 0.02, so
    // an advance of 600 units is 12 px.
    float scale(int px) const { return stbtt_ScaleForMappingEmToPixels(&font, float(px)); }
    int glyph(char32_t c) const { return stbtt_FindGlyphIndex(&font, int(c)); }
};

bool FontFile::load(const std::string& path, std::string& error) {
    std::string why;
    auto file = readFile(path, FileKind::Font, &why);
    if (!file) {
        error = "text: font " + path + " " + why;
        return false;
    }
    auto info = std::make_shared<Info>();
    info->data.assign(file->begin(), file->end());
    const unsigned char* d = info->data.data();
    // stb_truetype is given no length, so a file too short for a header is turned away before it
    // reads anything.
    int offset = info->data.size() >= 12 ? stbtt_GetFontOffsetForIndex(d, 0) : -1;
    if (offset < 0 || !stbtt_InitFont(&info->font, d, offset)) {
        error = "text: not a TrueType or OpenType font: " + path;
        return false;
    }
    stbtt_GetFontVMetrics(&info->font, &info->ascent, &info->descent, &info->gap);
#ifdef TH_HARFBUZZ
    // The blob refers to data without a copy. The font holds the face and the face holds the blob,
    // so the destroy calls below only give up this function's references.
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(d), unsigned(info->data.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    info->hb = hb_font_create(face);
    int upem = int(hb_face_get_upem(face));
    hb_font_set_scale(info->hb, upem, upem);  // positions in font units, as stbtt's metrics
    hb_face_destroy(face);
    hb_blob_destroy(blob);
#endif
    // Assigned last, so a failed load leaves the font held before in place.
    info_ = std::move(info);
    return true;
}

bool FontFile::has(char32_t letter) const { return info_ && info_->glyph(letter) != 0; }

bool FontFile::render(const std::string& utf8, int px, TextBitmap& out, bool* tooLarge) const {
    const FontFile* one[] = {this};
    return renderText(one, utf8, px, out, tooLarge);
}

// The span points into chain_, which the next call overwrites, so use it before asking again. It
// is empty if the regular font failed; otherwise regular or bold comes first, then the language's
// own font if it has one that loaded. script is filled only when that second font is in the chain.
std::span<const FontFile* const> GameFonts::now(bool bold, std::string* script) {
    if (script) script->clear();
    if (!opened_) {
        opened_ = true;
        // The regular font gets one attempt, and its failure is remembered. A bold font that fails
        // is passed over in silence, and regular stands in for it.
        failed_ = !regular_.load(regularPath_, error_);
        std::string ignored;
        if (!failed_ && !boldPath_.empty()) bold_.load(boldPath_, ignored);
    }
    if (failed_) return {};
    chain_[0] = bold && bold_.loaded() ? &bold_ : &regular_;
    const Language& lang = language();
    if (lang.font.empty()) return {chain_, 1};
    auto it = scripts_.find(lang.font);
    if (it == scripts_.end()) it = scripts_.emplace(lang.font, FontFile{}).first;
    // A font not there yet is looked for again (the page fetches the other
    // languages' after the first frame); a broken one is said once.
    std::string path = scriptDir_ + "/" + lang.font + ".otf";
    if (!it->second.loaded() && !broken_.count(lang.font)) {
        std::string why;
        if (!fileReadable(path)) why = "text: no font " + path;
        else if (!it->second.load(path, why)) broken_.insert(lang.font);
        if (!why.empty() && error_.empty()) error_ = why + " (the letters of " + lang.code + " show as empty boxes)";
    }
    if (!it->second.loaded()) return {chain_, 1};
    if (script) *script = lang.font;
    chain_[1] = &it->second;
    return {chain_, 2};
}

bool shapes() {
#ifdef TH_HARFBUZZ
    return true;
#else
    return false;
#endif
}

namespace {

// Decodes UTF-8; a broken sequence gives U+FFFD and moves on one byte.
std::vector<std::vector<char32_t>> lines(const std::string& s) {
    // One line exists from the start, so a text without a newline gives one line, and a trailing
    // newline adds an empty one.
    std::vector<std::vector<char32_t>> out(1);
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp = 0xFFFD;
        int n = 1;
        auto cont = [&](size_t k) { return k < s.size() && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80; };
        // The top bits of the first byte tell the length, and each further byte adds six bits: C3
        // A9 gives 3 << 6 | 0x29 = 0xE9. If a following byte is absent or no continuation, cp and
        // n keep their starting values.
        if (c < 0x80) cp = c;
        else if ((c >> 5) == 6 && cont(i + 1)) cp = char32_t(c & 0x1F) << 6 | (s[i + 1] & 0x3F), n = 2;
        else if ((c >> 4) == 14 && cont(i + 1) && cont(i + 2))
            cp = char32_t(c & 0x0F) << 12 | char32_t(s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F), n = 3;
        else if ((c >> 3) == 30 && cont(i + 1) && cont(i + 2) && cont(i + 3))
            cp = char32_t(c & 0x07) << 18 | char32_t(s[i + 1] & 0x3F) << 12 | char32_t(s[i + 2] & 0x3F) << 6 |
                 (s[i + 3] & 0x3F),
            n = 4;
        i += size_t(n);
        if (cp == '\n') out.emplace_back();
        else out.back().push_back(cp);
    }
    return out;
}

enum class Dir { L, R, N };

Dir direction(char32_t c) {
    if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF)) return Dir::R;
    bool ascii = c < 0x80;
    // Setting bit 0x20 folds capitals onto small letters, and the unsigned subtraction wraps below
    // 'a': 'A' gives 0 and counts as a letter, '@' gives a huge number and stays neutral. Digits
    // are left to right, so a number keeps its order inside right-to-left text.
    if (ascii) return (c >= '0' && c <= '9') || (c | 0x20) - 'a' < 26u ? Dir::L : Dir::N;
    // Punctuation and symbols of every script stay neutral; letters of the rest are left to right.
    bool neutral = (c >= 0x80 && c <= 0xBF) || c == 0xD7 || c == 0xF7 || (c >= 0x2000 && c <= 0x2BFF) ||
                   (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20) ||
                   c == 0xFFFD;
    return neutral ? Dir::N : Dir::L;
}

struct Glyph {
    const FontFile::Info* font;
    int index;
    float x, y;  // pen position in pixels, y up
};

struct Line {
    std::vector<Glyph> glyphs;
    float width = 0;
};

struct Run {
    size_t from, to;  // letters [from, to) of the line
    size_t font;
    Dir dir;
};

}  // namespace

// Places the glyphs of each line: fonts chosen, runs shaped and put in order.
class TextLayout {
public:
    TextLayout(std::span<const FontFile* const> fonts, int px) : px_(px) {
        for (const FontFile* f : fonts)
            if (f && f->info_) fonts_.push_back(f->info_.get());
    }
    bool usable() const { return !fonts_.empty(); }
    int missing = 0;
    // The fonts that the lines so far have drawn on. metrics() reads it, so call that after the
    // last line().
    std::vector<bool> used;

    Line line(const std::vector<char32_t>& text) {
        used.resize(fonts_.size());
        Line out;
        if (text.empty()) return out;
        // Fonts: the one before where it has the letter, else the first that has it.
        std::vector<size_t> font(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            // fonts_.size() stands for no font found yet. Trying the previous letter's font first
            // keeps a space or comma, where that font has it, from splitting the run.
            size_t pick = fonts_.size();
            if (i > 0 && fonts_[font[i - 1]]->glyph(text[i])) pick = font[i - 1];
            for (size_t f = 0; f < fonts_.size() && pick == fonts_.size(); ++f)
                if (fonts_[f]->glyph(text[i])) pick = f;
            if (pick == fonts_.size()) {
                ++missing;
                // No font has the letter, so it will be drawn as glyph 0, the missing glyph, of
                // the font already in use.
                pick = i > 0 ? font[i - 1] : 0;
            }
            font[i] = pick;
            used[pick] = true;
        }
        // Directions: neutrals take their neighbours' when both agree, else the line's.
        std::vector<Dir> dir(text.size());
        // The line's own direction: its first strong letter's, or right to left
        // in a right-to-left language whenever it has such letters at all
        // (an Arabic sentence that opens with the game's Latin name).
        Dir para = Dir::N;
        bool anyR = false;
        for (size_t i = 0; i < text.size(); ++i) {
            dir[i] = direction(text[i]);
            if (para == Dir::N) para = dir[i];
            anyR = anyR || dir[i] == Dir::R;
        }
        if (anyR && language().rtl) para = Dir::R;
        if (para == Dir::N) para = Dir::L;
        for (size_t i = 0; i < text.size();) {
            if (dir[i] != Dir::N) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < text.size() && dir[j] == Dir::N) ++j;
            // Take a left-to-right line that ends in an Arabic word and '!': before is R, and the
            // end of the line counts as para, which is L. They differ, so the '!' takes L and
            // lands to the right of the word.
            Dir before = i > 0 ? dir[i - 1] : para, after = j < text.size() ? dir[j] : para;
            for (size_t k = i; k < j; ++k) dir[k] = before == after ? before : para;
            i = j;
        }
        std::vector<Run> runs;
        for (size_t i = 0; i < text.size(); ++i)
            if (runs.empty() || runs.back().font != font[i] || runs.back().dir != dir[i])
                runs.push_back({i, i + 1, font[i], dir[i]});
            else
                runs.back().to = i + 1;
        // Glyphs are placed from left to right, so a right-to-left line starts with its last run:
        // Arabic, 12, Arabic is laid out third, second, first. The order inside a run is left to
        // shape().
        if (para == Dir::R) std::reverse(runs.begin(), runs.end());
        float pen = 0;
        for (const Run& r : runs) shape(text, r, pen, out.glyphs);
        out.width = pen;
        return out;
    }

    // The line's box from the fonts its letters came from (the first alone for an empty text).
    void metrics(int& ascent, int& descent, int& skip) const {
        ascent = descent = skip = 0;
        bool any = std::find(used.begin(), used.end(), true) != used.end();
        for (size_t f = 0; f < fonts_.size(); ++f) {
            if (any ? !used[f] : f != 0) continue;
            float s = fonts_[f]->scale(px_);
            ascent = std::max(ascent, int(std::ceil(float(fonts_[f]->ascent) * s)));
            // Descent is negative in font units, hence the sign. Ascent 800, descent -200 and gap
            // 100 at a scale of 0.02 give 16, 4 and a skip of 22.
            descent = std::max(descent, int(std::ceil(float(-fonts_[f]->descent) * s)));
            skip = std::max(skip, int(std::lround(float(fonts_[f]->ascent - fonts_[f]->descent + fonts_[f]->gap) * s)));
        }
    }

private:
    std::vector<const FontFile::Info*> fonts_;
    int px_;

    void shape(const std::vector<char32_t>& text, const Run& r, float& pen, std::vector<Glyph>& out) {
        const FontFile::Info* f = fonts_[r.font];
        float s = f->scale(px_);
#ifdef TH_HARFBUZZ
        hb_buffer_t* buf = hb_buffer_create();
        // The whole line goes in as context, so that letters join across a run's edges.
        hb_buffer_add_utf32(buf, reinterpret_cast<const uint32_t*>(text.data()), int(text.size()), unsigned(r.from),
                            int(r.to - r.from));
        hb_buffer_set_direction(buf, r.dir == Dir::R ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        // Fills in script and language from the letters, so it has to follow the text; the
        // direction set above is kept.
        hb_buffer_guess_segment_properties(buf);
        hb_shape(f->hb, buf, nullptr, 0);
        unsigned n = 0;
        hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
        hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
        // After shaping, codepoint holds a glyph index, and the glyphs come in left-to-right order
        // even for a right-to-left run, so one pen can walk through them. Offsets shift a glyph
        // without moving the pen.
        for (unsigned i = 0; i < n; ++i) {
            out.push_back({f, int(info[i].codepoint), pen + float(pos[i].x_offset) * s, float(pos[i].y_offset) * s});
            pen += float(pos[i].x_advance) * s;
        }
        hb_buffer_destroy(buf);
#else
        // No shaper: one glyph a letter, kerned by pairs, a right-to-left run reversed.
        std::vector<int> glyphs;
        for (size_t i = r.from; i < r.to; ++i) glyphs.push_back(f->glyph(text[i]));
        if (r.dir == Dir::R) std::reverse(glyphs.begin(), glyphs.end());
        for (size_t i = 0; i < glyphs.size(); ++i) {
            int adv, lsb;
            stbtt_GetGlyphHMetrics(&f->font, glyphs[i], &adv, &lsb);
            out.push_back({f, glyphs[i], pen, 0});
            pen += float(adv) * s;
            if (i + 1 < glyphs.size()) pen += float(stbtt_GetGlyphKernAdvance(&f->font, glyphs[i], glyphs[i + 1])) * s;
        }
#endif
    }
};

namespace {

struct Laid {
    std::vector<Line> lines;
    int ascent = 0, descent = 0, skip = 0;
    double w = 0, h = 0;
    int missing = 0;
};

bool layOut(std::span<const FontFile* const> fonts, const std::string& utf8, int px, Laid& out) {
    TextLayout layout(fonts, px);
    if (!layout.usable() || utf8.empty()) return false;
    for (auto& l : lines(utf8)) out.lines.push_back(layout.line(l));
    layout.metrics(out.ascent, out.descent, out.skip);
    for (auto& l : out.lines) out.w = std::max(out.w, std::ceil(double(l.width)));
    // Three lines with ascent 16, descent 4 and skip 22 are 20 + 2 * 22 = 64 high. Doubles hold
    // sizes far past int, so tooBig() can judge them before a conversion.
    out.h = double(out.ascent + out.descent) + double(out.skip) * double(out.lines.size() - 1);
    out.missing = layout.missing;
    return true;
}

bool tooBig(const Laid& l) {
    return l.w > FontFile::kMaxSide || l.h > FontFile::kMaxSide || l.w * l.h > double(FontFile::kMaxPixels);
}

}  // namespace

bool measureText(std::span<const FontFile* const> fonts, const std::string& utf8, int px, long& w, long& h,
                 int* missing) {
    Laid l;
    if (!layOut(fonts, utf8, px, l)) return false;
    w = std::max(1L, long(l.w));
    h = std::max(1L, long(l.h));
    if (missing) *missing = l.missing;
    return true;
}

bool renderText(std::span<const FontFile* const> fonts, const std::string& utf8, int px, TextBitmap& out,
                bool* tooLarge) {
    if (tooLarge) *tooLarge = false;
    Laid l;
    if (!layOut(fonts, utf8, px, l)) return false;
    // Tested before the casts to int and the allocation. A false result with tooLarge unset means
    // an empty text or no loaded font.
    if (tooBig(l)) {
        if (tooLarge) *tooLarge = true;
        return false;
    }
    out.w = std::max(1, int(l.w));
    out.h = std::max(1, int(l.h));
    out.missing = l.missing;
    out.alpha.assign(size_t(out.w) * size_t(out.h), 0);
    std::vector<unsigned char> bits;
    for (size_t li = 0; li < l.lines.size(); ++li) {
        int baseline = l.ascent + l.skip * int(li);
        for (const Glyph& g : l.lines[li].glyphs) {
            const stbtt_fontinfo& f = g.font->font;
            float s = g.font->scale(px);
            // Pen positions stay fractional so that spacing matches the font's advances.
            float shift = g.x - std::floor(g.x);
            int x0, y0, x1, y1;
            stbtt_GetGlyphBitmapBoxSubpixel(&f, g.index, s, s, shift, 0, &x0, &y0, &x1, &y1);
            int gw = x1 - x0, gh = y1 - y0;
            // A space has an empty box: nothing to draw, though its advance has moved the pen.
            if (gw <= 0 || gh <= 0) continue;
            bits.assign(size_t(gw) * size_t(gh), 0);
            stbtt_MakeGlyphBitmapSubpixel(&f, bits.data(), gw, gh, gw, s, s, shift, 0, g.index);
            // The bitmap already contains the fraction of g.x, so the whole part is added here:
            // 10.3 gives shift 0.3 and column 10 + x0. Rows grow downwards while g.y points up,
            // hence the minus.
            int ox = int(std::floor(g.x)) + x0, oy = baseline + y0 - int(std::lround(g.y));
            for (int gy = 0; gy < gh; ++gy) {
                int ty = oy + gy;
                // Ink may reach beyond the box that the advances and metrics give, so what falls
                // outside the bitmap is dropped.
                if (ty < 0 || ty >= out.h) continue;
                for (int gx = 0; gx < gw; ++gx) {
                    int tx = ox + gx;
                    if (tx < 0 || tx >= out.w) continue;
                    unsigned char& d = out.alpha[size_t(ty) * size_t(out.w) + size_t(tx)];
                    // Glyph boxes can overlap: taking the larger value keeps the empty border of
                    // one from erasing the ink of its neighbour.
                    d = std::max(d, bits[size_t(gy) * size_t(gw) + size_t(gx)]);
                }
            }
        }
    }
    return true;
}

}  // namespace th::render
