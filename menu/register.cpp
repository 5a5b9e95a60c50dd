#include "app/register.h"
#include "platform/behaviour.h"

void registerMenu(th::Registry& /*registry*/) {}
