/*
 * Registers a factory whose captured span copies no pairings, so the caller's array must outlive
 * it.
 */
#include "platform/behaviour.h"
#include "shared/trigger/collision_script.h"

namespace game {

void registerCollisionScript(th::Registry& registry, std::span<const CollisionPairing> pairings) {
    registry.add<CollisionScript>("CollisionScript", [pairings] { return std::make_unique<CollisionScript>(pairings); });
}

}  // namespace game
