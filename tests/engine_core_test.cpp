// Objects, behaviours, the frame order, routines and scene loading.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "expect_near.h"
#include "platform/harness/harness.h"
#include "platform/input/input.h"
#include "platform/per_launch.h"
#include "platform/scene_loader.h"
#include "support/probe.h"

using probe::events;
using th::Obj;
using th::Vec3;

namespace {

// These tests play small fixture scenes through a th::Harness and compare what the engine did with
// what it should have done. The probe behaviours write lines such as "kid:awake" into one
// process-wide list, events(), and loading a scene already writes to it, so the constructor
// empties it and tests empty it again before each step they want to look at alone. Expected lists
// are mostly compared whole, so an extra event or a swapped pair fails as surely as a missing one.
// The last test leaves the harness out and works on bare engines, to follow one per-launch value
// from engine to engine.
struct Core : ::testing::Test {
    th::Registry reg;
    Core() {
        probe::registerAll(reg);
        events().clear();
    }
    // Leaves strict and sceneCache at their defaults. Strict is on by default, so a test that
    // provokes a fault and wants to carry on has to switch it off in the returned options.
    th::Harness::Options opts(int scene = 0) {
        th::Harness::Options o;
        o.scene = scene;
        o.assetsDir = probe::fixtures() + "/assets";
        return o;
    }
};


TEST_F(Core, LifecycleRunsInOrderAndStartPrecedesFirstUpdate) {
    th::Harness h(reg, opts());
    // Awake at load in scene order; the inactive object sleeps.
    EXPECT_EQ(events(), (std::vector<std::string>{"root:awake", "kid:awake"}));
    events().clear();
    auto* kid = h.engine().find("kid").get<probe::Probe>();
    kid->logUpdates = true;
    // Both objects start in this frame, but only the kid has logUpdates set, so the root's update
    // leaves no line.
    h.frames(1);
    EXPECT_EQ(events(), (std::vector<std::string>{"root:start", "kid:start", "kid:update"}));

    // Activating the sleeper wakes it; it starts before its first update.
    events().clear();
    Obj sleeper = h.engine().find("sleeper");
    sleeper.setActive(true);
    EXPECT_EQ(events(), (std::vector<std::string>{"sleeper:awake"}));
    sleeper.get<probe::Probe>()->logUpdates = true;
    events().clear();
    h.frames(1);
    // The sleeper's start comes even before the kid's update: starts run ahead of the frame's
    // updates, not just ahead of the object's own.
    EXPECT_EQ(events(), (std::vector<std::string>{"sleeper:start", "kid:update", "sleeper:update"}));

    events().clear();
    sleeper.setActive(false);
    EXPECT_EQ(events(), (std::vector<std::string>{"sleeper:disable"}));
    h.frames(1);
    // The one update is from the frame before it was switched off; the frame just played added
    // none.
    EXPECT_EQ(sleeper.get<probe::Probe>()->updates, 1);
}

TEST_F(Core, EditorValuesAndReferencesAreSetBeforeAwake) {
    th::Harness h(reg, opts());
    auto* p = h.engine().find("root").get<probe::Probe>();
    // An ASSERT, since the lines below read through p and a null would crash the whole test run.
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_EQ(p->count, 3);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->text, "hi");
    EXPECT_EQ(p->point, (Vec3{1, 2, 3}));
    EXPECT_EQ(p->tint, (th::Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(p->other, h.engine().find("kid"));
    ASSERT_EQ(p->many.size(), 2u);
    EXPECT_EQ(p->many[1], h.engine().find("root"));
    EXPECT_EQ(p->side, probe::Probe::Side::Bottom);
}

TEST_F(Core, TransformsFollowTheParentAndReparentingKeepsTheWorldPlace) {
    th::Harness h(reg, opts());
    Obj root = h.engine().find("root"), kid = h.engine().find("kid");
    expectNear(kid.position(), {2, 2, 0});
    root.setRotation(90);
    // The kid sits one unit to the right of the root at (1, 2). Turning the root by 90 degrees
    // swings that offset from (1, 0) to (0, 1), hence (1, 3), and adds 90 to the kid's own 90. The
    // doubled scale then stretches the offset to (0, 2), hence (1, 4).
    expectNear(kid.position(), {1, 3, 0});
    EXPECT_NEAR(kid.rotation(), 180, 1e-4);
    root.setScale({2, 2, 1});
    expectNear(kid.position(), {1, 4, 0});

    // An empty handle as the parent means no parent. What the kid inherited has to move into its
    // own values, or it would jump back when the root's turn and scale stop applying.
    kid.setParent({});
    expectNear(kid.position(), {1, 4, 0});
    EXPECT_NEAR(kid.rotation(), 180, 1e-4);
    expectNear(kid.scale(), {2, 2, 1});
    EXPECT_EQ(root.childCount(), 0);

    Obj label = h.engine().find("label");
    label.setPosition({5, 5, 1});
    // The root is still turned by 90 degrees and scaled by 2 here, so the label stays put only if
    // its local position is worked out backwards through both.
    label.setParent(root);
    EXPECT_EQ(root.childCount(), 1);
    EXPECT_EQ(root.child(0), label);
    expectNear(label.position(), {5, 5, 1});
    // A parent cannot go under its own child.
    root.setParent(label);
    // The refused call leaves the root without a parent. A loop of parents would give any walk up
    // the tree no end.
    EXPECT_FALSE(root.parent());
}

TEST_F(Core, RotationIsReportedInZeroTo360) {
    th::Harness h(reg, opts());
    Obj o = h.engine().find("label");
    // Whole turns drop out: -90 + 360 = 270, 725 - 2 * 360 = 5, and -1440 is exactly four turns
    // back.
    struct Case {
        float set, reported;
    } cases[] = {{-90, 270}, {360, 0}, {725, 5}, {-1440, 0}, {359.5f, 359.5f}};
    for (auto c : cases) {
        o.setRotation(c.set);
        EXPECT_NEAR(o.rotation(), c.reported, 1e-3) << c.set;
        // The tolerance above would let a hair below 0 pass, so the two bounds are checked on
        // their own: 0 is in the range, 360 is not.
        EXPECT_GE(o.rotation(), 0);
        EXPECT_LT(o.rotation(), 360);
    }
}

TEST_F(Core, DestructionIsDeferredButLookupsForgetAtOnce) {
    th::Harness h(reg, opts());
    h.frames(1);
    Obj root = h.engine().find("root"), kid = h.engine().find("kid");
    size_t before = h.engine().liveObjectCount();
    events().clear();
    root.destroy();
    // The disable calls come from inside destroy(), parent first, with no frame played.
    EXPECT_EQ(events(), (std::vector<std::string>{"root:disable", "kid:disable"}));
    EXPECT_FALSE(root.alive());
    EXPECT_FALSE(kid.alive());
    EXPECT_FALSE(h.engine().tryFind("kid"));
    EXPECT_EQ(h.engine().findWithTag("group").size(), 1u);  // only the label is left
    // A dead handle is a safe nothing: reads give defaults, writes do nothing.
    kid.setPosition({9, 9, 9});
    // A dead handle's sprite() still has to return something that can be written to, and the write
    // must reach no live object.
    kid.sprite().order = 77;
    EXPECT_EQ(kid.position(), (Vec3{}));
    EXPECT_EQ(kid.childCount(), 0);
    EXPECT_EQ(h.engine().liveObjectCount(), before - 2);
    // Plays the frame that finishes the deferred destruction, so that the object created next can
    // take a freed slot.
    h.frames(1);
    // Slots are reused, but an old handle never sees the newcomer.
    Obj fresh = h.engine().create("fresh");
    EXPECT_TRUE(fresh.alive());
    EXPECT_FALSE(root.alive());
    EXPECT_FALSE(kid.alive());
}

TEST_F(Core, RemovedBehaviourHearsNothingMoreEvenInTheSameFrame) {
    th::Harness h(reg, opts());
    h.frames(1);
    Obj kid = h.engine().find("kid");
    auto* p = kid.get<probe::Probe>();
    // With logging on, a behaviour that was still being updated would leave "kid:update" lines,
    // which gives the zero count at the end its meaning.
    p->logUpdates = true;
    events().clear();
    kid.remove<probe::Probe>();
    EXPECT_EQ(events(), (std::vector<std::string>{"kid:disable"}));
    EXPECT_EQ(kid.get<probe::Probe>(), nullptr);
    kid.send("ping");  // the Echo still answers
    // Had nothing answered, the last line would still be "kid:disable".
    EXPECT_EQ(events().back(), "kid:echo");
    h.frames(2);
    EXPECT_EQ(std::count(events().begin(), events().end(), "kid:update"), 0);
}

TEST_F(Core, CallByNameReachesEveryBehaviourWithTheMethod) {
    th::Harness h(reg, opts());
    Obj kid = h.engine().find("kid");
    events().clear();
    kid.send("ping");
    // Behaviours answer in the order they sit on the object, Probe before Echo, the same order the
    // script dump lists them in.
    EXPECT_EQ(events(), (std::vector<std::string>{"kid:ping", "kid:echo"}));
    events().clear();
    kid.send("");  // an empty name calls nothing
    Obj{}.send("ping");
    EXPECT_TRUE(events().empty());
}

TEST_F(Core, RoutinesWaitGameTimeAndEndWithTheirObject) {
    th::Harness h(reg, opts());
    h.frames(1);
    auto* root = h.engine().find("root").get<probe::Probe>();
    auto* kid = h.engine().find("kid").get<probe::Probe>();
    double t0 = h.engine().time();
    // The values tell the routines apart: -1 is the zero wait, 99 the one that must not fire, and
    // the other is the game time that passed.
    std::vector<double> fired;
    root->wait(0.5f, [&] { fired.push_back(h.engine().time() - t0); });
    root->wait(0, [&] { fired.push_back(-1); });  // resumes in a later frame, not now
    EXPECT_TRUE(fired.empty());
    kid->wait(0.1f, [&] { fired.push_back(99); });
    h.engine().find("kid").setActive(false);  // its routine ends here
    h.wait(1);
    // Exactly two entries means the kid's 99 never came, though its 0.1 s ran out long before the
    // full second did.
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[0], -1);
    // A routine can resume only when a frame runs, so it may be late by up to one frame of 1/60 s;
    // the last term is for rounding.
    EXPECT_NEAR(fired[1], 0.5, 1.0 / 60 + 1e-6);

    // A routine whose object is destroyed never resumes.
    bool ran = false;
    root->wait(0.2f, [&] { ran = true; });
    h.engine().find("root").destroy();
    h.wait(1);
    EXPECT_FALSE(ran);
    // The routine of the destroyed object is gone from the engine's count, not merely skipped.
    EXPECT_EQ(h.engine().routineCount(), 0u);
}

TEST_F(Core, EnginesSharingCheckedScenesPlayAsFreshOnesDo) {
    // The fuzzers make an engine an input and check each scene file once.
    auto play = [&](std::shared_ptr<th::SceneCache> cache) {
        auto o = opts();
        o.sceneCache = std::move(cache);
        th::Harness h(reg, o);
        std::ostringstream out;
        // Going to scene 1 and back loads scene 0 twice in one run. The dump is compared as text,
        // so a difference in objects, calls or log shows up.
        h.runScript("frames 2\ntap button\nload 1\nload 0\nwait 0.5\ndump\n", out);
        return out.str();
    };
    std::string fresh = play(nullptr);
    auto cache = std::make_shared<th::SceneCache>();
    EXPECT_EQ(play(cache), fresh);
    EXPECT_EQ(play(cache), fresh);  // from the kept scenes this time
}

TEST_F(Core, SceneLoadReplacesTheSceneButKeepsPersistentObjects) {
    th::Harness h(reg, opts());
    h.frames(2);
    Obj music = h.engine().find("music");
    EXPECT_TRUE(music.soundPlaying());
    events().clear();
    h.engine().loadScene(1);
    EXPECT_EQ(h.engine().sceneIndex(), 0);  // deferred to the end of the frame
    h.frames(1);
    EXPECT_EQ(h.engine().sceneIndex(), 1);
    EXPECT_FALSE(h.engine().tryFind("root"));
    EXPECT_TRUE(music.alive());
    EXPECT_TRUE(music.soundPlaying());
    // Both the kept music and the new scene's copy are there, kept first.
    auto musics = 0;
    // Adds 1 for each object whose name matches, since a bool counts as 0 or 1.
    for (Obj o : h.engine().objects()) musics += o.name() == "music";
    EXPECT_EQ(musics, 2);
    EXPECT_EQ(h.engine().find("music"), music);
    // Searched for rather than compared whole, because the change of scene logs other objects'
    // events as well.
    EXPECT_NE(std::find(events().begin(), events().end(), "root:disable"), events().end());
    EXPECT_NE(std::find(events().begin(), events().end(), "solo:awake"), events().end());
}

TEST_F(Core, BadLoadsLeaveTheSceneAsItWas) {
    th::Harness::Options o = opts();
    // A strict run turns a fault into an exception; here failures have to come back as false and
    // as log lines.
    o.strict = false;
    th::Harness h(reg, o);
    size_t count = h.engine().liveObjectCount();
    for (int index : {2, 3, 42}) {
        // Declared inside the loop so that each index starts with an empty message, and a text
        // left by the one before cannot pass for its own.
        std::string err;
        EXPECT_FALSE(h.engine().loadSceneNow(index, &err)) << index;
        EXPECT_FALSE(err.empty());
        EXPECT_EQ(h.engine().sceneIndex(), 0);
        // A load that failed halfway and left objects behind, or took some away, would change this
        // number.
        EXPECT_EQ(h.engine().liveObjectCount(), count);
        EXPECT_TRUE(h.engine().tryFind("root"));
    }
    h.engine().loadScene(2);  // deferred form: logged, nothing changes
    h.frames(1);
    EXPECT_EQ(h.engine().sceneIndex(), 0);
    EXPECT_EQ(h.engine().log().lines().back().text, "no scene at build index 2");
}

TEST_F(Core, MissingLookupsAreLoggedOnceAndFailStrictRuns) {
    {
        th::Harness::Options o = opts();
        o.strict = false;
        th::Harness h(reg, o);
        Obj none = h.engine().find("nobody");
        EXPECT_FALSE(none);
        // Writes through the empty handle add no faults of their own: the count below is still 1
        // after these and a second find of the same name.
        none.setPosition({1, 1, 1});
        none.sprite().color = th::kShown;
        none.playSound();
        EXPECT_FALSE(none.soundPlaying());
        h.engine().find("nobody");
        EXPECT_EQ(h.engine().log().faults(), 1u);
        EXPECT_EQ(h.engine().log().lines().back().text, "scene 'one': no object named 'nobody'");
        // A live object without the component: logged once too.
        h.engine().find("label").sprite().order = 5;
        // The second write to the same missing sprite adds nothing, so the total is one fault for
        // the name and one for the sprite.
        h.engine().find("label").sprite().order = 6;
        EXPECT_EQ(h.engine().log().faults(), 2u);
        EXPECT_EQ(h.engine().log().lines().back().text, "scene 'one': object 'label' has no sprite");
    }
    th::Harness strict(reg, opts());
    EXPECT_THROW(strict.engine().find("nobody"), th::StrictFault);
}

TEST_F(Core, RandomDrawsCoverTheirRangesAndRepeatWithTheSeed) {
    // Two generators with one seed are drawn in step. Every draw from a needs its twin from b in
    // the same order, or the two drift apart.
    th::Random a(7), b(7);
    int seen[4] = {};
    bool low = false, high = false;
    for (int i = 0; i < 4000; ++i) {
        int v = a.range(0, 3);
        ASSERT_EQ(v, b.range(0, 3));
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 3);
        seen[v]++;
        float f = a.range(0.5f, 2.0f);
        ASSERT_EQ(f, b.range(0.5f, 2.0f));
        ASSERT_GE(f, 0.5f);
        ASSERT_LE(f, 2.0f);
        // The lowest 0.01 of a span of 1.5 should come up about 27 times in 4000 draws, and the
        // highest likewise.
        low = low || f < 0.51f;
        high = high || f > 1.99f;
    }
    // An even spread gives about 1000 of each value, so 800 leaves room for chance but not for a
    // value that is favoured or left out.
    for (int n : seen) EXPECT_GT(n, 800);
    EXPECT_TRUE(low && high);
}

TEST_F(Core, ScriptDumpShowsTheState) {
    th::Harness h(reg, opts());
    std::ostringstream out;
    h.runScript("# a comment\nframes 2\ntap button\ntap button # once-only\nwait 0.5\ndump\n", out);
    auto j = nlohmann::json::parse(out.str());
    EXPECT_EQ(j["scene"], 0);
    // Two frames are asked for and each tap plays two more, one down and one up: 2 + 2 * 2 = 6
    // frames, then the half second.
    EXPECT_NEAR(j["time"].get<double>(), 6.0 / 60 + 0.5, 1e-6);
    const nlohmann::json* kid = nullptr;
    for (auto& o : j["objects"])
        if (o["name"] == "kid") kid = &o;
    ASSERT_NE(kid, nullptr);
    EXPECT_EQ((*kid)["parent"], "root");
    EXPECT_EQ((*kid)["sprite"]["order"], 3);
    EXPECT_EQ((*kid)["behaviours"], (nlohmann::json{"Probe", "Echo"}));
    EXPECT_NEAR((*kid)["position"][0].get<double>(), 2, 1e-5);
    EXPECT_NEAR((*kid)["rotation"].get<double>(), 90, 1e-4);
    // The once-only button clicked once: ping and say, each once.
    EXPECT_EQ(std::count(events().begin(), events().end(), "root:ping"), 1);
    EXPECT_EQ(std::count(events().begin(), events().end(), "root:say yo"), 1);
    EXPECT_TRUE(j.contains("calls"));
    EXPECT_TRUE(j.contains("log"));

    struct Bad {
        std::string script;
        std::string error;
    } bad[] = {
        {"frames x", "line 1: expected a frame count"},
        {"\n\nfly 1 2", "line 3: unknown command 'fly'"},
        {"press 1", "line 1: usage: press X Y"},
        {"tap nobody", "line 1: strict mode: scene 'one': no object named 'nobody'"},
        {"load 9", "line 1: no scene at build index 9"},
        {"wait -1", "line 1: expected seconds"},
        {"autoplay 9", "line 1: no scene at build index 9"},
        {"autoplay 0 1e30", "line 1: expected seconds from 0 to 100000, found '1e30'"},
        {"autoplay 0 -1", "line 1: expected seconds from 0 to 100000, found '-1'"},
        {"key escape", "line 1: expected space, enter, tab, left, right, up or down, found 'escape'"},
        {"hold space", "line 1: usage: hold KEY SECONDS"},
        {"hold space 1e9", "line 1: expected seconds from 0 to 100000"},
        // The script's words reach the error line escaped and cut.
        {"\a\x1b[2J", "line 1: unknown command '\\u0007\\u001b[2J'"},
        {"tap " + std::string(200, 'n'), "line 1: strict mode: scene 'one': no object named '" + std::string(80, 'n') + "...'"},
    };
    for (auto& b : bad) {
        std::ostringstream o2;
        try {
            h.runScript(b.script, o2);
            ADD_FAILURE() << b.script;
        } catch (const th::ScriptError& e) {
            // rfind from position 0 asks whether the message starts with the expected text; more
            // may follow it.
            EXPECT_EQ(std::string(e.what()).rfind(b.error, 0), 0u) << e.what();
            EXPECT_LT(std::string(e.what()).size(), 200u) << e.what();
        }
    }

    // Every line within its own limits, and still a script plays only so much
    // game time in all: it stops in the line that spends the last of it.
    auto o = opts();
    // wait 4 and 30 frames use 4.5 s, so the third line stops after about half a second of its ten
    // million frames and the last line is never reached.
    o.scriptSeconds = 5;
    th::Harness brief(reg, o);
    std::ostringstream o3;
    try {
        brief.runScript("wait 4\nframes 30\nframes 10000000\nwait 1\n", o3);
        ADD_FAILURE() << "a script past its game time ran on";
    } catch (const th::ScriptError& e) {
        EXPECT_EQ(std::string(e.what()), "line 3: the script has played all the game time a script may, 5 s");
        EXPECT_NEAR(brief.engine().time(), 5, 0.02);
    }
    std::ostringstream o4;
    // The engine's clock already stands at 5 s, so this passes only because the limit is counted
    // from the start of each script.
    brief.runScript("wait 4.9\n", o4);  // the next script has its own
}

}  // namespace

namespace {
// A process-wide field as the game declares one (GameManager's instance).
th::PerLaunch<int> gLaunchCount;
}  // namespace

TEST(LaunchValues, EachEngineHoldsItsOwnAndANewOneStartsFromTheDefault) {
    th::Registry reg;
    // Held by pointer so that it can be ended halfway through the test, before another engine is
    // made.
    auto first = std::make_unique<th::Engine>(reg, th::EngineConfig{});
    gLaunchCount = 5;
    {
        th::Engine second(reg, th::EngineConfig{});
        EXPECT_EQ(gLaunchCount.get(), 0) << "the newest engine is the launch, and starts from the default";
        gLaunchCount = 7;
    }
    // With the second engine gone, reads go back to the first, and the 7 went with the second.
    EXPECT_EQ(gLaunchCount.get(), 5) << "the first engine kept its own";
    first.reset();
    // The field's own value is still 0, because both writes were made while an engine was there to
    // take them.
    EXPECT_EQ(gLaunchCount.get(), 0) << "with no engine, the field's own value stands in";
    th::Engine again(reg, th::EngineConfig{});
    EXPECT_EQ(gLaunchCount.get(), 0);
}
