// The example behaviour's test, a template like the behaviour itself: it
// plays the real scene file through the harness, as a finger would, and
// reads what the child would see.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/register.h"
#include "platform/harness/harness.h"
#include "platform/scene_loader.h"
#include "support/game_test.h"

namespace {

const std::string kScene = th::defaultAssetsDir() + "/scenes/example.json";

struct Example : support::GameTest {
    Example() {
        th::Harness::Options o;
        o.scene = -1;  // not in the build table: the test names the file
        start(o);
        h->engine().scenes().setFile(99, kScene);
        h->load(99);
        h->frames(1);
    }
    std::string count() { return obj("count").label().text; }
};

TEST_F(Example, TheSceneFilePassesTheChecker) {
    int rc = std::system((std::string(TH_TINYHANDS) + " --check-scenes " + kScene + " >/dev/null").c_str());
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 0);
}

TEST_F(Example, ATapMakesTheFishHopAndItsLandingIsCounted) {
    EXPECT_EQ(count(), "0");
    th::Obj fish = obj("fish");
    float ground = fish.position().y;
    h->tap("fish");
    h->wait(0.25f);
    EXPECT_GT(fish.position().y, ground + 1.0f);
    h->tap("fish");  // in the air: starts no second hop
    ASSERT_TRUE(h->waitUntil([&] { return count() == "1"; }, 1.0f));
    EXPECT_NEAR(fish.position().y, ground, 1e-4f);
    EXPECT_TRUE(fish.soundPlaying());
    EXPECT_TRUE(obj("bubble").particlesPlaying());
    h->wait(1.0f);
    EXPECT_EQ(count(), "1");
}

TEST_F(Example, AgainSetsTheCountBackToZero) {
    for (int hop = 0; hop < 2; ++hop) {
        h->tap("fish");
        h->wait(0.7f);
    }
    EXPECT_EQ(count(), "2");
    h->tap("again");
    EXPECT_EQ(count(), "0");
}

}  // namespace
