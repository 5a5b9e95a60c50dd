#pragma once
// The matching pieces' drag: the family's standard piece (shared/drag/drag.h)
// with the target pulse, the hint "i" and the fixed waiting point. Each piece
// is tested against its own target only (own name + "a").
#include "scenes/layer.h"
#include "shared/drag/drag.h"

namespace game {

class s5_drag : public SceneDrag {
public:
    static void describe(th::ClassBuilder<s5_drag>& c) { describeFamily(c); }

protected:
    // Press: the target shows as a faint pulsing ghost; the hint goes.
    void pressSteps() override;
    // Drag: placed the moment it is near its own target.
    void dragTest() override { place_sprites(name(), targetName()); }
    // Placement: the standard one, then s5.move.
    void controllerStep(th::Obj first) override;
    // Release: ghost hidden (its pulse runs on), back to the waiting point,
    // hint shown again.
    void afterCursor() override { hideTarget(); }
    th::Vec3 releasePoint() override;
    void releaseExtras() override;
};

}  // namespace game
