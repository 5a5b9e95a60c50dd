#pragma once
// The fish bowl's drag: the family's skeleton (shared/drag/drag.h) with the
// hints swapped while held, the pouring area as its drag test and a fixed
// release point on the table. It has no placement of its own.
#include "scenes/layer.h"
#include "shared/drag/drag.h"

namespace game {

class s6_drag : public SceneDrag {
public:
    static void describe(th::ClassBuilder<s6_drag>& c) { describeFamily(c); }

    // Pouring area, all bounds strict: a bowl on an edge is outside.
    static bool inPouringArea(th::Vec3 p) { return p.x > -2.58f && p.x < 2 && p.y > -0.5f && p.y < 1.1f; }

protected:
    // Press: "i" goes, "i2" shows.
    void pressSteps() override;
    // Drag: inside the pouring area the controller's step1 runs, in every
    // such frame; the controller acts only on the first.
    void dragTest() override;
    // Release: back onto the table, "i" shown, "i2" hidden.
    th::Vec3 releasePoint() override { return {3.92f, -1.316f, 0}; }
    void releaseExtras() override;

private:
    using SceneDrag::place_sprites;  // not part of this class
};

}  // namespace game
