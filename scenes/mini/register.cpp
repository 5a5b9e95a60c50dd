#include "app/register.h"
#include "platform/behaviour.h"

void registerMini(th::Registry& /*registry*/) {}
