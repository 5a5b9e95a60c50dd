#include "app/register.h"
#include "platform/behaviour.h"

void registerS1(th::Registry& /*registry*/) {}
