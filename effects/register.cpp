#include "app/register.h"
#include "platform/behaviour.h"

void registerEffects(th::Registry& /*registry*/) {}
