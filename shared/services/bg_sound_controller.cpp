#include "shared/services/bg_sound_controller.h"

BgSoundController* BgSoundController::instance = nullptr;

BgSoundController::~BgSoundController() {
    // A registered music object that is gone counts as absent.
    if (instance == this) instance = nullptr;
}

void BgSoundController::awake() {
    if (instance && instance != this && instance->object().alive()) {
        object().destroy();  // the copy and its music go; the first keeps playing
        return;
    }
    instance = this;
    object().keepAcrossLoads();
    // Its sound is the music: the grown-ups' music switch, not the sounds one, governs it.
    if (auto* s = object().sound()) s->music = true;
}
