#include "platform/behaviour.h"
#include "shared/register_parts.h"

void registerDragFamily(th::Registry& /*registry*/) {}
