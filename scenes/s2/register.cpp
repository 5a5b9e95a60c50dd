#include "app/register.h"
#include "platform/behaviour.h"

void registerS2(th::Registry& /*registry*/) {}
