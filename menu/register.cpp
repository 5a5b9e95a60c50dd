/*
 * Registers the menu's three behaviours under their class names, without the namespace.
 */
#include "menu/exit_dialog.h"
#include "menu/mainmenu.h"
#include "platform/behaviour.h"

void registerMenu(th::Registry& registry) {
    registry.add<mainmenu>("mainmenu");
    registry.add<game::KioskDialog>("KioskDialog");
    registry.add<game::Scrim>("Scrim");
}
