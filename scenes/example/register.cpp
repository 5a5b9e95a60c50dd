/*
 * Registers the Hopper behaviour under the name "Hopper" in the registry.
 */
#include "hopper.h"
#include "platform/behaviour.h"
#include "shared/register_folders.h"

void registerExample(th::Registry& registry) { registry.add<game::Hopper>("Hopper"); }
