/*
 * Registers the mini game's controller and drag behaviour under their scene names.
 */
#include "mini.h"
#include "mini_drag.h"
#include "platform/behaviour.h"

void registerMini(th::Registry& registry) {
    registry.add<game::mini>("mini");
    registry.add<game::mini_drag>("mini_drag");
}
