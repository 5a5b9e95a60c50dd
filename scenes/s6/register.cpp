#include "app/register.h"
#include "platform/behaviour.h"

void registerS6(th::Registry& /*registry*/) {}
