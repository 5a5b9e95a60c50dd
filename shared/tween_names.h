#pragma once
// The names the controllers write their tween tables with, one line a row:
// `using namespace tween_names;` brings them in.
#include "platform/tween/tweens.h"

namespace tween_names {
using th::Ease;
using th::Loop;
using th::Tw::moveFrom;
using th::Tw::moveTo;
using th::Tw::rotateFrom;
using th::Tw::rotateTo;
using th::Tw::scaleFrom;
using th::Tw::scaleTo;
}  // namespace tween_names
