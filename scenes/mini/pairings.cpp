/*
 * Makes a piece that enters an empty holder a child of that holder and flags the save through
 * GameManager.
 */
#include "pairings.h"

#include "mini_drag.h"
#include "platform/engine.h"
#include "shared/services/game_manager.h"

namespace game {

void pieceIntoHolder(CollisionScript& script, th::Obj other) {
    th::Obj self = script.object();
    const std::string& n = self.name();
    if ((n != "f1" && n != "f2" && n != "f3") || other.childCount() != 0) return;
    script.engine().log().debug("  in Functions");
    self.setParent(other);
    // Local to the new parent, so zero puts the piece on the holder's own origin.
    self.setLocalPosition({0, 0, 0});
    self.remove<mini_drag>();
    GameManager::Instance().m = 1;
    script.find("saved").playSound();
}

}  // namespace game
