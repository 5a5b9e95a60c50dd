// The in-game players: the whole game played from the main menu to the end
// and home with one switch, with two, and by taps alone, through the real
// scene files. A helper writes the script: it keeps its own copy of each
// scene's table of moves to know what a child wants now, and presses or taps
// only; the script is then replayed in a fresh game.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "app/register.h"
#include "autoplay/player.h"
#include "corner/grownups.h"
#include "platform/harness/harness.h"
#include "platform/input/input.h"
#include "players/in_game.h"
#include "players/moves.h"
#include "tools/monkey/monkey.h"
#include "scenes/s1/s1_drag.h"
#include <nlohmann/json.hpp>

namespace {

using corner::Settings;
using players::Move;

constexpr double kChainSeconds = 3000;  // game time the whole chain may take
constexpr int kWiggle = players::InGame::kWiggleFrames;

struct Players : ::testing::Test {
    th::Registry reg;
    Players() { registerGame(reg); }

    std::unique_ptr<th::Harness> launch(const Settings& s, int scene = 0, bool strict = true) {
        th::Harness::Options o;
        o.scene = -1;
        o.strict = strict;
        auto h = std::make_unique<th::Harness>(reg, o);
        std::string err;
        EXPECT_TRUE(corner::install(h->engine(), s, &err)) << err;
        h->load(scene);
        return h;
    }
    static Settings mode(int switches, bool tap) {
        Settings s;
        s.switches = switches;
        s.tapToMove = tap;
        return s;
    }
};

// Writes the script of a child who knows what to do: presses (or taps) only.
class Child {
public:
    Child(th::Harness& h, int switches) : h_(h), switches_(switches) {}

    // Plays until the menu has come back after the last scene.
    bool playHome() {
        th::Engine& e = h_.engine();
        bool sawLast = false;
        while (e.time() < kChainSeconds) {
            if (e.loadCount() != seen_) {
                seen_ = e.loadCount();
                moves_ = players::makeSceneMoves(e.sceneIndex());
                sawLast |= e.sceneIndex() == 7;
                if (sawLast && e.sceneIndex() == 0) return true;
            }
            switches_ ? pressStep() : tapStep();
        }
        return false;
    }
    std::string script() const {
        std::ostringstream o;
        for (auto& l : lines_) o << l << "\n";
        return o.str();
    }

private:
    // What the autoplayer would play now (home, not replay, at the end).
    const Move* wanted() {
        offered_.clear();
        if (moves_) moves_->offer(h_.engine(), offered_);
        for (auto& m : offered_)
            if (!(h_.engine().sceneIndex() == 7 && m.take.name() == "replay")) return &m;
        return nullptr;
    }
    void frames(int n) {
        h_.frames(n);
        if (!lines_.empty() && lines_.back().rfind("frames ", 0) == 0)
            lines_.back() = "frames " + std::to_string(std::stoi(lines_.back().substr(7)) + n);
        else
            lines_.push_back("frames " + std::to_string(n));
    }
    void key(th::Key k, const char* name) {
        h_.key(k);
        lines_.push_back(std::string("key ") + name);
        lastPress_ = h_.engine().time();
    }
    void tapAt(th::Vec2 w) {
        h_.press(w);
        h_.release();
        lines_.push_back("press " + num(w.x) + " " + num(w.y));
        lines_.push_back("release");
    }
    static std::string num(float f) {
        char b[32];
        std::snprintf(b, sizeof b, "%.9g", double(f));
        return b;
    }

    void pressStep() {
        th::Engine& e = h_.engine();
        th::Obj shown = e.input().highlight();
        // The game ignores presses within half a second of the last.
        if (!shown || e.time() - lastPress_ < 0.6) return frames(1);
        const Move* m = wanted();
        if (m && shown == m->take) {
            if (m->taken) m->taken();
            return key(th::Key::Space, "space");
        }
        if (m && switches_ == 2) return key(th::Key::Tab, "tab");
        frames(1);
    }

    void tapStep() {
        th::Engine& e = h_.engine();
        const Move* found = wanted();
        if (!found) return frames(1);
        Move m = *found;
        if (m.taken) m.taken();
        tapAt(m.grip);
        if (m.how == Move::How::Press) return frames(3);
        frames(6);  // it lifts in the finger
        tapAt(m.place());
        if (m.how == Move::How::Glide)
            return frames(int(m.path.size()) * m.frames + std::max(m.hold, 1) + 4);
        for (int i = 0; i < 6000 && e.input().held(); ++i) frames(1);  // the rub, until its step is done
        frames(4);
    }

    th::Harness& h_;
    int switches_;
    std::unique_ptr<players::SceneMoves> moves_;
    std::vector<Move> offered_;
    std::vector<std::string> lines_;
    uint64_t seen_ = UINT64_MAX;
    double lastPress_ = -1e9;
};

// Every scene loaded, in order, by a script run in a fresh game.
std::vector<int> replay(th::Harness& h, const std::string& script) {
    std::vector<int> loads;
    uint64_t seen = h.engine().loadCount();
    h.afterFrame = [&](th::Harness& hh) {
        if (hh.engine().loadCount() == seen) return;
        seen = hh.engine().loadCount();
        int s = hh.engine().sceneIndex();
        if (loads.empty() || loads.back() != s) loads.push_back(s);
    };
    std::ostringstream out;
    h.runScript(script, out);
    h.afterFrame = nullptr;
    return loads;
}

TEST_F(Players, TheWholeGameIsPlayedByPressesOrTapsAlone) {
    struct Case {
        const char* name;
        Settings settings;
        std::vector<std::string> words;  // all the script may say
    } cases[] = {
        {"one switch", mode(1, false), {"frames", "key space"}},
        {"two switches", mode(2, false), {"frames", "key tab", "key space"}},
        {"tap to move", mode(0, true), {"frames", "press", "release"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto h = launch(c.settings);
        Child child(*h, c.settings.switches);
        ASSERT_TRUE(child.playHome()) << "stuck in scene " << h->engine().sceneIndex() << " at "
                                      << h->engine().time() << " s";
        std::string script = child.script();
        std::istringstream lines(script);
        for (std::string l; std::getline(lines, l);) {
            bool known = false;
            for (auto& w : c.words) known |= l.rfind(w, 0) == 0;
            ASSERT_TRUE(known) << l;
        }
        auto again = launch(c.settings);
        EXPECT_EQ(replay(*again, script), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 0}));
        EXPECT_EQ(again->engine().sceneIndex(), 0);
    }
}

// The menu after its intro, where Play, the rate stars and the privacy
// button are on screen.
constexpr float kIntro = 12;

std::string shown(th::Harness& h) {
    th::Obj o = h.engine().input().highlight();
    return o ? o.name() : "";
}

TEST_F(Players, TwoSwitchesStepAndActAndASecondPressTooSoonOrAHeldOneCountsOnce) {
    auto h = launch(mode(2, false));
    h->wait(kIntro);
    std::string first = shown(*h);
    ASSERT_NE(first, "");
    h->key(th::Key::Tab);
    std::string second = shown(*h);
    EXPECT_NE(second, first);
    h->key(th::Key::Tab);  // within half a second: ignored
    EXPECT_EQ(shown(*h), second);
    h->wait(0.6f);
    h->key(th::Key::Tab, 2);  // held: one step
    std::string third = shown(*h);
    EXPECT_NE(third, second);
    EXPECT_NE(third, first);
    h->wait(0.6f);
    h->key(th::Key::Left);  // back one
    EXPECT_EQ(shown(*h), second);
    h->wait(3);  // two switches: nothing moves by itself
    EXPECT_EQ(shown(*h), second);
    // The dump names it; the ring is round it.
    auto j = nlohmann::json::parse(h->dump());
    EXPECT_EQ(j["highlight"], second);
    th::Obj ring = h->engine().find("players_ring"), at = h->engine().find(second);
    EXPECT_TRUE(ring.active());
    EXPECT_TRUE(players::near({ring.position().x, ring.position().y}, players::grip(at), 0.01f));
    // The exit dialog over the menu: only its own buttons are stepped through.
    h->back();
    h->wait(2);
    std::set<std::string> seen;
    for (int step = 0; step < 6; ++step) {
        seen.insert(shown(*h));
        h->key(th::Key::Tab);
        h->wait(0.6f);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"yes", "no"}));
}

TEST_F(Players, OneSwitchScansAtItsSpeedAndAPressActsOnWhatIsShown) {
    Settings s = mode(1, false);
    s.scanSeconds = 3;
    auto h = launch(s);
    h->wait(kIntro);
    std::vector<double> changes;
    std::string last = shown(*h);
    for (int i = 0; i < 60 * 10; ++i) {
        h->frames(1);
        if (shown(*h) != last) changes.push_back(h->engine().time()), last = shown(*h);
    }
    ASSERT_GE(changes.size(), 3u);
    for (size_t i = 1; i < changes.size(); ++i) EXPECT_NEAR(changes[i] - changes[i - 1], 3.0, 0.02);
    while (shown(*h) != "Play") h->frames(1);
    h->key(th::Key::Enter);
    EXPECT_TRUE(h->waitUntil([&] { return h->engine().sceneIndex() == 1; }, 10));
}

// The menu's Play and stars stand clear during the intro: the ring never goes
// round one of them before it shows, and goes round Play once it does.
TEST_F(Players, TheRingGoesOnlyRoundWhatIsShown) {
    for (int switches : {1, 2}) {
        SCOPED_TRACE(switches);
        auto h = launch(mode(switches, false));
        bool ringedPlay = false;
        for (int f = 0; f < 60 * (kIntro + 6); ++f) {
            h->frames(1);
            if (switches == 2 && f % 90 == 0) h->key(th::Key::Tab);
            th::Obj o = h->engine().input().highlight();
            if (!o || !o.hasSprite()) continue;
            ASSERT_GT(o.sprite().color.a, 0.5f) << o.name() << " ringed while clear, at " << h->engine().time() << " s";
            ringedPlay |= o.name() == "Play";
        }
        EXPECT_TRUE(ringedPlay);
        EXPECT_EQ(h->engine().sceneIndex(), 0) << "nothing was pressed";
    }
}

TEST_F(Players, ALongPressOpensTheGateAndItsKeypadIsAnsweredBySwitch) {
    auto h = launch(mode(2, false));
    h->wait(kIntro);
    for (int step = 0; step < 4 && shown(*h) != "Play"; ++step) {
        h->key(th::Key::Tab);
        h->wait(0.6f);
    }
    h->key(th::Key::Space, 2);  // Play, and held too short for the gate
    EXPECT_FALSE(h->engine().find("gate").activeSelf());
    ASSERT_TRUE(h->waitUntil([&] { return h->engine().sceneIndex() == 1; }, 10));
    h->wait(2);
    h->key(th::Key::Space, 3.1f);
    auto* g = corner::GrownUps::of(h->engine());
    ASSERT_TRUE(g->gateUp());
    EXPECT_EQ(shown(*h).rfind("gate_", 0), 0u) << shown(*h);
    // Only the gate's buttons are scanned while it is up.
    for (int step = 0; step < 12; ++step) {
        h->wait(0.6f);
        EXPECT_EQ(shown(*h).rfind("gate_", 0), 0u) << shown(*h);
        h->key(th::Key::Tab);
    }
    std::string answer = g->answer();
    for (char digit : answer) {
        for (int step = 0; step < 12 && shown(*h) != std::string("gate_key") + digit; ++step) {
            h->wait(0.6f);
            h->key(th::Key::Tab);
        }
        ASSERT_EQ(shown(*h), std::string("gate_key") + digit);
        h->wait(0.6f);
        h->key(th::Key::Space);
        h->frames(6);
    }
    // From a scene the gate leads home.
    EXPECT_TRUE(h->waitUntil([&] { return h->engine().sceneIndex() == 0; }, 2));
}

TEST_F(Players, TapToMoveLiftsTheThingPutsItBackOnAMissAndTakesALooserTapAfterTwo) {
    auto h = launch(mode(0, true), 1);
    th::Engine& e = h->engine();
    std::unique_ptr<players::SceneMoves> table = players::makeSceneMoves(1);
    std::vector<Move> offered;
    ASSERT_TRUE(h->waitUntil([&] {
        offered.clear();
        table->offer(e, offered);
        return !offered.empty();
    }, 20));
    Move m = offered[0];
    ASSERT_EQ(m.how, Move::How::Glide);
    th::Vec2 home = players::grip(m.take), off{m.reach * 1.5f, 0};  // outside its square, inside the looser one
    auto tap = [&](th::Vec2 w) {
        h->press(w);
        h->release();
        h->frames(4);
    };
    auto at = [&] { return th::Vec2{m.take.position().x, m.take.position().y}; };
    for (int miss = 0; miss < 2; ++miss) {
        tap(home);
        h->frames(12);
        EXPECT_EQ(m.take.sprite().order, 400) << "lifted";
        th::Vec2 a = at();
        h->frames(kWiggle);
        EXPECT_FALSE(players::near(a, at(), 0.005f)) << "it sways in the finger";
        tap(m.place() + off);
        h->frames(30);
        EXPECT_TRUE(players::near(at(), home, 0.02f)) << "back home after miss " << miss;
        EXPECT_NE(m.take.get<game::s1_drag>(), nullptr);
    }
    tap(home);
    h->frames(12);
    tap(m.place() + off);
    h->frames(40);
    EXPECT_FALSE(e.input().held());
    EXPECT_FALSE(m.take.sprite().color.a > 0.5f && players::near(at(), home, 0.02f)) << "placed";
}

TEST_F(Players, TheMiniGamesClockRunsAtTheCornersSpeedOnlyWithAModeOn) {
    using C = Settings::TurnClock;
    struct Case {
        bool tap;
        C clock;
        double lo, hi;  // seconds from the press on play to the next turn
    } cases[] = {{true, C::Normal, 5, 7}, {true, C::Half, 10.5, 13}, {true, C::None, 40, 1e9}, {false, C::None, 5, 7}};
    for (auto& c : cases) {
        Settings s = mode(0, c.tap);
        s.turnClock = c.clock;
        auto h = launch(s, 4);
        th::Engine& e = h->engine();
        ASSERT_TRUE(h->waitUntil([&] { return players::clickable(e, "play") && std::abs(e.find("banner").position().x + 0.2f) < 1e-3f; }, 5));
        h->tap("play");
        double from = e.time();
        uint64_t loads = e.loadCount();
        bool next = h->waitUntil([&] { return e.loadCount() != loads; }, 40);
        double took = next ? e.time() - from : 1e9;
        EXPECT_GE(took, c.lo) << int(c.clock) << " tap " << c.tap;
        EXPECT_LE(took, c.hi) << int(c.clock) << " tap " << c.tap;
    }
}

// A monkey's random fingers with each mode on: no fault, no hang, and after it
// the game still answers (nothing is left held).
TEST_F(Players, TheMonkeyFindsNothingStuckInAnyMode) {
    for (Settings s : {mode(1, false), mode(2, false), mode(0, true)}) {
        for (int scene = 0; scene < 8; ++scene) {
            SCOPED_TRACE("switches " + std::to_string(s.switches) + " scene " + std::to_string(scene));
            auto h = launch(s, scene, false);
            auto r = monkey::run(*h, 500 + uint64_t(scene), 150);
            for (auto& p : r.problems) ADD_FAILURE() << p;
            h->wait(1);
            if (s.tapToMove) {  // a thing held by a tap goes back with a tap beside it
                h->press({0, 3.1f});
                h->release();
            }
            // A rub the last press began plays on until its step is done.
            EXPECT_TRUE(h->waitUntil([&] { return !h->engine().input().held(); }, 60))
                << h->engine().input().heldObject().name();
        }
    }
}

// The autoplayer's finger is no child's: with any mode on it plays the whole
// chain as a finger, while the mode's ring or taps wait beside it.
TEST_F(Players, TheAutoplayerPlaysAsAFingerWhateverTheMode) {
    for (Settings s : {mode(1, false), mode(2, false), mode(0, true)}) {
        SCOPED_TRACE("switches " + std::to_string(s.switches) + " tap " + std::to_string(s.tapToMove));
        auto h = launch(s);
        autoplay::setClosing(autoplay::Closing::Home);
        for (int target : {1, 2, 3, 4, 5, 6, 7, 0})
            ASSERT_TRUE(autoplay::playUntil(*h, target, 400)) << "stuck in scene " << h->engine().sceneIndex();
        EXPECT_TRUE(h->engine().input().diverted()) << "the mode stayed on";
    }
    autoplay::setClosing(autoplay::Closing::Replay);
}

}  // namespace
