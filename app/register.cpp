#include "register.h"

#include "platform/behaviour.h"

void registerGame(th::Registry& /*registry*/) {
    // Each game folder adds its classes here as it lands.
}
