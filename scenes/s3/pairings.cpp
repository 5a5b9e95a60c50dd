/*
 * Works the net as a latch: a dip sets GameManager.selected to 1, and a catch needs that 1 and
 * puts it back to 0.
 */
#include "pairings.h"

#include "platform/engine.h"
#include "platform/tween/tweens.h"
#include "s3.h"
#include "s3_drag.h"
#include "shared/services/game_manager.h"

namespace game {

void netIntoTank(CollisionScript& self, th::Obj other) {
    if (self.object().name() != "box" || other.name() != "h") return;
    GameManager::Instance().selected = 1;
    other.setLocalPosition({1.05f, 0.144f, 0});
}

void fishIntoNet(CollisionScript& self, th::Obj other) {
    auto& gm = GameManager::Instance();
    const std::string& fish = other.name();
    bool isFish = fish == "f1" || fish == "f2" || fish == "f3" || fish == "f4";
    if (self.object().name() != "h" || gm.selected != 1 || !isFish) return;
    other.setParent(self.find("h"));
    // The swim tween loops without end and would pull the fish away again, so it stops before the
    // fish is placed.
    th::stopTweens(other);
    other.setLocalPosition({-0.06f, -0.61f, 0});
    // Every drag the hand has: two fish poured at once leave it two.
    th::Obj hand = self.find("hand");
    while (auto* d = hand.get<s3_drag>()) hand.removeBehaviour(d);
    gm.selected = 0;
    gm.s = other.name();
    // Comes last: move3 counts the net's children, and bin3 looks the fish up by gm.s.
    if (auto* controller = self.find("s3").get<s3>()) controller->move3(other);
}

}  // namespace game
