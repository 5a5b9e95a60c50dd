#include "shared/services/bg_sound_controller.h"

th::PerLaunch<BgSoundController*> BgSoundController::instance;

BgSoundController::~BgSoundController() {
    // A registered music object that is gone counts as absent.
    if (instance.get() == this) instance = nullptr;
}

void BgSoundController::awake() {
    BgSoundController* first = instance;
    if (first && first != this && first->object().alive()) {
        object().destroy();  // the copy and its music go; the first keeps playing
        return;
    }
    instance = this;
    object().keepAcrossLoads();
    // Its sound is the music: the grown-ups' music switch, not the sounds one, governs it.
    if (auto* s = object().sound()) s->music = true;
}
