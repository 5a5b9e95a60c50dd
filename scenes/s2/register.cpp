/*
 * Registers the light and wire scene's controller and drag under their names.
 */
#include "platform/behaviour.h"
#include "s2.h"
#include "s2_drag.h"

void registerS2(th::Registry& registry) {
    registry.add<game::s2>("s2");
    registry.add<game::s2_drag>("s2_drag");
}
