/*
 * Replaces the shared placement: the dragged wire hides, its target shows in its stead, the sparks
 * hide, and move2 sends the panel away.
 */
#include "s2_drag.h"

#include "s2.h"

namespace game {

void s2_drag::placement(th::Obj first, th::Obj second) {
    takeOffPointer(first, false);  // the collider stays
    setColor(first, th::kHidden);
    setColor(second, th::kShown);
    lowerOrder();
    for (const char* spark : {"spp", "sp22", "sp33", "sp44"}) setColor(find(spark), th::kHidden);
    setColor(first, th::kHidden);
    if (auto* c = find("s2").get<s2>()) c->move2();
}

}  // namespace game
