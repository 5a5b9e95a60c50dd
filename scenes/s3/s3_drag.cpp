/*
 * Limits the hand's drag while selected is 1, and stops its pulse on press to start it again on
 * release.
 */
#include "s3_drag.h"

#include <algorithm>

#include "platform/tween/tweens.h"
#include "shared/services/game_manager.h"

namespace game {

namespace {
bool netInTank() { return GameManager::Instance().selected == 1; }
}  // namespace

void s3_drag::pressSteps() { th::stopTweens(find("hand")); }

void s3_drag::dragTest() {
    if (name() != "hand" || !netInTank()) return;
    th::Vec3 p = pointerWorld() + gripOffset();
    // Each axis is clamped alone: a point at (2, 0) puts the hand at (1.0, 0), so it slides along
    // the edge.
    object().setPosition({std::clamp(p.x, kMinX, kMaxX), std::clamp(p.y, kMinY, kMaxY), 0});
}

void s3_drag::releaseSteps() {
    showCursor();
    th::tween(th::Tw::scaleTo(find("hand")).x(1.2f).y(1.1f).time(0.9f).ease(th::Ease::InBounce).loop(th::Loop::PingPong));
    if (!netInTank()) {
        putAt(kRest);
        restoreSort();
    }
}

}  // namespace game
