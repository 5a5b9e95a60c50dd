#include "platform/behaviour.h"
#include "shared/register_parts.h"

void registerServices(th::Registry& /*registry*/) {}
