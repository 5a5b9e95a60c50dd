#include "app/register.h"
#include "platform/behaviour.h"

void registerS4(th::Registry& /*registry*/) {}
