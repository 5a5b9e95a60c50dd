/*
 * Fills in the piece's own drag steps: pressing swaps the hint for the target's pulse, and a
 * placement asks s5 for the next piece.
 */
#include "s5_drag.h"

#include "s5.h"
#include "shared/layout.h"

namespace game {

void s5_drag::pressSteps() {
    targetPulse();
    setColor(find("i"), th::kHidden);
}

void s5_drag::controllerStep(th::Obj) {
    if (auto* c = find("s5").get<s5>()) c->move();
}

th::Vec3 s5_drag::releasePoint() { return {kWaitingPoint.x, kWaitingPoint.y, 0}; }

void s5_drag::releaseExtras() { setColor(find("i"), th::kShown); }

}  // namespace game
