#pragma once
// The pixel work behind the software path's copies of art, as plain functions
// on 32-bit ARGB pixels (SDL_PIXELFORMAT_ARGB8888, straight alpha), each with
// its own test (tests/window_pixels_test.cpp). Does not: allocate, cache, call
// SDL's renderer or know the scene; the painter decides what to make.
#include "layer.h"
#include <SDL.h>

#include <cstdint>

namespace th::sdl {

// a and b mixed, b weighing w of 256, each of the four channels on its own.
uint32_t mixPixels(uint32_t a, uint32_t b, uint32_t w);

// Art turned (or sheared) into a W x H box: each pixel's centre is taken back
// into the art and sampled between its four nearest texels; a pixel whose
// centre falls outside the art stays clear. `turn`: the art's top-left corner
// in the box, then its top edge and its left edge, in pixels.
void turnArt(const char* page, int pagePitch, SDL_Rect src, const float* turn, char* out, int outPitch, int W, int H);

// Multiplies the pixels' colour by `rgb` (0xRRGGBB), as a draw's tint would.
void tint(char* px, int pitch, int W, int H, uint32_t rgb);

// The largest band of whole rows, or of whole columns, with no see-through
// pixel (empty when there is none): what a copy hides under it for certain.
SDL_Rect solidBand(const char* px, int pitch, int W, int H);

}  // namespace th::sdl
