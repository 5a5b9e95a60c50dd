#pragma once
// app/ composes the game from its folders; the folders do not know this list.
#include "app/layer.h"
namespace th {
class Registry;
}
// One per game folder, each defined in that folder's register.cpp;
// app/register.cpp calls them all. A new folder is a line here and there.
void registerShared(th::Registry&);
void registerMenu(th::Registry&);
void registerS1(th::Registry&);
void registerS2(th::Registry&);
void registerS3(th::Registry&);
void registerS4(th::Registry&);
void registerS5(th::Registry&);
void registerS6(th::Registry&);
void registerMini(th::Registry&);
void registerEffects(th::Registry&);
void registerExample(th::Registry&);  // scenes/example/: the template behaviour
void registerCorner(th::Registry&);
void registerPlayers(th::Registry&);
