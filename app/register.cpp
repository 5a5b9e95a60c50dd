/*
 * Passes one registry through the folders' register functions, then adds the platform's
 * ScreenCorner itself, so a single call prepares it for an engine or a scene check.
 */
#include "register.h"
#include "shared/register_folders.h"

#include "platform/behaviour.h"
#include "platform/input/screen_corner.h"

void registerGame(th::Registry& registry) {
    registerShared(registry);
    registerMenu(registry);
    registerS1(registry);
    registerS2(registry);
    registerS3(registry);
    registerS4(registry);
    registerS5(registry);
    registerS6(registry);
    registerMini(registry);
    registerEffects(registry);
    registerExample(registry);
    registerCorner(registry);
    registry.add<th::ScreenCorner>("ScreenCorner");  // the engine's own
}
