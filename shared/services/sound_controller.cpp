/*
 * Looks the named object up afresh on each call and checks its playing state before acting.
 */
#include "shared/services/sound_controller.h"

void SoundController::SoundPlaying(std::string SName) {
    th::Obj o = find(SName);
    if (!o.soundPlaying()) o.playSound();
}

void SoundController::SoundStop(std::string SName) {
    th::Obj o = find(SName);
    if (o.soundPlaying()) o.stopSound();
}
