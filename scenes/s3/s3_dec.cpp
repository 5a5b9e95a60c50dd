/*
 * Ties the hint "ii" to the grip, shown while an item is held and hidden on release or placement,
 * and passes a placed item to the controller by name.
 */
#include "s3_dec.h"

#include "s3.h"

namespace game {

void s3_dec::beforeGrip() { setColor(find("ii"), th::kShown); }

void s3_dec::releaseExtras() { setColor(find("ii"), th::kHidden); }

void s3_dec::afterPop() { setColor(find("ii"), th::kHidden); }

void s3_dec::controllerStep(th::Obj first) {
    if (auto* controller = find("s3").get<s3>()) controller->move4(first.name());
}

}  // namespace game
