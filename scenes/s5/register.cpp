#include "app/register.h"
#include "platform/behaviour.h"

void registerS5(th::Registry& /*registry*/) {}
