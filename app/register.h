#pragma once
#include "app/layer.h"
namespace th {
class Registry;
}
// Every behaviour class a scene file may name.
void registerGame(th::Registry& registry);
