#pragma once
// What this device remembers of the grown-ups' corner between launches: the
// settings changed in the panel (a row of corner/settings.h's fields each)
// and how long the game was played today, so that a restart neither loses
// them nor escapes the play-time limit. Kept through th::Keep; nothing else.
#include "scenes/layer.h"
#include <string>

#include "corner/settings.h"

namespace corner {

struct Remembered {
    Settings settings;
    std::string day;    // the calendar day `played` belongs to, "2027-01-02"
    double played = 0;  // seconds of play that day
};

std::string rememberedText(const Remembered& r);

// The remembered values from a kept text. False, with why, for a text that is
// not one this game wrote (damaged, or someone else's): then nothing of it is
// taken, and `out` is as it was.
bool readRemembered(const std::string& text, Remembered& out, std::string* why);

}  // namespace corner
