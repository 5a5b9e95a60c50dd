#pragma once
// The wire piece "p1" in the panel: the family's piece with a target pulse,
// returning to Pos, and a placement of its own (no burst, no pop, no
// stopping of tweens: it puts out the sparks and tells s2.move2).
#include "scenes/layer.h"
#include "shared/drag/drag.h"

namespace game {

class s2_drag : public SceneDrag {
public:
    static void describe(th::ClassBuilder<s2_drag>& c) { describeFamily(c); }

protected:
    void pressSteps() override { targetPulse(); }
    void dragTest() override { place_sprites(name(), targetName()); }
    void placement(th::Obj first, th::Obj second) override;
    // Release: target hidden, then the default return to Pos (z included).
    void afterCursor() override { hideTarget(); }
};

}  // namespace game
