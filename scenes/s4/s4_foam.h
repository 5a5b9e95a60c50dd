#pragma once
// Dressing for the foam "bub", whose alpha is the amount of foam (s4_drag
// writes it, unclamped). The puffs that are its children grow in and fade
// with that amount one after another, in their scene order, so the lather
// builds up while the sponge rubs and melts away under the shower. It only
// draws: no rule reads what it writes.
#include "scenes/layer.h"
#include <vector>

#include "platform/behaviour.h"

namespace game {

class s4_foam : public th::Behaviour {
public:
    static void describe(th::ClassBuilder<s4_foam>&) {}

    void start() override;
    void update() override;

    // How visible, 0 to 1, puff k of n is at the amount v.
    static float share(float foam, int puff, int puffs);  // how grown one puff of so many is, 0 to 1

private:
    std::vector<th::Vec3> sizes_;  // each puff's scene scale
};

}  // namespace game
