#pragma once
// Screen-space placement: keeps its object at a fixed distance from one corner
// of the screen, whatever the screen's shape, for what belongs to the screen
// rather than to the scene (the privacy button). `inset` is in world units,
// from the corner inwards; the object's z is kept.
#include "../behaviour.h"

namespace th {

class ScreenCorner : public Behaviour {
public:
    enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };
    Corner corner = Corner::BottomLeft;
    Vec2 inset{0.5f, 0.5f};

    static void describe(ClassBuilder<ScreenCorner>& c);
    void start() override { place(); }
    // Every frame: the screen may have changed shape since the last one.
    void update() override { place(); }

private:
    void place();
};

}  // namespace th
