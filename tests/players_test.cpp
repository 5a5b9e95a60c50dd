// The in-game players: the whole game played from the main menu to the end
// and home with one switch, with two, and by taps alone, through the real
// scene files. A helper writes the script: it keeps its own copy of each
// scene's table of moves to know what a child wants now, and presses or taps
// only; the script is then replayed in a fresh game.
#include <gtest/gtest.h>

#include <sstream>

#include "app/register.h"
#include "corner/grownups.h"
#include "platform/harness/harness.h"
#include "platform/input/input.h"
#include "players/moves.h"
#include "tools/monkey/monkey.h"

namespace {

using corner::Settings;
using players::Move;

constexpr double kChainSeconds = 3000;  // game time the whole chain may take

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

}  // namespace
