#include "collision_script.h"

#include "platform/engine.h"

namespace game {

void CollisionScript::onTriggerEnter(th::Obj other) {
    engine().log().debug("  in tri");
    // Each pairing looks at the names afresh, after the one before.
    for (CollisionPairing pairing : pairings_) pairing(*this, other);
}

}  // namespace game
