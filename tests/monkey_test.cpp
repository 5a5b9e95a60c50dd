// A short seeded monkey in every scene that exists: no crash, no sanitizer
// report, no hang, and no log line the game does not document.
#include <gtest/gtest.h>

#include "app/register.h"
#include "platform/harness/harness.h"
#include "platform/scene_loader.h"
#include "tools/monkey/monkey.h"

namespace {

// About a minute in all under the sanitizers; tools/monkey takes a count for long runs.
constexpr uint64_t kEvents = 2000;

TEST(Monkey, EveryShippedSceneHoldsUpToRandomFingers) {
    th::Registry reg;
    registerGame(reg);
    th::SceneLibrary lib(th::defaultAssetsDir());
    ASSERT_FALSE(lib.loadIndex());
    int played = 0;
    for (int scene = 0; scene < 8; ++scene) {
        if (!lib.fileFor(scene)) continue;
        th::Harness::Options o;
        o.scene = scene;
        o.strict = false;  // faults are collected as problems instead
        o.seed = 11 + uint64_t(scene);
        o.frameBudget = kEvents * 250;  // no gesture takes longer: a hang fails, not stalls
        th::Harness h(reg, o);
        auto r = monkey::run(h, 1000 + uint64_t(scene), kEvents);
        EXPECT_EQ(r.events, kEvents) << "scene " << scene;
        for (auto& p : r.problems) ADD_FAILURE() << p;
        ++played;
    }
    EXPECT_GT(played, 0);
}

TEST(Monkey, DocumentedLines) {
    using L = th::Log::Level;
    struct Case {
        L level;
        const char* text;
        bool ok;
    } cases[] = {{L::Debug, "  in tri", true},          {L::Debug, "  in Functions", true},
                 {L::Debug, "(1.5, -2.0, 0.0)", true},   {L::Debug, "in tri", false},
                 {L::Fault, "scene 'x': no object named 'y'", false}, {L::Error, "no scene at build index 9", false}};
    for (auto& c : cases) EXPECT_EQ(monkey::documentedLine(int(c.level), c.text), c.ok) << c.text;
}

}  // namespace
