#pragma once
// The ten pieces' drag: the family's standard piece (shared/drag/drag.h) with
// a target pulse, the hint "i", the fixed waiting point and the collider
// taken away at placement.
#include "scenes/layer.h"
#include "shared/drag/drag.h"

namespace game {

class s1_drag : public SceneDrag {
public:
    static void describe(th::ClassBuilder<s1_drag>& c) { describeFamily(c); }

protected:
    // Press: the target shows faintly and pulses; the hint goes.
    void pressSteps() override;
    // Drag: placed the moment it is near its own target.
    void dragTest() override { place_sprites(name(), targetName()); }
    // Placement: the standard one, without the collider, then s1.move.
    bool placementRemovesCollider() const override { return true; }
    void controllerStep(th::Obj first) override;
    // Release: target hidden (its pulse runs on), back to the waiting point,
    // hint shown again.
    void afterCursor() override { hideTarget(); }
    th::Vec3 releasePoint() override;
    void releaseExtras() override;
};

}  // namespace game
