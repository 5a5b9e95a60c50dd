/*
 * Turns the atlas's PNG pages into ARGB8888 pixels and SDL textures, page by page and on demand. A
 * page may be decoding on a thread, hold pixels, hold a texture, or be marked failed. prefetch()
 * starts decodes early; decoded() collects such a result, or decodes on the spot if none is under
 * way; texture() then moves the pixels into SDL and frees them. load() must succeed first, since
 * it sizes the page table that page numbers index. decode() touches no members, so several can run
 * at once.
 */
#include "atlas.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <stb/stb_image.h>

#include "../files.h"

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
        // get() waits for the thread to finish; the pixels it returns have no other owner yet, so
        // they are freed here.
        if (p.pending.valid()) stbi_image_free(p.pending.get().px);
        stbi_image_free(p.pixels.px);
    }
}

// The pixels were freed when the texture was made, so a page released here decodes again on its
// next use. Clearing the failed mark gives a failed page another try too, for instance with a new
// renderer.
void Atlas::releaseTextures() {
    for (auto& p : pages_) {
        if (p.tex) SDL_DestroyTexture(p.tex);
        p.tex = nullptr;
        p.failed = false;
    }
}

void Atlas::keepOnly(const std::vector<bool>& keep) {
    for (size_t i = 0; i < pages_.size(); ++i) {
        Page& p = pages_[i];
        // Pages past the end of a short keep list count as unmarked. A page still decoding is
        // skipped because replacing its future would block until the thread ended, and would lose
        // the pixels.
        if ((i < keep.size() && keep[i]) || p.pending.valid()) continue;
        if (p.tex) SDL_DestroyTexture(p.tex);
        stbi_image_free(p.pixels.px);
        // Page has no destructor that frees px or tex, so both are released before this reset. The
        // reset also clears failed.
        p = Page{};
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
    // Once a texture exists the page's own pixels are gone, so the texture is the one source left,
    // and SDL locks only streaming textures.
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
    // get() empties the future, so a prefetched result is taken once; after that, pixels, tex or
    // failed tells the page's state.
    p.pixels = p.pending.valid() ? p.pending.get() : decode(index_.pagePath(page));
    if (!p.pixels.px) {
        p.failed = true;
        lastError_ = p.pixels.error;
    }
    return !p.failed;
}

namespace {

// The PNG holds straight RGBA; ARGB8888 is what both renderers draw fastest.
uint32_t argb(const unsigned char* c) {
    // Bytes 11 22 33 FF (R, G, B, A) become the word 0xFF112233, whatever the machine's byte
    // order.
    return uint32_t(c[3]) << 24 | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | uint32_t(c[2]);
}

uint32_t be32(const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Undoes one row's PNG filter (4 bytes a pixel) from `in` into `out`; `up` is
// the row above, already undone (zeros above the first).
bool unfilter(int filter, const unsigned char* in, const unsigned char* up, unsigned char* out, size_t n) {
    switch (filter) {
        case 0: std::memcpy(out, in, n); return true;
        case 1:
            for (size_t i = 0; i < n; ++i) out[i] = uint8_t(in[i] + (i >= 4 ? out[i - 4] : 0));
            return true;
        case 2:
            for (size_t i = 0; i < n; ++i) out[i] = uint8_t(in[i] + up[i]);
            return true;
        case 3:
            // The sum is taken as unsigned, so 255 + 255 halves to 255 instead of wrapping; only
            // the final addition wraps to a byte, as PNG filters require.
            for (size_t i = 0; i < n; ++i) out[i] = uint8_t(in[i] + ((unsigned(i >= 4 ? out[i - 4] : 0) + up[i]) >> 1));
            return true;
        case 4:
            for (size_t i = 0; i < n; ++i) {
                int a = i >= 4 ? out[i - 4] : 0, b = up[i], c = i >= 4 ? up[i - 4] : 0;
                // Paeth predictor: picks whichever of left, up and up-left is nearest to a + b -
                // c, with ties going in that order. For a = 10, b = 20, c = 12 the distances are
                // 8, 2 and 6, so b is used.
                int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                out[i] = uint8_t(in[i] + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c));
            }
            return true;
    }
    return false;
}

// The pages the art cooker writes (8-bit RGBA, not interlaced) decoded with
// libdeflate, several times faster here than a general PNG decoder's own
// inflate, into one buffer that becomes the page's pixels. Null for any other
// PNG, or a damaged one: the general decoder then reads it, or says why not.
unsigned char* decodeCooked(const std::string& file, int* w, int* h) {
    static const unsigned char kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    const auto* f = reinterpret_cast<const unsigned char*>(file.data());
    size_t n = file.size(), at = 8;
    if (n < 8 || std::memcmp(f, kSignature, 8) != 0) return nullptr;
    uint32_t width = 0, height = 0;
    std::vector<unsigned char> z;
    bool end = false;
    // A chunk takes 12 bytes besides its data: length, type and checksum. Requiring that many here
    // keeps the subtraction in the length check below from wrapping, and that check in turn keeps
    // `at` from passing n.
    while (!end && n - at >= 12) {
        uint32_t len = be32(f + at);
        const unsigned char* type = f + at + 4;
        const unsigned char* data = f + at + 8;
        if (len > n - at - 12) return nullptr;
        if (at == 8) {
            // Width, height, depth 8, colour type 6 (RGBA), deflate, filter set 0, no interlace.
            if (std::memcmp(type, "IHDR", 4) != 0 || len != 13 || data[8] != 8 || data[9] != 6 || data[10] != 0 ||
                data[11] != 0 || data[12] != 0)
                return nullptr;
            width = be32(data);
            height = be32(data + 4);
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            // The compressed stream may be split over several IDAT chunks at arbitrary points, so
            // they are joined before inflating.
            z.insert(z.end(), data, data + len);
        }
        end = std::memcmp(type, "IEND", 4) == 0;
        at += 12 + size_t(len);
    }
    // The size limit also bounds the allocation: 16384 rows of 65537 bytes is just over 1 GiB,
    // which still fits a 32-bit size_t.
    if (!end || width == 0 || height == 0 || width > 16384 || height > 16384) return nullptr;
    size_t row = size_t(width) * 4, size = size_t(height) * (row + 1);
    // Comes from malloc because the caller frees it with stbi_image_free, which is plain free
    // under stb_image's default allocator.
    auto* px = static_cast<unsigned char*>(std::malloc(size));
    libdeflate_decompressor* inflater = px ? libdeflate_alloc_decompressor() : nullptr;
    // The filtered rows fill the buffer exactly, or the page is damaged.
    bool ok = inflater && libdeflate_zlib_decompress(inflater, z.data(), z.size(), px, size, nullptr) == LIBDEFLATE_SUCCESS;
    if (inflater) libdeflate_free_decompressor(inflater);
    // Row y's pixels go to y * row, never past the start of filtered row y + 1.
    std::vector<unsigned char> above(row, 0), cur(row);
    for (size_t y = 0; ok && y < height; ++y) {
        const unsigned char* in = px + y * (row + 1);
        // The row is undone into cur, not in place, because its output overlaps its input: at
        // width 2, row 1 is read from byte 9 on but written from byte 8 on.
        ok = unfilter(in[0], in + 1, above.data(), cur.data(), row);
        auto* out = reinterpret_cast<uint32_t*>(px + y * row);
        for (size_t x = 0; x < width; ++x) out[x] = argb(&cur[4 * x]);
        // The next row's filter needs this row as RGBA bytes, while px now holds it as ARGB words,
        // so the byte copy is kept as `above`.
        cur.swap(above);
    }
    if (!ok) {
        std::free(px);
        return nullptr;
    }
    *w = int(width);
    *h = int(height);
    return px;
}

}  // namespace

// Runs on prefetch threads as well as the caller's, so a failure travels back in the result's
// error, and decoded() copies it to lastError_.
Atlas::Pixels Atlas::decode(const std::string& path) {
    Pixels d;
    std::string unread;
    std::string file = readFile(path, FileKind::AtlasPage, &unread).value_or(std::string());
    if (!unread.empty()) {
        d.error = path + ": an atlas page that " + unread;
        return d;
    }
    if ((d.px = decodeCooked(file, &d.w, &d.h))) return d;
    int n;
    d.px = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(file.data()),
                                 int(std::min<size_t>(file.size(), INT32_MAX)), &d.w, &d.h, &n, 4);
    if (!d.px) {
        const char* why = file.empty() ? "cannot read the file" : stbi_failure_reason();
        d.error = path + ": " + (why ? why : "cannot decode the image");
        return d;
    }
    auto* words = reinterpret_cast<uint32_t*>(d.px);
    // In place: argb() reads a pixel's four bytes before the word is stored over them.
    for (size_t i = 0, e = size_t(d.w) * size_t(d.h); i < e; ++i) words[i] = argb(d.px + 4 * i);
    return d;
}

void Atlas::prefetch(const std::vector<int>& pages) {
    for (int i : pages) {
        if (i < 0 || size_t(i) >= pages_.size()) continue;
        Page& p = pages_[size_t(i)];
        if (p.tex || p.pixels.px || p.failed || p.pending.valid()) continue;
        // The future must be kept: the destructor of one from std::async waits for its thread, so
        // dropping it would make the decodes run in turn.
        p.pending = std::async(std::launch::async, decode, index_.pagePath(i));
    }
}

// Lists each page once, in order of first use; keys the atlas lacks are skipped.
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
    // Ownership leaves the page here, so neither keepOnly() nor the destructor frees px a second
    // time; it is freed below whether or not the texture was made.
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
        // With the pixels gone too, this mark stops a new decode and another attempt on every
        // draw, until releaseTextures() or keepOnly() clears it.
        p.failed = true;
        lastError_ = index_.pagePath(page) + ": " + SDL_GetError();
    }
    stbi_image_free(px);
    return p.tex;
}

}  // namespace th::sdl
