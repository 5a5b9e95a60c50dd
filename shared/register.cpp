#include "app/register.h"
#include "platform/behaviour.h"

void registerShared(th::Registry& /*registry*/) {}
