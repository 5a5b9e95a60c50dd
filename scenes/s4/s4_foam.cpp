#include "s4_foam.h"

#include <algorithm>

#include "platform/engine.h"

namespace game {

namespace {
// Each puff grows over a long stretch of the amount and the last one is full
// only at 1, so the foam never looks done before it is.
constexpr float kFirst = 0.1f;   // the first puff starts to show here
constexpr float kLast = 0.45f;   // the last one here
constexpr float kRamp = 0.55f;   // amount over which one puff grows in full
constexpr float kSeed = 0.35f;   // a puff's starting size, of its full size
}  // namespace

float s4_foam::share(float foam, int puff, int puffs) {
    float from = puffs > 1 ? kFirst + (kLast - kFirst) * float(puff) / float(puffs - 1) : kFirst;
    return std::clamp((foam - from) / kRamp, 0.0f, 1.0f);
}

float s4_foam::thickness(float foam) {
    float v = std::clamp(foam, 0.0f, 1.0f);
    return v * v;  // a thin film over the fur reads as much more foam than it is
}

void s4_foam::start() {
    th::Obj foam = object();
    sizes_.clear();
    for (int k = 0; k < foam.childCount(); ++k) sizes_.push_back(foam.child(k).scale());
    update();
}

void s4_foam::update() {
    th::Obj foam = object();
    float amount = foam.sprite().color.a;
    if (lather) lather.sprite().color = {1, 1, 1, thickness(amount)};
    int puffs = std::min(foam.childCount(), int(sizes_.size()));
    for (int k = 0; k < puffs; ++k) {
        th::Obj puff = foam.child(k);
        float grown = share(amount, k, puffs);
        puff.sprite().color = {1, 1, 1, grown};
        puff.setScale(sizes_[k] * (kSeed + (1 - kSeed) * grown));
    }
}

}  // namespace game
