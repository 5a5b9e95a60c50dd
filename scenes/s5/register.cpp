/*
 * Ties the piece matching scene's two behaviours to their string names.
 */
#include "platform/behaviour.h"
#include "s5.h"
#include "s5_drag.h"

void registerS5(th::Registry& registry) {
    registry.add<game::s5>("s5");
    registry.add<game::s5_drag>("s5_drag");
}
