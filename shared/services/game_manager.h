#pragma once
// The one process-wide game state: what one scene hands to another across a
// scene load. Nothing here is ever written to the device.
#include <string>

#include "platform/per_launch.h"

class GameManager {
public:
    int selected = 0;  // 1 while the net is in the tank and may catch a fish
    std::string s;     // the fish the net caught last
    int save = 0;      // mini-game turns saved since the last reset
    int kill = 0;      // mini-game turns lost since the last reset
    int m = 0;         // 1 once the current mini-game turn is saved
    int tryy = 0;      // 1 once the mini game has started since launch

    // Made on first use, then the same object for the whole launch (its
    // engine holds it, so a new engine starts from zero).
    static GameManager& Instance() { return instance.get(); }

private:
    static th::PerLaunch<GameManager> instance;
};
