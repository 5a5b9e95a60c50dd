/*
 * Registers the service and drag groups through their own functions, then Speaker directly.
 */
#include "platform/behaviour.h"
#include "shared/register_parts.h"
#include "shared/speech/speaker.h"

void registerShared(th::Registry& registry) {
    registerServices(registry);
    registerDragFamily(registry);
    registry.add<game::Speaker>("Speaker");
}
