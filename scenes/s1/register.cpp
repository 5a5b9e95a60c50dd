/*
 * Registers the ten-piece scene's controller and drag behaviour under their names.
 */
#include "platform/behaviour.h"
#include "s1.h"
#include "s1_drag.h"

void registerS1(th::Registry& registry) {
    registry.add<game::s1>("s1");
    registry.add<game::s1_drag>("s1_drag");
}
