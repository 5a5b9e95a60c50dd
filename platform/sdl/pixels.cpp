/*
 * Works on 32-bit pixels in memory the caller owns, with each row found through its pitch in
 * bytes. turnArt walks the output box, maps each pixel back into the art and blends four texels
 * through mixPixels. tint and solidBand each go over a finished block, one changing its colours in
 * place and the other only reading its alpha.
 */
#include "pixels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace th::sdl {

uint32_t mixPixels(uint32_t a, uint32_t b, uint32_t w) {
    // Two channels share one multiply. The weights add up to 256, so a channel reaches at most 255
    // * 256 = 0xff00 and cannot carry into its neighbour; w must stay within 0 to 256.
    uint32_t rb = (((a & 0xff00ff) * (256 - w) + (b & 0xff00ff) * w) >> 8) & 0xff00ff;
    // Alpha and green are shifted down first, so the product lands them back in their own bytes
    // without a final shift.
    uint32_t ag = (((a >> 8) & 0xff00ff) * (256 - w) + ((b >> 8) & 0xff00ff) * w) & 0xff00ff00;
    return rb | ag;
}

void turnArt(const char* page, int pagePitch, SDL_Rect src, const float* turn, char* out, int outPitch, int W, int H) {
    // A pixel (X, Y) = corner + u * top / src.w + v * left / src.h, u and v in texels.
    double ax = turn[2] / src.w, ay = turn[3] / src.w, bx = turn[4] / src.h, by = turn[5] / src.h;
    // The inverse below divides by this, so the two edges must not be parallel or of zero length.
    double det = ax * by - bx * ay;
    double uX = by / det, uY = -bx / det, vX = -ay / det, vY = ax / det;
    // Stepped across the box in 16.16 fixed point.
    auto fixed = [](double f) { return int64_t(std::llround(f * 65536)); };
    int64_t stepU = fixed(uX), stepV = fixed(vX), endU = int64_t(src.w) << 16, endV = int64_t(src.h) << 16;
    auto texel = [&](int64_t i, int64_t k) {
        return reinterpret_cast<const uint32_t*>(page + (src.y + k) * pagePitch)[src.x + i];
    };
    for (int y = 0; y < H; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(out + long(y) * outPitch);
        double X = 0.5 - turn[0], Y = y + 0.5 - turn[1];
        // Each row starts from the exact position, so the rounding in the steps adds up over one
        // row only.
        int64_t u = fixed(uX * X + uY * Y), v = fixed(vX * X + vY * Y);
        for (int x = 0; x < W; ++x, u += stepU, v += stepV) {
            if (u < 0 || u >= endU || v < 0 || v >= endV) {
                row[x] = 0;
                continue;
            }
            // Between the texel centres around (u, v).
            int64_t s = u - 32768, t = v - 32768;
            int64_t i0 = s >> 16, k0 = t >> 16;
            auto ws = uint32_t(s >> 8) & 255, wt = uint32_t(t >> 8) & 255;
            int64_t i1 = std::min<int64_t>(i0 + 1, src.w - 1), k1 = std::min<int64_t>(k0 + 1, src.h - 1);
            // Clamped only after i1 and k1 are taken. At u = 0.25 texels, i0 is -1 and i1 is 0, so
            // both become texel 0 and the edge keeps its colour; clamping first would blend in
            // texel 1.
            i0 = std::max<int64_t>(i0, 0), k0 = std::max<int64_t>(k0, 0);
            row[x] = mixPixels(mixPixels(texel(i0, k0), texel(i1, k0), ws), mixPixels(texel(i0, k1), texel(i1, k1), ws), wt);
        }
    }
}

void tint(char* px, int pitch, int W, int H, uint32_t rgb) {
    uint32_t r = rgb >> 16 & 255, g = rgb >> 8 & 255, b = rgb & 255;
    for (int y = 0; y < H; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(px + long(y) * pitch);
        for (int x = 0; x < W; ++x) {
            uint32_t p = row[x];
            row[x] = (p & 0xff000000) | ((p >> 16 & 255) * r / 255) << 16 | ((p >> 8 & 255) * g / 255) << 8 | (p & 255) * b / 255;
        }
    }
}

SDL_Rect solidBand(const char* px, int pitch, int W, int H) {
    std::vector<uint32_t> rowAll(size_t(H), 0xffffffffu), colAll(size_t(W), 0xffffffffu);
    for (int y = 0; y < H; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(px + long(y) * pitch);
        uint32_t all = 0xffffffffu;
        for (int x = 0; x < W; ++x) {
            // ANDed together, the top byte stays 0xff only if every pixel in the line has full
            // alpha.
            all &= row[x];
            colAll[size_t(x)] &= row[x];
        }
        rowAll[size_t(y)] = all;
    }
    auto longestRun = [](const std::vector<uint32_t>& all, int& from) {
        int best = 0;
        for (int i = 0, run = 0; i < int(all.size()); ++i) {
            run = (all[size_t(i)] >> 24) == 0xff ? run + 1 : 0;
            if (run > best) best = run, from = i + 1 - run;
        }
        return best;
    };
    int y0 = 0, x0 = 0, rows = longestRun(rowAll, y0), cols = longestRun(colAll, x0);
    if (rows == 0 && cols == 0) return {0, 0, 0, 0};
    if (long(rows) * W >= long(cols) * H) return {0, y0, W, rows};
    return {x0, 0, cols, H};
}

}  // namespace th::sdl
