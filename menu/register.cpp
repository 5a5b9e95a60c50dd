#include "menu/mainmenu.h"
#include "platform/behaviour.h"

void registerMenu(th::Registry& registry) { registry.add<mainmenu>("mainmenu"); }
