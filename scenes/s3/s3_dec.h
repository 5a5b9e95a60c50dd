#pragma once
// The old decorations ("char" items) after the drain: each is dropped on the
// spot "o", where it vanishes into the tub. While one is held the hint "ii"
// shows the way; let go anywhere else, it goes back where it stood.
#include "scenes/layer.h"
#include "shared/drag/drag.h"

namespace game {

class s3_dec : public SceneDrag {
public:
    static void describe(th::ClassBuilder<s3_dec>& c) { describeFamily(c); }

protected:
    void beforeGrip() override;
    void dragTest() override { place_sprites(name(), "o"); }
    // Release: cursor, sort, back to Pos, then the hint goes.
    void releaseExtras() override;
    // Placement: the standard one, but the spot hides too, the hint goes
    // after the pop, and the controller takes the item into the tub.
    th::Color placedTargetColor() const override { return th::kHidden; }
    void afterPop() override;
    void controllerStep(th::Obj first) override;
};

}  // namespace game
