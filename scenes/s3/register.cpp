#include "app/register.h"
#include "platform/behaviour.h"

void registerS3(th::Registry& /*registry*/) {}
