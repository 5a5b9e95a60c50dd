/*
 * Puts game::CollisionScript into the registry under the name "CollisionScript".
 */
#include "platform/behaviour.h"
#include "shared/register_parts.h"
#include "shared/trigger/collision_script.h"

void registerTriggerAttachment(th::Registry& registry) { registry.add<game::CollisionScript>("CollisionScript"); }
