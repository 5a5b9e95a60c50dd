/*
 * Puts game::Drag into the registry under the name "Drag".
 */
#include "platform/behaviour.h"
#include "shared/drag/drag.h"
#include "shared/register_parts.h"

void registerDragFamily(th::Registry& registry) { registry.add<game::Drag>("Drag"); }
