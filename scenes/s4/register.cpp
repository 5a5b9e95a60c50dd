/*
 * Registers the washing scene's controller, its tool drag and its foam behaviour.
 */
#include "platform/behaviour.h"
#include "s4.h"
#include "s4_drag.h"
#include "s4_foam.h"

void registerS4(th::Registry& registry) {
    registry.add<game::s4>("s4");
    registry.add<game::s4_drag>("s4_drag");
    registry.add<game::s4_foam>("s4_foam");
}
