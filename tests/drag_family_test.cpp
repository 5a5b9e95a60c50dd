// The drag family's shared mechanics, seen through the real pieces of the
// ten-piece scene (s1_drag) and the wire panel (s2_drag).
#include <gtest/gtest.h>

#include "expect_near.h"
#include "drag_scenes.h"
#include "scenes/s1/s1.h"
#include "scenes/s1/s1_drag.h"
#include "scenes/s2/s2_drag.h"
#include "shared/drag/drag.h"

namespace {

using th::Obj;
using th::Vec2;
using th::Vec3;

// Plays drags through the harness with a simulated finger, then reads back positions, opacity,
// sorting order, tweens and service calls. firstPieceReady and panelReady each reopen their scene
// in a fresh harness and wait until the piece has its drag component, so a component pointer taken
// before such a call is no longer valid. Placement removes that component, which is why a null
// from s1Drag or s2Drag after a drag means the piece was placed. The tables of cases rely on the
// reopening, since one placement changes the scene for the next.
class DragFamily : public dragtest::Scenes {
protected:
    game::s1_drag* s1Drag(const std::string& piece) { return obj(piece).get<game::s1_drag>(); }
    game::s2_drag* s2Drag() { return obj("p1").get<game::s2_drag>(); }

    // Scene 1 with "i1" arrived and draggable.
    void firstPieceReady(uint64_t seed = 1) {
        open(1, seed);
        ASSERT_TRUE(h->waitUntil([&] { return s1Drag("i1") != nullptr; }, 3));
        h->frames(1);  // its start: Pos and sort recorded
    }
    // Scene 2 with the panel in and "p1" draggable; `z` is put on p1 first.
    void panelReady(float z = 0) {
        open(2);
        h->tap("s11");
        Vec3 l = obj("p1").localPosition();
        // The z has to be in place before the component starts, because Pos is recorded then and a
        // failed drop returns the piece to it.
        obj("p1").setLocalPosition({l.x, l.y, z});
        ASSERT_TRUE(h->waitUntil([&] { return s2Drag() != nullptr; }, 3));
        h->frames(1);
    }
    size_t cursorCalls() {
        size_t n = 0;
        // The comparison adds 1 or 0. The total runs from the opening of the scene, so a caller
        // compares two readings.
        for (auto& c : e().services().calls()) n += c.service == "cursor";
        return n;
    }
};


// The open square of half-width 0.4: exactly 0.4 away on either axis is out.
TEST_F(DragFamily, PlacementSquareIsOpenAtHalfWidthPointFour) {
    struct Case {
        float dx, dy;
        bool placed;
    } cases[] = {
        {0.39f, 0, true},     {-0.39f, 0, true},    {0, 0.39f, true},     {0, -0.39f, true},
        {0.39f, -0.39f, true}, {0, 0, true},         {0.4f, 0, false},     {-0.4f, 0, false},
        {0, 0.4f, false},     {0, -0.4f, false},    {0.39f, 0.4f, false}, {-0.4f, -0.39f, false},
        {0.41f, 0, false},
    };
    // Both axes must be inside: dx 0.39 with dy 0.4 fails on y alone, while 0.39 with -0.39 is
    // placed.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dx " << c.dx << " dy " << c.dy);
        firstPieceReady();
        // The same float sums the test makes: target +- 0.4 lands on the edge.
        const float tx = 0.5f, ty = 0.5f;
        obj("i1a").setPosition({tx, ty, 0});
        obj("i1").setPosition({tx + c.dx, ty + c.dy, 0});
        // Called directly, without a press, so that the distance tested is the one in the table
        // and not the result of a pointer path.
        s1Drag("i1")->place_sprites("i1", "i1a");
        EXPECT_EQ(s1Drag("i1") == nullptr, c.placed);
        EXPECT_EQ(alpha("i1a"), c.placed ? 1.0f : 0.0f);
        // The scene's counter stands at 2 while i1 is the current piece and moves to 3 only when
        // it is placed.
        EXPECT_EQ(e().find("s1").get<game::s1>()->i, c.placed ? 3 : 2);
    }
}

// Passing over the target places the piece in that drag frame; the release
// that follows is not handled.
TEST_F(DragFamily, PlacedWhileHeldAndTheReleaseIsNotHandled) {
    firstPieceReady();
    Vec2 target = at("i1a");
    // Gripped at its own centre, the piece has no offset from the finger, so a finger on the
    // target brings the piece's centre there too.
    h->press(at("i1"));
    h->move(target, 30);  // still down
    EXPECT_EQ(s1Drag("i1"), nullptr);
    EXPECT_FALSE(obj("i1").hasCollider());
    EXPECT_EQ(alpha("i1"), 0);
    EXPECT_EQ(alpha("i1a"), 1);
    EXPECT_EQ(order("i1"), 350);
    EXPECT_EQ(tweensOn("i1a"), 0u) << "the pulse stops at placement";
    for (const char* fx : {"f111", "f222", "f333"}) {
        EXPECT_TRUE(obj(fx).particlesPlaying()) << fx;
        expectNear(obj(fx).localPosition(), obj("i1a").localPosition());
    }
    EXPECT_EQ(audio.count("pop"), 1);
    auto* c = e().find("s1").get<game::s1>();
    EXPECT_EQ(c->i, 3);
    EXPECT_EQ(c->o, obj("i2"));
    EXPECT_GT(tweensOn("i2"), 0u);

    // The piece stopped following when it was placed.
    Vec3 placedAt = obj("i1").position();
    // Read after the placement and before the release, so a cursor call made by the release would
    // show up as a difference.
    size_t cursor = cursorCalls();
    h->move({-4, 2}, 5);
    h->release();
    h->frames(2);
    expectNear(obj("i1").position(), placedAt);
    EXPECT_EQ(cursorCalls(), cursor) << "no release steps after a placement";
    EXPECT_EQ(alpha("i1a"), 1);
    EXPECT_EQ(alpha("i"), 0);
    EXPECT_EQ(order("i1"), 350);
}

// A failed drop: s1 goes to the waiting point, s2 to Pos with its z; both
// restore their sorting order and hide the (still pulsing) target.
TEST_F(DragFamily, FailedDropGoesHomeWithItsOrderAndHidesTheTarget) {
    struct Case {
        const char* name;
        int scene;
        const char* piece;
        Vec2 dropAt;
    } cases[] = {
        {"s1 far left", 1, "i1", {-4.5f, 2.5f}},
        {"s1 just outside its target", 1, "i1", {-2.9f + 0.45f, -0.8f}},
        {"s1 over another piece's target", 1, "i1", {0.05f, -0.9f}},
        {"s2 far right", 2, "p1", {4.5f, 2.5f}},
        {"s2 just below its target", 2, "p1", {0.23f, 0.78f - 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string target = std::string(c.piece) + "a";
        // Held by the shared base type, so the same checks serve both scenes' components.
        game::SceneDrag* d = nullptr;
        if (c.scene == 1) {
            firstPieceReady();
            d = s1Drag(c.piece);
        } else {
            panelReady(0.5f);
            d = s2Drag();
        }
        // An ASSERT that fails inside a helper ends only the helper, so the pointer is checked
        // again before Pos and sort are read.
        ASSERT_NE(d, nullptr);
        // Home and sort are copied before the press, which raises the order to 400 and starts
        // moving the piece.
        const Vec3 home = c.scene == 1 ? Vec3{3.92f, -2.47f, 0} : d->Pos;
        const int sort = d->sort;
        if (c.scene == 2) {
            EXPECT_NEAR(home.z, obj("dialog").position().z + 0.5f, 1e-5) << "Pos keeps z";
        }

        h->press(at(c.piece));
        h->move(c.dropAt, 12);
        EXPECT_EQ(order(c.piece), 400);
        EXPECT_FLOAT_EQ(alpha(target), 0.3f);
        EXPECT_GT(tweensOn(target), 0u);
        EXPECT_EQ(obj(c.piece).position().z, 0) << "z is 0 while held";
        if (c.scene == 1) {
            EXPECT_EQ(alpha("i"), 0);
        }

        h->release();
        expectNear(obj(c.piece).position(), home);
        EXPECT_EQ(order(c.piece), sort);
        EXPECT_EQ(alpha(target), 0);
        EXPECT_GT(tweensOn(target), 0u) << "the pulse runs on, hidden";
        EXPECT_TRUE(e().services().cursorVisible());
        if (c.scene == 1) {
            EXPECT_EQ(alpha("i"), 1);
        }
        // The behaviour survives a failed drop, so the piece can be tried again.
        EXPECT_NE(obj(c.piece).get<game::SceneDrag>(), nullptr);

        // A new press shows the target faintly again.
        h->press(at(c.piece));
        EXPECT_FLOAT_EQ(alpha(target), 0.3f);
        h->release();
    }
}

TEST_F(DragFamily, PlacedPieceIgnoresPresses) {
    struct Case {
        const char* name;
        int scene;
        const char* piece;
    } cases[] = {{"s1: behaviour and collider gone", 1, "i1"}, {"s2: behaviour gone, collider kept", 2, "p1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.scene == 1) {
            firstPieceReady();
        } else {
            panelReady();
        }
        std::string target = std::string(c.piece) + "a";
        h->dragTo(c.piece, target, 20);
        // Looking up the base type finds either scene's component, so null means neither is left.
        ASSERT_EQ(obj(c.piece).get<game::SceneDrag>(), nullptr);
        EXPECT_EQ(obj(c.piece).hasCollider(), c.scene == 2);
        Vec3 placedAt = obj(c.piece).position();
        // The s2 piece still has its collider here, so it is the missing behaviour that keeps it
        // in place.
        h->press(at(c.piece));
        h->move({-4, 2.5f}, 10);
        h->release();
        expectNear(obj(c.piece).position(), placedAt);
        EXPECT_EQ(order(c.piece), 350);
        EXPECT_EQ(alpha(c.piece), 0);
        EXPECT_EQ(alpha(target), 1);
    }
}

// The grip offset is kept: the piece moves with the finger, not to it.
TEST_F(DragFamily, HeldPieceKeepsItsGripOffset) {
    firstPieceReady();
    Vec2 grab = at("i1") + Vec2{0.3f, -0.2f};
    h->press(grab);
    // The offset is piece minus finger: a grip at (0.3, -0.2) from the centre gives (-0.3, 0.2),
    // and a finger at (1, 2) then holds the piece at (0.7, 2.2).
    Vec3 offset = s1Drag("i1")->gripOffset();
    EXPECT_NEAR(offset.x, -0.3f, 1e-3);
    EXPECT_NEAR(offset.y, 0.2f, 1e-3);
    h->move({1, 2}, 8);
    EXPECT_NEAR(at("i1").x, 0.7f, 1e-3);
    EXPECT_NEAR(at("i1").y, 2.2f, 1e-3);
    h->release();
}

TEST_F(DragFamily, EventsReachOnlySubscribers) {
    firstPieceReady();
    auto* d = s1Drag("i1");
    int downs = 0, moves = 0, ups = 0;
    int tDown = d->ActionDownEvent.subscribe([&] { ++downs; });
    d->ActionMoveEvent.subscribe([&] { ++moves; });
    d->ActionUpEvent.subscribe([&] { ++ups; });
    h->press(at("i1"));
    // Five frames of movement raise five move events. The path keeps clear of the target, as a
    // placement would remove the component d points to and leave the release unhandled.
    h->move({0, 2}, 5);
    h->release();
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(moves, 5);
    EXPECT_EQ(ups, 1);

    d->ActionDownEvent.unsubscribe(tDown);
    EXPECT_FALSE(d->ActionDownEvent.subscribed());
    h->press(at("i1"));
    h->release();
    // The second press no longer counts, while the up handler, still subscribed, reaches 2.
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 2);
}

TEST(DragEvent, HandlerMayUnsubscribeWhileRaised) {
    game::DragEvent ev;
    int a = 0, b = 0, tokenA = 0;
    // The token is captured by reference because it is assigned only when subscribe returns,
    // before the first raise.
    tokenA = ev.subscribe([&] {
        ++a;
        ev.unsubscribe(tokenA);
    });
    ev.subscribe([&] { ++b; });
    ev.raise();
    ev.raise();
    EXPECT_EQ(a, 1);
    // Reaching 2 needs b to run in the first raise as well, so a handler that removes itself must
    // not cause the next one to be skipped.
    EXPECT_EQ(b, 2);
}

// The generic Drag: no sort change, stays where released.
TEST_F(DragFamily, GenericDragStaysWhereReleased) {
    open(1);
    h->frames(1);
    Obj piece = obj("i5");
    piece.setPosition({0, 1.5f, 0.25f});
    piece.add<game::Drag>();
    h->frames(1);
    h->press({0.2f, 1.6f});
    h->move({-2, 1}, 10);
    EXPECT_EQ(order("i5"), 70);
    h->release();
    h->frames(3);
    // Gripped 0.2 right of and 0.1 above the centre, the piece ends at (-2 - 0.2, 1 - 0.1). Its z
    // of 0.25 became 0 and is not restored on release.
    expectNear(piece.position(), {-2.2f, 0.9f, 0});
    EXPECT_EQ(order("i5"), 70);
    EXPECT_TRUE(e().services().cursorVisible());
}

}  // namespace
