// A change of scene fades: the new scene is there at once under its backdrop
// colour, which clears in about a third of a second (a little longer in calm motion),
// played from the real scene files. The mini game's turns, which load their
// own scene again, do not fade, and what a child can touch is the new scene's
// from its first frame.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "autoplay/player.h"
#include "corner/grownups.h"
#include "corner/settings.h"
#include "platform/input/input.h"
#include "shared/build_index.h"
#include "support/game_test.h"

namespace {

constexpr double kFrame = 1.0 / 60;

class SceneFade : public support::GameTest {
protected:
    ~SceneFade() override { autoplay::setClosing(autoplay::Closing::Replay); }
};

TEST_F(SceneFade, EveryChangeInTheChainFadesOnceAndClears) {
    th::Harness::Options o;
    o.scene = game::scene::kMenu;
    start(o);
    h->frames(1);
    EXPECT_EQ(e().fade(), 0.0f) << "the first scene comes without a fade";

    int index = e().sceneIndex();
    uint64_t loads = e().loadCount();
    float last = 0;
    double changedAt = -1;
    std::vector<double> changes;
    int reloads = 0;
    std::vector<std::string> faults;
    h->afterFrame = [&](th::Harness& hh) {
        th::Engine& en = hh.engine();
        float f = en.fade();
        std::ostringstream at;
        at << "scene " << en.sceneIndex() << " at " << en.time() << " s: fade " << f;
        if (en.sceneIndex() != index) {
            changes.push_back(changedAt = en.time());
            if (f != 1) faults.push_back(at.str() + ", a change starts covered");
        } else {
            if (en.loadCount() != loads) ++reloads;
            if (f > last) faults.push_back(at.str() + ", risen without a change");
            if (changedAt >= 0 && en.time() - changedAt > th::Engine::kFadeSeconds + kFrame / 2 && f != 0)
                faults.push_back(at.str() + ", not clear after its time");
        }
        index = en.sceneIndex();
        loads = en.loadCount();
        last = f;
    };
    autoplay::setClosing(autoplay::Closing::Home);
    for (int target = game::scene::kTenPieces; target <= game::scene::kFeeding; ++target)
        ASSERT_TRUE(autoplay::playUntil(*h, target, 900)) << target;
    ASSERT_TRUE(autoplay::playUntil(*h, game::scene::kMenu, 900));
    h->wait(1);
    h->afterFrame = nullptr;

    for (size_t i = 0; i < faults.size() && i < 5; ++i) ADD_FAILURE() << faults[i];
    EXPECT_EQ(changes.size(), 8u) << "menu to feeding, and home";
    EXPECT_GT(reloads, 5) << "the mini game's turns were played";
    EXPECT_EQ(e().fade(), 0.0f);
    // A fade is one soft change of light: never more than three in a second.
    for (size_t i = 3; i < changes.size(); ++i) EXPECT_GT(changes[i] - changes[i - 3], 1.0) << "change " << i;
}

// Calm motion fades the same way, a little longer. Either way the way home
// takes a press while the new scene is still under the fade.
TEST_F(SceneFade, CalmFadesALittleLongerAndTouchesReachTheNewScene) {
    struct Case {
        bool calm;
        float seconds;
    } cases[] = {{false, th::Engine::kFadeSeconds}, {true, corner::kCalmFadeSeconds}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calm ? "calm" : "full motion");
        corner::Settings s;
        s.calm = c.calm;
        startWithCorner(s, nullptr);
        h->wait(12);  // the menu's intro, until Play has come
        h->tap("Play");
        ASSERT_TRUE(h->waitUntil([&] { return e().sceneIndex() == game::scene::kTenPieces; }, 10));
        double from = e().time();
        EXPECT_EQ(e().fade(), 1.0f);

        h->frames(1);  // the corner shows the way home in the scene's first update
        h->press(at("wayhome"));
        EXPECT_GT(e().fade(), 0.5f);
        EXPECT_EQ(e().input().heldObject(), obj("wayhome"));
        h->release();

        ASSERT_TRUE(h->waitUntil([&] { return e().fade() == 0; }, 2));
        EXPECT_NEAR(e().time() - from, c.seconds, 1.5 * kFrame);
    }
}

}  // namespace
