#pragma once
// The fish tank's trigger pairings (CollisionScript on "box" and on the net "h").
#include "scenes/layer.h"
#include "shared/trigger/collision_script.h"

namespace game {

// The net "h" dipping into the tank "box" arms it (GameManager.selected = 1)
// and sets the net's place on the hand.
void netIntoTank(CollisionScript& self, th::Obj other);
// A fish "f1".."f4" touching the armed net is caught: it hangs in the net, the
// hand stops being draggable and the scene carries the fish to the bowl.
void fishIntoNet(CollisionScript& self, th::Obj other);

}  // namespace game
