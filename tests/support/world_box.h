#pragma once
// Where things lie in the world, for the tests that hold them clear of the
// screen's edges and the advert band: boxes, and each art's own size.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>

#include "platform/engine.h"
#include "platform/harness/harness.h"

namespace support {

using th::Obj;
using th::Vec2;

struct Box {
    float x0, y0, x1, y1;
    bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool inside(const Box& o, float slack = 1e-3f) const {
        return x0 >= o.x0 - slack && x1 <= o.x1 + slack && y0 >= o.y0 - slack && y1 <= o.y1 + slack;
    }
    bool covers(const Box& o) const { return o.inside(*this, 0); }
};

inline std::ostream& operator<<(std::ostream& out, const Box& b) {
    char s[96];
    std::snprintf(s, sizeof s, "[%.2f..%.2f] x [%.2f..%.2f]", b.x0, b.x1, b.y0, b.y1);
    return out << s;
}

// The box that a centred rectangle of `size` (plus `offset`) covers in the world.
inline Box worldBox(Obj o, Vec2 size, Vec2 offset) {
    th::Affine m = o.worldAffine();
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    for (Vec2 c : {Vec2{-0.5f, -0.5f}, Vec2{0.5f, -0.5f}, Vec2{0.5f, 0.5f}, Vec2{-0.5f, 0.5f}}) {
        Vec2 p = m.apply({offset.x + c.x * size.x, offset.y + c.y * size.y});
        b = {std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x), std::max(b.y1, p.y)};
    }
    return b;
}

// A sprite's own size is its SVG's viewBox, 100 units to the world unit.
class ArtSizes {
public:
    Vec2 of(const std::string& key) {
        auto it = sizes_.find(key);
        if (it != sizes_.end()) return it->second;
        std::ifstream f(th::defaultAssetsDir() + "/art/" + key + ".svg");
        std::stringstream ss;
        ss << f.rdbuf();
        std::string text = ss.str();
        Vec2 size{};
        size_t at = text.find("viewBox=\"");
        float x, y, w, h;
        if (at != std::string::npos && std::sscanf(text.c_str() + at + 9, "%f %f %f %f", &x, &y, &w, &h) == 4)
            size = {w / 100, h / 100};
        return sizes_[key] = size;
    }

private:
    std::map<std::string, Vec2> sizes_;
};

}  // namespace support
