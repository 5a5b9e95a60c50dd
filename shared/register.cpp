#include "platform/behaviour.h"
#include "shared/register_parts.h"

void registerShared(th::Registry& registry) {
    registerServices(registry);
    registerDragFamily(registry);
}
