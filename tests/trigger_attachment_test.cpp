// The trigger attachment (CollisionScript) on the real fish tank and mini
// game scenes: where it sits, which names act, what is logged. The net's
// blocks are played in the fish tank's own tests (s3_scene_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "app/register.h"
#include "platform/engine.h"
#include "platform/harness/harness.h"
#include "scenes/mini/mini.h"
#include "scenes/mini/mini_drag.h"
#include "support/menu_launch.h"
#include "shared/services/game_manager.h"

namespace {

using th::Obj;
using th::Vec2;
using th::Vec3;

class Attachment : public support::GameTest {
protected:
    // A fresh launch (its own game state) straight into the scene.
    void open(int scene, int tryy = 0) {
        th::Harness::Options o;
        o.scene = scene;
        start(o);
        GameManager::Instance().tryy = tryy;  // before the scene's first start
        h->frames(1);
    }
    GameManager& gm() { return GameManager::Instance(); }
    int logged(const std::string& line) {
        return int(std::count_if(e().log().lines().begin(), e().log().lines().end(),
                                 [&](const th::Log::Line& l) { return l.text == line; }));
    }

    // Mini game: the turn's item, carried through the lane between the rows.
    Obj chosen() {
        for (const char* n : {"f1", "f2", "f3"})
            if (obj(n).get<game::mini_drag>()) return obj(n);
        return {};
    }
    std::string freeHolder() {
        for (const char* n : game::mini::kHolders)
            if (obj(n).collider() && obj(n).childCount() == 0) return n;
        return "";
    }
    void carry(Obj item, Vec2 to) {
        Vec2 from{item.position().x, item.position().y};  // not by name: a test renames it
        h->press(from);
        h->move({from.x, -0.3f}, 10);
        h->move({to.x, -0.3f}, 20);
        h->move(to, 10);
        h->release();
    }
};

// No two blocks may act for one pair: the behaviour sits on the tank and the
// net in the fish tank, on the three pieces in the mini game, never on a fish.
TEST_F(Attachment, ItSitsOnlyWhereOneBlockCanActForAPair) {
    struct Case {
        int scene;
        std::set<std::string> carriers;
    } cases[] = {{3, {"box", "h"}}, {4, {"f1", "f2", "f3"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        open(c.scene);
        std::set<std::string> found;
        for (Obj o : e().objects())
            for (th::Behaviour* b : o.behaviours())
                if (b->className() == "CollisionScript") found.insert(o.name());
        EXPECT_EQ(found, c.carriers);
        if (c.scene == 3) {
            EXPECT_TRUE(obj("box").collider()->trigger);
            EXPECT_TRUE(obj("h").collider()->trigger);
            for (const char* f : {"f1", "f2", "f3", "f4"}) EXPECT_FALSE(obj(f).collider()->trigger) << f;
        }
    }
}

// At a turn's start the two items left in their holders touch those holders'
// new volumes: each entry is logged, and a holder with a child takes nothing.
TEST_F(Attachment, EveryEntryIsLoggedAndAFullHolderTakesNothing) {
    open(4, 1);
    h->frames(1);
    EXPECT_EQ(logged("  in tri"), 2);
    EXPECT_EQ(logged("  in Functions"), 0);
    for (const char* n : {"f1", "f2", "f3"}) {
        Obj item = obj(n);
        if (item == chosen()) continue;
        EXPECT_NE(item.parent(), obj("min")) << n;
        EXPECT_EQ(item.parent().childCount(), 1) << n;
    }
}

// Only pieces named exactly "f1", "f2" or "f3" snap into an empty holder.
TEST_F(Attachment, OnlyThePiecesF1ToF3Snap) {
    struct Case {
        const char* name;
        bool snaps;
    } cases[] = {{"f1", true}, {"f2", true}, {"f3", true}, {"f4", false}, {"F1", false}, {"f", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(4, 1);
        Obj item = chosen();
        ASSERT_TRUE(item);
        item.setName(c.name);
        std::string holder = freeHolder();
        int entries = logged("  in tri");
        carry(item, at(holder));
        EXPECT_GT(logged("  in tri"), entries);
        EXPECT_EQ(logged("  in Functions"), c.snaps ? 1 : 0);
        EXPECT_EQ(item.parent() == obj(holder), c.snaps);
        EXPECT_EQ(item.get<game::mini_drag>() == nullptr, c.snaps);
        EXPECT_EQ(gm().m, c.snaps ? 1 : 0);
    }
}

}  // namespace
