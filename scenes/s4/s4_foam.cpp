#include "s4_foam.h"

#include <algorithm>

#include "platform/engine.h"

namespace game {

namespace {
constexpr float kFirst = 0.12f;  // the first puff starts to show here
constexpr float kLast = 0.82f;   // the last one here
constexpr float kRamp = 0.18f;   // amount over which one puff grows in full
constexpr float kSeed = 0.35f;   // a puff's starting size, of its full size
}  // namespace

float s4_foam::share(float v, int k, int n) {
    float from = n > 1 ? kFirst + (kLast - kFirst) * float(k) / float(n - 1) : kFirst;
    return std::clamp((v - from) / kRamp, 0.0f, 1.0f);
}

void s4_foam::start() {
    th::Obj o = object();
    sizes_.clear();
    for (int k = 0; k < o.childCount(); ++k) sizes_.push_back(o.child(k).scale());
    update();
}

void s4_foam::update() {
    th::Obj o = object();
    float v = o.sprite().color.a;
    int n = std::min(o.childCount(), int(sizes_.size()));
    for (int k = 0; k < n; ++k) {
        th::Obj puff = o.child(k);
        float p = share(v, k, n);
        puff.sprite().color = {1, 1, 1, p};
        puff.setScale(sizes_[k] * (kSeed + (1 - kSeed) * p));
    }
}

}  // namespace game
