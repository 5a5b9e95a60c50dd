#pragma once
// Trigger attachment: when another collider enters this object's trigger
// volume, fixed pairings of names attach one object to the other. The scenes
// that use it own their pairings (scenes/mini/, scenes/s3/), and app/ hands
// them over in the order they run:
//   a mini-game piece ("f1".."f3") snaps into an empty holder;
//   the net "h" dipping into the tank "box" arms the net;
//   a fish ("f1".."f4") touching the armed net is caught.
// Each pairing tests its own names for self, so at most one acts for an entry.
// The engine tells both objects of an entry, so the scenes put this behaviour
// only where one pairing can act for a pair: on "box" and "h" in the fish
// tank, on the pieces in the mini game (never on a fish, which would also snap
// into an empty net as a "piece").
#include <span>

#include "platform/behaviour.h"

namespace game {

class CollisionScript;
// Looks at self (the behaviour's object) and `other`; acts only on its own names.
using CollisionPairing = void (*)(CollisionScript& self, th::Obj other);

class CollisionScript : public th::Behaviour {
public:
    explicit CollisionScript(std::span<const CollisionPairing> pairings) : pairings_(pairings) {}
    void onTriggerEnter(th::Obj other) override;

private:
    std::span<const CollisionPairing> pairings_;
};

// Registers "CollisionScript" running these pairings, in this order.
void registerCollisionScript(th::Registry& registry, std::span<const CollisionPairing> pairings);

}  // namespace game
