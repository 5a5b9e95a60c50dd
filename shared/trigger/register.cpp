#include "platform/behaviour.h"
#include "shared/register_parts.h"

void registerTriggerAttachment(th::Registry& /*registry*/) {}
