#include "mini_drag.h"

#include <cstdio>

#include "platform/engine.h"

namespace game {

void mini_drag::recordHome() {
    Pos = object().localPosition();
    char line[96];
    std::snprintf(line, sizeof line, "(%.2f, %.2f, %.2f)", double(Pos.x), double(Pos.y), double(Pos.z));
    engine().log().debug(line);
    sort = object().sprite().order;
}

void mini_drag::releaseSteps() {
    object().setLocalPosition(Pos);
    showCursor();
    playSound("backhome");  // a drop that missed goes back, as in the other scenes
}

}  // namespace game
