// The ten-piece scene, played from its real file.
#include <gtest/gtest.h>

#include <map>

#include "drag_scenes.h"
#include "platform/random.h"
#include "scenes/s1/s1.h"
#include "scenes/s1/s1_drag.h"
#include "shared/celebration.h"

namespace {

using th::Vec2;

class TenPieces : public dragtest::Scenes {
protected:
    game::s1* ctrl() { return e().find("s1").get<game::s1>(); }
    bool draggable(int k) { return obj("i" + std::to_string(k)).get<game::s1_drag>() != nullptr; }
    // Waits for piece k and carries it onto its target the way a finger
    // would; returns the game time of the frame in which it was placed.
    double place(int k) {
        std::string piece = "i" + std::to_string(k);
        EXPECT_TRUE(h->waitUntil([&] { return draggable(k); }, 3)) << "piece " << k;
        h->frames(1);
        double placedAt = carry(piece, piece + "a", [&] { return !draggable(k); });
        EXPECT_GE(placedAt, 0) << "piece " << k << " was not placed";
        return placedAt;
    }
    int cheers() { return audio.count("cheer1") + audio.count("cheer2") + audio.count("cheer3"); }
};

TEST_F(TenPieces, StartHidesTargetsAndHintAndBringsTheFirstPiece) {
    open(1);
    h->frames(1);
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(alpha("i" + std::to_string(k) + "a"), 0) << k;
    EXPECT_EQ(ctrl()->objects.size(), 10u);
    EXPECT_EQ(alpha("i"), 0);
    EXPECT_GT(tweensOn("tick"), 0u);
    for (const char* fish : {"f2", "f3", "f4"}) EXPECT_GT(tweensOn(fish), 0u) << fish;
    h->wait(1.6f);
    EXPECT_NEAR(at("i1").x, 3.92f, 1e-4);
    EXPECT_NEAR(at("i1").y, -2.47f, 1e-4);
    EXPECT_EQ(alpha("i"), 1);
    EXPECT_TRUE(draggable(1));
}

// A piece on its way in cannot be picked up: 1.5 s for the first, 1 s later.
TEST_F(TenPieces, PiecesAreNotDraggableWhileTheyComeIn) {
    struct Case {
        int piece;
        float entry;
    } cases[] = {{1, 1.5f}, {2, 1.0f}, {3, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.piece);
        open(1);
        double began = 0;
        for (int k = 1; k < c.piece; ++k) began = place(k);
        std::string piece = "i" + std::to_string(c.piece);
        h->wait(c.entry - 0.2f);
        EXPECT_FALSE(draggable(c.piece));
        // A finger on it now does not take it along.
        Vec2 was = at(piece);
        h->press(was);
        h->move({0, 2.5f}, 6);
        h->release();
        EXPECT_NEAR(at(piece).y, -2.47f, 1e-3) << "it kept coming in";
        EXPECT_GE(at(piece).x, 3.92f - 1e-3f);
        EXPECT_TRUE(h->waitUntil([&] { return draggable(c.piece); }, 1));
        EXPECT_NEAR(e().time() - began, c.entry, 0.03);
    }
}

// A piece let go of away from its place goes back with a soft sound; a piece
// that is placed makes none.
TEST_F(TenPieces, AMissedDropGoesBackWithASound) {
    open(1);
    ASSERT_TRUE(h->waitUntil([&] { return draggable(1); }, 3));
    Vec2 home = at("i1");
    h->press(home);
    h->move({0, 1.5f}, 8);
    h->release();
    EXPECT_NEAR(at("i1").x, home.x, 1e-3);
    EXPECT_EQ(audio.count("home"), 1);
    place(1);
    EXPECT_EQ(audio.count("home"), 1) << "no back-home sound for a placement";
}

TEST_F(TenPieces, PiecesComeInOrderAndTheTenthEndsTheScene) {
    open(1);
    for (int k = 1; k <= 10; ++k) {
        place(k);
        if (k < 10) {
            // Only the next piece is on its way; the rest still wait outside.
            std::string next = "i" + std::to_string(k + 1);
            EXPECT_EQ(ctrl()->o, obj(next));
            for (int j = k + 2; j <= 10; ++j) EXPECT_NEAR(at("i" + std::to_string(j)).x, 8.6f, 1e-4) << j;
            EXPECT_EQ(cheers(), 0);
        }
        EXPECT_EQ(alpha("i" + std::to_string(k) + "a"), 1);
    }
    EXPECT_EQ(ctrl()->i, 11);
    EXPECT_EQ(cheers(), 1);
    for (const char* fx : {"f1111", "f2222", "f3333"}) EXPECT_TRUE(obj(fx).particlesPlaying()) << fx;
    EXPECT_EQ(alpha("i"), 0);
    h->wait(1.05f);
    EXPECT_NEAR(at("next").x, game::kNextStop.x, 1e-3);
    EXPECT_NEAR(at("next").y, game::kNextStop.y, 1e-3);
    float s0 = obj("next").scale().x;
    h->wait(0.3f);
    EXPECT_NE(obj("next").scale().x, s0) << "next pulses";
    EXPECT_EQ(cheers(), 1);
    h->tap("next");
    h->frames(1);
    EXPECT_EQ(e().sceneIndex(), 2);
}

// The end sound comes from the seeded random source: r = 3 -> end3,
// r = 2 -> end2, r = 0 or 1 -> end1.
TEST_F(TenPieces, EndSoundIsDrawnFromTheSeededRandomSource) {
    std::map<int, uint64_t> seedFor;  // first seed whose first draw is r
    for (uint64_t s = 1; seedFor.size() < 4 && s < 500; ++s) seedFor.emplace(th::Random(s).range(0, 3), s);
    ASSERT_EQ(seedFor.size(), 4u);
    const char* expected[] = {"cheer1", "cheer1", "cheer2", "cheer3"};
    for (auto [r, seed] : seedFor) {
        SCOPED_TRACE(testing::Message() << "r " << r << " seed " << seed);
        open(1);
        for (int k = 1; k <= 9; ++k) place(k);
        ASSERT_TRUE(h->waitUntil([&] { return draggable(10); }, 3));
        e().random().reseed(seed);
        place(10);
        EXPECT_EQ(audio.count(expected[r]), 1);
        EXPECT_EQ(cheers(), 1);
    }
}

TEST_F(TenPieces, Go1SendsNextAway) {
    open(1);
    h->frames(1);
    ctrl()->go1();
    h->wait(1.05f);
    EXPECT_NEAR(at("next").x, 9.4f, 1e-3);
    EXPECT_NEAR(at("next").y, -2.47f, 1e-3);
}

// Everything a child drags is clearly larger than the placement square.
TEST_F(TenPieces, PiecesAreLargerThanThePlacementSquare) {
    open(1);
    for (int k = 1; k <= 10; ++k) {
        auto* c = obj("i" + std::to_string(k)).collider();
        ASSERT_NE(c, nullptr);
        EXPECT_GT(c->size.x, 0.9f) << k;
        EXPECT_GT(c->size.y, 0.9f) << k;
    }
}

}  // namespace
