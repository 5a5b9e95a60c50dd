#pragma once
// The end of an activity, as most scenes play it: three bursts and one of the
// three cheers, drawn from the game's random source.
#include "platform/behaviour.h"
#include "platform/engine.h"
#include "shared/layout.h"
#include "shared/speech/speaker.h"

namespace game {

// r from 0 to 3: "end3" for 3, "end2" for 2, "end1" otherwise.
inline void playEndSound(th::Behaviour& b) {
    int r = b.engine().random().range(0, 3);
    b.find(r == 3 ? "end3" : r == 2 ? "end2" : "end1").playSound();
    say(b.engine(), "say.praise");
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

}  // namespace game
