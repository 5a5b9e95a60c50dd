#pragma once
// Dressing for the foam "bub", whose alpha is the amount of foam (s4_drag
// writes it, unclamped; "bub" itself draws nothing). Its picture is drawn by
// `lather`, which thickens slowly at first, and by the puffs, its children,
// which grow in with that amount one after another in their scene
// order, so the lather builds up while the sponge rubs, looks full only once
// the amount is full, and melts away under the shower. It only draws: no rule
// reads what it writes.
#include "scenes/layer.h"
#include <vector>

#include "platform/behaviour.h"

namespace game {

class s4_foam : public th::Behaviour {
public:
    th::Obj lather;  // the foam's picture under the puffs

    static void describe(th::ClassBuilder<s4_foam>& c) { c.field("lather", &s4_foam::lather); }

    void start() override;
    void update() override;

    // How visible, 0 to 1, puff k of n is at the amount v.
    static float share(float foam, int puff, int puffs);  // how grown one puff of so many is, 0 to 1
    static float thickness(float foam);  // the lather's alpha at that amount

private:
    std::vector<th::Vec3> sizes_;  // each puff's scene scale
};

}  // namespace game
