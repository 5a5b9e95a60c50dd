#pragma once
// The end of an activity, as most scenes play it: three bursts and one of the
// three cheers, drawn from the game's random source.
#include "platform/behaviour.h"
#include "platform/engine.h"

namespace game {

// r from 0 to 3: "end3" for 3, "end2" for 2, "end1" otherwise.
inline void playEndSound(th::Behaviour& b) {
    int r = b.engine().random().range(0, 3);
    b.find(r == 3 ? "end3" : r == 2 ? "end2" : "end1").playSound();
}

// The finale: "f1111", "f2222" and "f3333" burst, in that order.
inline void playFinaleBursts(th::Behaviour& b) {
    for (const char* fx : {"f1111", "f2222", "f3333"}) b.find(fx).playParticles();
}

// The finale's bursts, then the end sound.
inline void celebrate(th::Behaviour& b) {
    playFinaleBursts(b);
    playEndSound(b);
}

// Where the "next" button stops when it comes in at an activity's end.
inline constexpr th::Vec2 kNextStop{3.79f, -2.59f};

}  // namespace game
