#include "collision_script.h"

#include "platform/engine.h"
#include "platform/tween/tweens.h"
#include "scenes/mini/mini_drag.h"
#include "scenes/s3/s3.h"
#include "scenes/s3/s3_drag.h"
#include "shared/services/game_manager.h"

namespace game {

namespace {
bool isOneOf(const std::string& n, std::initializer_list<const char*> names) {
    for (const char* x : names)
        if (n == x) return true;
    return false;
}
}  // namespace

void CollisionScript::onTriggerEnter(th::Obj other) {
    engine().log().debug("  in tri");
    // Every block tests its own names; they need different names for self,
    // so at most one acts. Each looks at the names afresh, after the one before.
    pieceIntoHolder(other);
    netIntoTank(other);
    fishIntoNet(other);
}

void CollisionScript::pieceIntoHolder(th::Obj other) {
    th::Obj self = object();
    if (!isOneOf(self.name(), {"f1", "f2", "f3"}) || other.childCount() != 0) return;
    engine().log().debug("  in Functions");
    self.setParent(other);
    self.setLocalPosition({0, 0, 0});
    self.remove<mini_drag>();
    GameManager::Instance().m = 1;
}

void CollisionScript::netIntoTank(th::Obj other) {
    if (object().name() != "box" || other.name() != "h") return;
    GameManager::Instance().selected = 1;
    other.setLocalPosition({1.05f, 0.144f, 0});
}

void CollisionScript::fishIntoNet(th::Obj other) {
    auto& gm = GameManager::Instance();
    if (object().name() != "h" || gm.selected != 1 || !isOneOf(other.name(), {"f1", "f2", "f3", "f4"})) return;
    other.setParent(find("h"));
    th::stopTweens(other);
    other.setLocalPosition({-0.06f, -0.61f, 0});
    // Every drag the hand has: two fish poured at once leave it two.
    th::Obj hand = find("hand");
    while (auto* d = hand.get<s3_drag>()) hand.removeBehaviour(d);
    gm.selected = 0;
    gm.s = other.name();
    if (auto* controller = find("s3").get<s3>()) controller->move3(other);
}

}  // namespace game
