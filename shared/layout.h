#pragma once
// Places on screen that several scenes share, named once.
#include "platform/math.h"

namespace game {

// Where a piece (or the feeding scene's table) waits to be dragged.
inline constexpr th::Vec2 kWaitingPoint{3.92f, -2.47f};
// Where the "next" button stops when it comes in at an activity's end.
inline constexpr th::Vec2 kNextStop{3.79f, -2.59f};

}  // namespace game
