/*
 * Swaps the two hints on press and release, and calls the controller while the bowl is over the
 * pouring area.
 */
#include "s6_drag.h"

#include "s6.h"

namespace game {

void s6_drag::pressSteps() {
    setColor(find("i"), th::kHidden);
    setColor(find("i2"), th::kShown);
}

void s6_drag::dragTest() {
    if (!inPouringArea(object().position())) return;
    // step1() removes this drag in mid-gesture, so releaseExtras() won't run; step1() hides "i2"
    // itself for that reason.
    if (auto* c = find("s6").get<s6>()) c->step1();
}

void s6_drag::releaseExtras() {
    setColor(find("i"), th::kShown);
    setColor(find("i2"), th::kHidden);
}

}  // namespace game
