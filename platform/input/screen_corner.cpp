/*
 * Recomputes the object's world position from half the camera's view size, a sign per side and the
 * inset.
 */
#include "screen_corner.h"

#include "../engine.h"
#include "input.h"

namespace th {

void ScreenCorner::describe(ClassBuilder<ScreenCorner>& c) {
    c.enumField("corner", &ScreenCorner::corner, {"TopLeft", "TopRight", "BottomLeft", "BottomRight"})
        .field("inset", &ScreenCorner::inset);
}

void ScreenCorner::place() {
    const Camera& cam = engine().input().camera();
    float hw = cam.viewWidth() / 2, hh = cam.viewHeight() / 2;
    bool left = corner == Corner::TopLeft || corner == Corner::BottomLeft;
    bool top = corner == Corner::TopLeft || corner == Corner::TopRight;
    // With hw 8, hh 5 and inset 0.5, 0.5, BottomLeft gives (-7.5, -4.5).
    Vec3 p = object().position();
    object().setPosition({left ? -hw + inset.x : hw - inset.x, top ? hh - inset.y : -hh + inset.y, p.z});
}

}  // namespace th
