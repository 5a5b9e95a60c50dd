/*
 * Ties the fish feeding scene's two behaviours to their string names.
 */
#include "platform/behaviour.h"
#include "s6.h"
#include "s6_drag.h"

void registerS6(th::Registry& registry) {
    registry.add<game::s6>("s6");
    registry.add<game::s6_drag>("s6_drag");
}
