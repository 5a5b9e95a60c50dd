// The mini game, played from its real file through the harness: the panels,
// a turn's count, saves and losses, the series of ten, and the reloads.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/register.h"
#include "autoplay/player.h"
#include "support/menu_launch.h"
#include "platform/engine.h"
#include "platform/harness/harness.h"
#include "platform/tween/tweens.h"
#include "scenes/mini/mini.h"
#include "scenes/mini/mini_drag.h"
#include "shared/services/game_manager.h"

namespace {

using th::Obj;
using th::Vec2;
using th::Vec3;

constexpr float kFrame = 1.0f / 60.0f;

// The game state a launch brings to the mini game.
struct Start {
    int tryy = 0, save = 0, kill = 0;
};

class MiniGame : public support::GameTest {
protected:
    menutest::FakeAudio audio;
    ~MiniGame() override { h.reset(); }  // before the sound it uses

    // A fresh launch (its own game state), the game state as given, then the
    // mini game's first frame (its start has run).
    void open(Start s = {}, uint64_t seed = 1) {
        th::Harness::Options o;
        o.scene = 4;
        o.seed = seed;
        start(o);
        audio.hear(h->engine());
        auto& gm = GameManager::Instance();
        gm.tryy = s.tryy;
        gm.save = s.save;
        gm.kill = s.kill;
        h->frames(1);
    }

    GameManager& gm() { return GameManager::Instance(); }
    game::mini& ctrl() { return *e().find("mini").get<game::mini>(); }
    std::string text(const char* label) { return obj(label).label().text; }
    // The item of this turn: the one that can be dragged.
    Obj chosen() {
        for (const char* n : {"f1", "f2", "f3"})
            if (obj(n).get<game::mini_drag>()) return obj(n);
        return {};
    }
    std::string freeHolder() {
        for (const char* n : game::mini::kHolders) {
            Obj b = obj(n);
            if (b.collider() && b.collider()->trigger && b.childCount() == 0) return n;
        }
        return "";
    }
    // The holder that gave the item for this turn: the only one without a volume.
    std::string ownHolder() {
        for (const char* n : game::mini::kHolders)
            if (!obj(n).collider()) return n;
        return "";
    }
    // Carries the turn's item to `to` with the finger and lets go. It goes
    // down or up into the lane between the two rows, along it, then up or
    // down to `to`, so it passes over no holder on the way.
    static constexpr float kLane = -0.3f;
    void dragChosenTo(Vec2 to) {
        Obj item = chosen();
        ASSERT_TRUE(item);
        Vec2 from = at(item.name());
        h->press(from);
        h->move({from.x, kLane}, 10);
        h->move({to.x, kLane}, 20);
        h->move(to, 10);
        h->release();
    }
    int logged(const std::string& line) {
        int n = 0;
        for (auto& l : e().log().lines()) n += l.text == line;
        return n;
    }
    // Steps until the scene has been loaded again; false after `seconds`.
    bool untilReload(float seconds) {
        uint64_t loads = e().loadCount();
        double until = e().time() + seconds;
        while (e().loadCount() == loads) {
            if (e().time() > until) return false;
            h->frames(1);
        }
        h->frames(1);  // the new scene's start
        return true;
    }
    nlohmann::json counts() { return nlohmann::json::parse(h->dump())["counts"]; }
};

TEST_F(MiniGame, TheFirstEntryShowsTheOpeningPanelAndLaterEntriesSkipIt) {
    open();
    EXPECT_EQ(gm().tryy, 1);
    EXPECT_EQ(gm().m, 0);
    EXPECT_EQ(e().routineCount(), 0u);
    EXPECT_FALSE(chosen());
    h->wait(1.0f);
    EXPECT_NEAR(at("banner").x, -0.2f, 1e-4);
    h->tap("play");
    EXPECT_EQ(e().routineCount(), 1u);
    EXPECT_TRUE(chosen());
    EXPECT_EQ(text("count"), "10");
    h->tap("play");  // once-only: no second turn
    EXPECT_EQ(e().routineCount(), 1u);
    h->wait(1.0f);
    EXPECT_NEAR(at("banner").x, 10.8f, 1e-4);
    ASSERT_TRUE(untilReload(6));
    // The next turn starts at once; the panel stays away.
    EXPECT_EQ(e().routineCount(), 1u);
    EXPECT_TRUE(chosen());
    EXPECT_EQ(e().tweens().count(obj("banner")), 0u);
    EXPECT_EQ(gm().kill, 1);
    EXPECT_EQ(text("k"), "1");
}

// One turn: 10 from the start, 9 after 0.2 s, one less every 0.6 s, 1 and the
// flare at 5.0 s, 0 and the reload at 5.9 s.
TEST_F(MiniGame, ATurnCountsDownWithTheFlareAtOneAndReloadsAtZero) {
    open({.tryy = 1});
    double t0 = e().time();  // the frame in which the turn began
    struct Mark {
        float at;
        const char* count;
        bool flare;
    } marks[] = {
        {0.2f - 2 * kFrame, "10", false}, {0.2f + 2 * kFrame, "9", false}, {0.8f + 2 * kFrame, "8", false},
        {4.4f + 2 * kFrame, "2", false},  {5.0f - 2 * kFrame, "2", false}, {5.0f + 2 * kFrame, "1", true},
        {5.9f - 2 * kFrame, "1", true},
    };
    for (const Mark& m : marks) {
        SCOPED_TRACE(m.at);
        h->wait(float(t0 + m.at - e().time()));
        EXPECT_EQ(text("count"), m.count);
        EXPECT_EQ(obj("Flare").particlesPlaying(), m.flare);
        EXPECT_EQ(e().loadCount(), 1u);
    }
    Vec3 flare = obj("Flare").localPosition(), bomb = obj("bomb").localPosition();
    EXPECT_NEAR(flare.x, bomb.x, 1e-5);
    EXPECT_NEAR(flare.y, bomb.y, 1e-5);
    h->wait(float(t0 + 5.9f + 2 * kFrame - e().time()));
    EXPECT_EQ(e().loadCount(), 2u);
    EXPECT_EQ(e().sceneIndex(), 4);
    EXPECT_FALSE(obj("Flare").particlesPlaying());
}

// Where the child takes the item decides the turn, which always runs to 0.
TEST_F(MiniGame, OnlyAnEmptyHolderWithAVolumeSavesTheItem) {
    enum class To { FreeHolder, OwnHolder, FullHolder, Nowhere, NoDrag };
    struct Case {
        const char* what;
        To to;
        bool saved;
    } cases[] = {
        {"into a free holder", To::FreeHolder, true},
        {"back into its own holder", To::OwnHolder, false},
        {"onto a holder with another item", To::FullHolder, false},
        {"let go between the holders", To::Nowhere, false},
        {"not touched", To::NoDrag, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open({.tryy = 1, .save = 3, .kill = 2});
        EXPECT_EQ(text("s"), "3");
        EXPECT_EQ(text("k"), "2");
        double began = e().time();
        Obj item = chosen();
        ASSERT_TRUE(item);
        Vec3 home = item.localPosition();
        std::string full;
        for (const char* n : {"f1", "f2", "f3"})
            if (obj(n) != item) full = obj(n).parent().name();
        std::string target = c.to == To::FreeHolder ? freeHolder() : c.to == To::OwnHolder ? ownHolder() : full;
        if (c.to == To::Nowhere) dragChosenTo({-2.0f, kLane});
        else if (c.to != To::NoDrag) dragChosenTo(at(target));
        if (c.saved) {
            EXPECT_EQ(item.parent(), obj(target));
            EXPECT_EQ(item.localPosition(), (Vec3{0, 0, 0}));
            EXPECT_EQ(item.get<game::mini_drag>(), nullptr);
            EXPECT_EQ(gm().m, 1);
            EXPECT_EQ(logged("  in Functions"), 1);
        } else {
            EXPECT_EQ(item.parent(), obj("min"));
            EXPECT_EQ(item.localPosition(), home);
            EXPECT_EQ(gm().m, 0);
            EXPECT_EQ(logged("  in Functions"), 0);
        }
        if (c.to != To::NoDrag) {
            EXPECT_EQ(item.sprite().order, 400);  // kept after the release
        }
        ASSERT_TRUE(untilReload(6));
        EXPECT_NEAR(e().time() - began, 5.9, 3 * kFrame);  // a save does not shorten the turn
        EXPECT_EQ(gm().save, c.saved ? 4 : 3);
        EXPECT_EQ(gm().kill, c.saved ? 2 : 3);
        EXPECT_EQ(gm().m, 0);
        EXPECT_EQ(text(c.saved ? "s" : "k"), c.saved ? "4" : "3");
    }
}

// An item let go goes back under "min" and can be taken again in the same turn.
TEST_F(MiniGame, AnItemLetGoCanBeTakenAgain) {
    open({.tryy = 1});
    Obj item = chosen();
    dragChosenTo({-2.0f, kLane});
    EXPECT_EQ(item.parent(), obj("min"));
    dragChosenTo(at(freeHolder()));
    EXPECT_EQ(item.get<game::mini_drag>(), nullptr);
    EXPECT_EQ(gm().m, 1);
}

// The tenth save is counted at its turn's 0; the reload shows the closing
// panel, whose buttons play again from zero or go on.
TEST_F(MiniGame, TheTenthSaveEndsTheSeriesWithTheClosingPanel) {
    struct Case {
        const char* button;
        int scene;  // after the press
    } cases[] = {{"again", 4}, {"next", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        open({.tryy = 1, .save = 9, .kill = 4});
        dragChosenTo(at(freeHolder()));
        ASSERT_TRUE(untilReload(6));
        EXPECT_EQ(gm().save, 10);
        EXPECT_EQ(e().routineCount(), 0u);
        EXPECT_FALSE(chosen());
        EXPECT_EQ(gm().m, 0);
        h->wait(1.0f);
        EXPECT_NEAR(at("banner2").x, -0.2f, 1e-4);
        EXPECT_NEAR(at("banner").x, 10.8f, 1e-4);  // the opening panel stays away
        EXPECT_EQ(obj("s").label().text, "10") << "the counters behind it read the series";
        EXPECT_EQ(obj("k").label().text, "4");
        h->tap(c.button);
        h->frames(1);
        EXPECT_EQ(e().sceneIndex(), c.scene);
        if (c.scene != 4) continue;
        EXPECT_EQ(gm().save, 0);
        EXPECT_EQ(gm().kill, 0);
        EXPECT_EQ(text("s"), "0");
        EXPECT_EQ(text("k"), "0");
        EXPECT_EQ(text("count"), "10");
        EXPECT_EQ(e().routineCount(), 1u);
        EXPECT_TRUE(chosen());
        h->tap("again");  // once-only
        EXPECT_EQ(e().routineCount(), 1u);
        h->wait(1.0f);
        EXPECT_NEAR(at("banner2").x, 10.8f, 1e-4);
    }
}

// Each turn begins from the scene file again: nothing of the turn before is
// left pending, and the counts are the same every turn.
TEST_F(MiniGame, ReloadsLeaveNoRoutineTweenOrVolumeOfTheOldTurn) {
    open({.tryy = 1});
    nlohmann::json first = counts();
    EXPECT_EQ(first["routines"], 1);
    EXPECT_EQ(first["tweens"], 5);  // the panels' effects: three buttons, the arrow, the trophy's burst
    EXPECT_EQ(first["colliders"], 11);  // three items, five holders' volumes, three panel buttons
    for (int turn = 2; turn <= 4; ++turn) {
        SCOPED_TRACE(turn);
        if (turn == 3) dragChosenTo(at(freeHolder()));
        ASSERT_TRUE(untilReload(6));
        EXPECT_EQ(counts(), first);
        EXPECT_EQ(ownHolder() != "", true);
    }
}

// The draw: a quarter each for 2 and 3, half for 1 (a draw of 0 counts as 1);
// the bomb stands one unit right of the chosen item's holder.
TEST_F(MiniGame, TheChosenItemFollowsTheDrawAndTheBombStandsBesideIt) {
    int picks[4] = {};
    for (uint64_t seed = 1; seed <= 48; ++seed) {
        SCOPED_TRACE(seed);
        open({.tryy = 1}, seed);
        h->frames(1);  // the item's drag has started
        int r = ctrl().rand;
        ASSERT_GE(r, 1);
        ASSERT_LE(r, 3);
        ++picks[r];
        Obj item = chosen();
        EXPECT_EQ(item.name(), "f" + std::to_string(r));
        EXPECT_EQ(item.parent(), obj("min"));
        Vec3 holder = obj(ownHolder()).localPosition(), bomb = obj("bomb").localPosition();
        EXPECT_NEAR(bomb.x, holder.x + 1, 1e-5);
        EXPECT_NEAR(bomb.y, holder.y, 1e-5);
        // Its recorded home under "min" is written to the log.
        char line[64];
        Vec3 home = item.localPosition();
        std::snprintf(line, sizeof line, "(%.2f, %.2f, %.2f)", double(home.x), double(home.y), double(home.z));
        EXPECT_EQ(logged(line), 1);
    }
    EXPECT_GE(picks[1], 16);
    EXPECT_LE(picks[1], 32);
    EXPECT_GE(picks[2], 5);
    EXPECT_GE(picks[3], 5);
}

// rBox leaves every holder with the collider it had.
TEST_F(MiniGame, RBoxKeepsTheHoldersColliders) {
    open({.tryy = 1});
    std::string own = ownHolder();
    e().callMethod(obj("mini"), "rBox");
    for (const char* n : game::mini::kHolders) {
        SCOPED_TRACE(n);
        if (n == own) {
            EXPECT_FALSE(obj(n).hasCollider());
        } else {
            ASSERT_TRUE(obj(n).hasCollider());
            EXPECT_TRUE(obj(n).collider()->trigger);
        }
    }
}

// What a child hears in one turn and at its end: a chime for the save, the
// back-home sound for a drop that missed, soft ticks at 3 and 2 only while the
// toy still waits, the flare's fizz every turn, and the cheer with the card.
TEST_F(MiniGame, EachEventOfATurnPlaysItsSound) {
    enum class Do { Save, Miss, Nothing };
    struct Case {
        const char* what;
        int savedBefore;
        Do act;
        std::map<std::string, int> heard;
    } cases[] = {
        {"a save", 0, Do::Save, {{"save", 1}, {"home", 0}, {"tick", 0}, {"fizz", 1}, {"cheer3", 0}}},
        {"a missed drop", 0, Do::Miss, {{"save", 0}, {"home", 1}, {"tick", 2}, {"fizz", 1}, {"cheer3", 0}}},
        {"an untouched turn", 0, Do::Nothing, {{"save", 0}, {"home", 0}, {"tick", 2}, {"fizz", 1}, {"cheer3", 0}}},
        {"the tenth save", 9, Do::Save, {{"save", 1}, {"home", 0}, {"tick", 0}, {"fizz", 1}, {"cheer3", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open({.tryy = 1, .save = c.savedBefore});
        double began = e().time();
        if (c.act == Do::Save) dragChosenTo(at(freeHolder()));
        if (c.act == Do::Miss) dragChosenTo({-2.0f, kLane});
        ASSERT_TRUE(untilReload(6));
        for (auto& [clip, n] : c.heard) EXPECT_EQ(audio.count(clip), n) << clip;
        // The ticks come with the counts 3 and 2, the fizz with the flare at 1.
        std::vector<double> ticks;
        for (auto& p : audio.plays) {
            if (p.clip == "tick") ticks.push_back(p.at - began);
            if (p.clip == "fizz") {
                EXPECT_NEAR(p.at - began, 5.0, 2 * kFrame);
            }
        }
        if (ticks.size() == 2) {
            EXPECT_NEAR(ticks[0], 3.8, 2 * kFrame);
            EXPECT_NEAR(ticks[1], 4.4, 2 * kFrame);
        }
    }
}

TEST_F(MiniGame, AutoplaySavesTenTimesAndGoesOn) {
    open();
    ASSERT_TRUE(autoplay::playUntil(*h, 5, 120));
    EXPECT_EQ(gm().save, 10);
    EXPECT_EQ(gm().kill, 0);
}

}  // namespace
