/*
 * Adds the corner's behaviours to the registry, each under its own class name as a string.
 */
#include "corner/grownups.h"
#include "platform/behaviour.h"

void registerCorner(th::Registry& registry) {
    registry.add<corner::GrownUps>("GrownUps");
    registry.add<corner::CornerHold>("CornerHold");
    registry.add<corner::HiddenInKiosk>("HiddenInKiosk");
    registry.add<corner::Breathe>("Breathe");
    registry.add<corner::Drift>("Drift");
}
