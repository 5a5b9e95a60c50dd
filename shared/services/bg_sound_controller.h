#pragma once
// The background music's object. The first one made after launch is kept
// across every scene load; a later copy (the menu loaded again) removes itself
// at once, so the music never restarts or stutters.
#include "platform/behaviour.h"
#include "platform/per_launch.h"

class BgSoundController : public th::Behaviour {
public:
    ~BgSoundController() override;

    // The registered music object, or none.
    static BgSoundController* Instance() { return instance.get(); }

    void awake() override;

private:
    static th::PerLaunch<BgSoundController*> instance;  // held by the launch's engine
};
