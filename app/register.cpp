#include "register.h"
#include "register_folders.h"

#include "platform/behaviour.h"
#include "platform/input/screen_corner.h"
#include "scenes/mini/pairings.h"
#include "scenes/s3/pairings.h"
#include "shared/trigger/collision_script.h"

namespace {
// The trigger pairings, in the order they run: the mini game's piece, then the
// fish tank's net and fish.
constexpr game::CollisionPairing kPairings[] = {game::pieceIntoHolder, game::netIntoTank, game::fishIntoNet};
}  // namespace

void registerGame(th::Registry& registry) {
    registerShared(registry);
    game::registerCollisionScript(registry, kPairings);
    registerMenu(registry);
    registerS1(registry);
    registerS2(registry);
    registerS3(registry);
    registerS4(registry);
    registerS5(registry);
    registerS6(registry);
    registerMini(registry);
    registerEffects(registry);
    registerExample(registry);
    registerCorner(registry);
    registerPlayers(registry);
    registry.add<th::ScreenCorner>("ScreenCorner");  // the engine's own
}
