#pragma once
// The background music's object. The first one made after launch is kept
// across every scene load; a later copy (the menu loaded again) removes itself
// at once, so the music never restarts or stutters.
#include "platform/behaviour.h"

class BgSoundController : public th::Behaviour {
public:
    ~BgSoundController() override;

    // The registered music object, or none.
    static BgSoundController* Instance() { return instance; }

    void awake() override;

    // Test-only: forgets the registered music object, as a fresh launch would.
    // The game never calls it.
    static void resetForNewLaunch() { instance = nullptr; }

private:
    static BgSoundController* instance;
};
