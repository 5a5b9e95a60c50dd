#pragma once
// The mini game's trigger pairing (run by CollisionScript on each piece).
#include "scenes/layer.h"
#include "shared/trigger/collision_script.h"

namespace game {

// A piece "f1".."f3" entering an empty holder snaps into it, stops being
// draggable and tells the mini game (GameManager.m = 1). "f4" never snaps.
void pieceIntoHolder(CollisionScript& self, th::Obj other);

}  // namespace game
