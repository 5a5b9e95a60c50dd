#include "effects/effects.h"

#include "platform/engine.h"

namespace effects {

void BlinkEffect::start() {
    if (!engine().calm()) return blink();
    object().sprite().color = th::kShown;  // a steady glow
}

namespace {
// A spell never shorter than this, so that nothing flashes more than three
// times a second.
constexpr float kShortestSpell = 1.0f / 6.0f;
}  // namespace

// Each round begins hidden, so the sprite is hidden in the frame it starts.
void BlinkEffect::blink() {
    object().sprite().color = th::kHidden;
    time = engine().random().range(kShortestSpell, 1.0f);
    wait(time, [this] {
        object().sprite().color = th::kShown;
        time = engine().random().range(kShortestSpell, 1.0f);
        wait(time, [this] { blink(); });
    });
}

void ReadyEffect::start() { ready(); }

void ReadyEffect::ready() {
    wait(0.2f, [this] {
        object().sprite().color = th::kShown;
        wait(0.2f, [this] {
            object().sprite().color = th::kHidden;
            ready();
        });
    });
}

void SwapArt::describe(th::ClassBuilder<SwapArt>& c) { c.field("art", &SwapArt::art).method("swap", &SwapArt::swap); }

void SwapArt::swap() { object().sprite().art = art; }

void DimWhenOff::update() {
    th::Obj o = object();
    if (!o.hasButton()) return;
    o.sprite().color = o.button().interactable() ? th::kShown : kDim;
}

}  // namespace effects
