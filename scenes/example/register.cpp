/*
 * Lets scene files attach the example behaviour by the name "Hopper".
 */
#include "hopper.h"
#include "platform/behaviour.h"

void registerExample(th::Registry& registry) { registry.add<game::Hopper>("Hopper"); }
