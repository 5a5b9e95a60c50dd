#pragma once
// "next" at an activity's end (and the last scene's closing buttons): it comes
// in, then asks to be pressed without end: a big bounce, or in calm motion a
// gentle pulse.
#include "platform/behaviour.h"

namespace game {

// The endless "press me" of a button that has come in.
void askToBePressed(th::Obj button);
// "next" comes in to its stop over a second, after `delay`, and asks to be
// pressed; it can be pressed once it has stopped.
void bringInNext(th::Behaviour& b, float delay = 0);

}  // namespace game
