/*
 * Registers the main menu's controller under its class name, mainmenu.
 */
#include "menu/mainmenu.h"
#include "platform/behaviour.h"
#include "shared/register_folders.h"

void registerMenu(th::Registry& registry) { registry.add<mainmenu>("mainmenu"); }
