#pragma once
// Starts or stops a sound object by name, each only when that is needed.
// For controls and animations that pass a sound's name.
#include <string>

#include "platform/behaviour.h"

class SoundController : public th::Behaviour {
public:
    static void describe(th::ClassBuilder<SoundController>& c) {
        c.method("SoundPlaying", &SoundController::SoundPlaying).method("SoundStop", &SoundController::SoundStop);
    }

    // A playing sound is not restarted.
    void SoundPlaying(std::string SName);
    void SoundStop(std::string SName);
};
