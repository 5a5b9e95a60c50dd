#pragma once
// Flat shapes and text over the scene, in target pixels: what advert previews
// and the debug overlay draw with. Each backend's painter provides it.
#include <string>

namespace th::render {

struct Rgba8 {
    unsigned char r = 0, g = 0, b = 0, a = 255;
};
struct RectF {
    float x = 0, y = 0, w = 0, h = 0;
};

class Overlay {
public:
    virtual ~Overlay() = default;
    virtual void fillRect(const RectF& r, Rgba8 c) = 0;
    virtual void fillRoundRect(const RectF& r, float radius, Rgba8 c) = 0;
    // Text centred on (cx, cy); returns its width.
    virtual float text(const std::string& s, float cx, float cy, int px, Rgba8 c, bool bold = false) = 0;
};

}  // namespace th::render
