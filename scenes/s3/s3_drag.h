#pragma once
// The hand "hand" holding the net. Free while the net is out of the tank
// (it snaps to a resting point when let go); once the net has dipped into
// "box" (GameManager.selected is 1) it is held inside the tank's rectangle
// and stays where it is let go.
#include "scenes/layer.h"
#include "shared/drag/drag.h"

namespace game {

class s3_drag : public SceneDrag {
public:
    static void describe(th::ClassBuilder<s3_drag>& c) { describeFamily(c); }

    // The rectangle the hand keeps to while the net is in the tank.
    static constexpr float kMinX = -2.4f, kMaxX = 1.0f, kMinY = -0.99f, kMaxY = 0.44f;
    // Where a hand let go outside the tank rests.
    static constexpr th::Vec3 kRest{3.92f, -2.47f, 0};

protected:
    void pressSteps() override;
    void dragTest() override;
    void releaseSteps() override;
};

}  // namespace game
