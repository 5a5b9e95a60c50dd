/*
 * Fills in the shared drag's steps for this scene: the hint hides on press and returns on release,
 * and a placement asks the controller for the next piece.
 */
#include "s1_drag.h"

#include "s1.h"
#include "shared/layout.h"

namespace game {

void s1_drag::pressSteps() {
    targetPulse();
    setColor(find("i"), th::kHidden);
}

void s1_drag::controllerStep(th::Obj) {
    if (auto* c = find("s1").get<s1>()) c->move();
}

th::Vec3 s1_drag::releasePoint() { return {kWaitingPoint.x, kWaitingPoint.y, 0}; }

void s1_drag::releaseExtras() { setColor(find("i"), th::kShown); }

}  // namespace game
