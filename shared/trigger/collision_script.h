#pragma once
// Trigger attachment: when another collider enters this object's trigger
// volume, three fixed pairings of names attach one object to the other.
//   a mini-game piece ("f1".."f3") snaps into an empty holder;
//   the net "h" dipping into the tank "box" arms the net;
//   a fish ("f1".."f4") touching the armed net is caught.
// The engine tells both objects of an entry, so the scenes put this behaviour
// only where one block can act for a pair: on "box" and "h" in the fish tank,
// on the pieces in the mini game (never on a fish, which would also snap into
// an empty net as a "piece").
#include "platform/behaviour.h"

namespace game {

class CollisionScript : public th::Behaviour {
public:
    void onTriggerEnter(th::Obj other) override;

private:
    void pieceIntoHolder(th::Obj other);
    void netIntoTank(th::Obj other);
    void fishIntoNet(th::Obj other);
};

}  // namespace game
