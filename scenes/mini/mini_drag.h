#pragma once
// The chosen item of a mini-game turn: it follows the finger and goes back to
// its place under "min" when let go. Its home is a local position, written to
// the log when it is recorded. It keeps the held sorting order (400) after
// release. Saving it is CollisionScript's work.
#include "scenes/layer.h"
#include "shared/drag/drag.h"

namespace game {

class mini_drag : public SceneDrag {
public:
    static void describe(th::ClassBuilder<mini_drag>& c) { describeFamily(c); }

protected:
    void recordHome() override;
    void releaseSteps() override;
};

}  // namespace game
