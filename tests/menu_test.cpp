// The main menu played through the harness on its real scene file: the
// intro's schedule, the buttons and their guards, the exit dialog, the privacy
// panel, the loading bar, and the autoplay player.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>

#include "autoplay/player.h"
#include "menu/mainmenu.h"
#include "platform/render/scene_draw.h"
#include "platform/text/strings.h"
#include "support/menu_launch.h"

namespace {

using menutest::Launch;
using th::Obj;
using th::Vec3;

// Length of one frame at 60 frames a second. Time checks allow a few of these, because an event
// can only be seen on a frame boundary.
constexpr float kFrame = 1.0f / 60.0f;

// Adds a clock to the shared launch fixture. until() and since() count from start_, so a test
// calls begin() first, or launches by itself and sets start_ after one frame.
class Menu : public Launch {
protected:
    // Looks the menu up anew on each call, so after a reload it gives the new scene's menu. The
    // result is dereferenced unchecked: call it only while the menu scene is loaded.
    mainmenu& menu() { return *obj("menu").get<mainmenu>(); }
    bool enabled(const char* name) { return obj(name).button().enabled; }
    // The order is Play, rate, PrivacyPolicies; the tests compare whole vectors against it.
    std::vector<bool> menuButtons() { return {enabled("Play"), enabled("rate"), enabled("PrivacyPolicies")}; }
    // Plays on until `seconds` after the scene started (its first frame).
    void until(double seconds) {
        while (e().time() < start_ + seconds - 1e-6) h->frames(1);
    }
    // Launches on the real assets folder and runs one frame before reading the clock, so that
    // second 0 is the frame in which the scene started.
    void begin(uint64_t seed = 1) {
        launch({}, seed);
        h->frames(1);
        start_ = e().time();
    }
    // Goes through h because e() is not const.
    double since() const { return h->engine().time() - start_; }
    double start_ = 0;
};

// Compares x and y only; a difference in z goes unnoticed, so a test that cares about depth checks
// it separately.
bool near(Vec3 a, float x, float y, float eps = 1e-4f) { return std::abs(a.x - x) < eps && std::abs(a.y - y) < eps; }

// ---- the intro ---------------------------------------------------------------

TEST_F(Menu, IntroBringsEachLineInOnScheduleWithOneSharedRandomDelayPerCharacter) {
    // For each tag, the second at which its characters appear and the point they jump to before
    // gliding home. Odd lines use the left point, even lines the right one.
    struct Line {
        const char* tag;
        double at;
        float x, y;
    } lines[] = {{"char", 0, -2.38f, -2.413f}, {"char2", 2, 2.82f, -2.398f}, {"char3", 4, -2.38f, -2.413f},
                 {"char4", 6, 2.82f, -2.398f}};
    // Several seeds, so that the limits on the delay are tried with different draws.
    for (uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        launch({}, seed);
        struct Track {
            const Line* line;
            Obj o;
            Vec3 home, homeScale;
            // Seconds since the start at which each step was first seen; -1 means not yet.
            double jumped = -1, grew = -1, glided = -1;
        };
        // Places and sizes are read before the first frame runs, because the first line jumps at
        // second 0 and its homes would be lost.
        std::vector<Track> tracks;
        for (auto& l : lines)
            for (Obj o : e().findWithTag(l.tag)) tracks.push_back({&l, o, o.position(), o.scale()});
        // Four tags with two characters each. It has to stop the test here, since the checks at
        // the end index tracks 0, 1, 6 and 7.
        ASSERT_EQ(tracks.size(), 8u);
        h->frames(1);
        start_ = e().time();
        // Long enough for the last line at its slowest: 6 s, plus a delay of 2.0 s, plus a glide
        // of 1.5 s, makes 9.5 s.
        while (since() < 12) {
            for (auto& t : tracks) {
                Vec3 p = t.o.position(), s = t.o.scale();
                if (t.jumped < 0) {
                    // The jump is recognised by both signs together: no size, and standing on the
                    // line's point.
                    if (s.x == 0 && s.y == 0 && near(p, t.line->x, t.line->y)) {
                        t.jumped = since();
                        EXPECT_EQ(t.o.sprite().color.a, 1);  // opaque, but of no size yet
                        EXPECT_EQ(s.z, t.homeScale.z);
                        EXPECT_EQ(p.z, t.home.z);
                    } else {
                        // Before its line a character is hidden, where the scene put it.
                        EXPECT_EQ(t.o.sprite().color.a, 0) << t.o.name();
                        EXPECT_TRUE(near(p, t.home.x, t.home.y)) << t.o.name();
                    }
                } else {
                    // Growth and glide are noted separately, each in the first frame that shows
                    // it, so that their times can be compared afterwards.
                    if (t.grew < 0 && s.x > 0) t.grew = since();
                    if (t.glided < 0 && !near(p, t.line->x, t.line->y)) t.glided = since();
                }
            }
            h->frames(1);
        }
        for (auto& t : tracks) {
            SCOPED_TRACE(t.o.name());
            // One and a half frames of slack cover a line that runs on the frame after its exact
            // time.
            EXPECT_NEAR(t.jumped, t.line->at, 1.5 * kFrame);
            // Both tweens share one delay from 0.5 to 2.0 s.
            EXPECT_EQ(t.grew, t.glided);
            // A tween may be seen late by a frame but not early, so the lower limit has only
            // rounding slack while the upper one has frames.
            EXPECT_GE(t.grew - t.jumped, 0.5 - 1e-6);
            EXPECT_LE(t.grew - t.jumped, 2.0 + 1.5 * kFrame);
            // And 1.5 s later it stands at its own place, at its own size.
            Vec3 p = t.o.position(), s = t.o.scale();
            EXPECT_TRUE(near(p, t.home.x, t.home.y)) << p.x << "," << p.y;
            EXPECT_FLOAT_EQ(s.x, t.homeScale.x);
        }
        // Characters of one line draw their delays independently.
        EXPECT_NE(tracks[0].grew, tracks[1].grew);
        EXPECT_NE(tracks[6].grew, tracks[7].grew);
    }
}

// iii turning from 0 marks the frame in which the buttons come. The test samples everything it
// compares just before, at 7.9 s, then steps frame by frame to catch that moment.
TEST_F(Menu, ButtonsArriveAtEightSecondsWithTheLastCharactersDelay) {
    begin();
    Obj play = obj("Play"), rate = obj("rate");
    Vec3 playHome = play.position(), rateHome = rate.position(), playScale = play.scale();
    until(7.9);
    EXPECT_EQ(menu().iii, 0);
    EXPECT_EQ(play.sprite().color.a, 0);
    EXPECT_EQ(rate.sprite().color.a, 0);
    int popsBefore = audio.count("pop");
    // Kept to show below that the buttons reuse this delay and draw no new one.
    float lastDelay = menu().rand;  // drawn for the last character of line 4
    while (menu().iii == 0) h->frames(1);
    EXPECT_NEAR(since(), 8, 1.5 * kFrame);
    double at = since();
    EXPECT_EQ(audio.count("pop") - popsBefore, 2);  // both pops in the frame of buttons
    EXPECT_EQ(menu().rand, lastDelay);
    for (Obj b : {play, rate}) {
        EXPECT_EQ(b.sprite().color.a, 1);
        EXPECT_EQ(b.scale().x, 0);
    }
    EXPECT_TRUE(near(play.position(), -2.38f, -2.413f));
    EXPECT_TRUE(near(rate.position(), 2.82f, -2.398f));
    while (play.scale().x == 0) h->frames(1);
    // The delay runs from the frame in which the buttons came, not from the scene's start.
    EXPECT_NEAR(since() - at, lastDelay, 1.5 * kFrame);
    EXPECT_GT(rate.scale().x, 0);  // they grow together
    // The glide takes 1.5 s; the extra 0.1 s lets it finish.
    until(at + lastDelay + 1.6);
    EXPECT_TRUE(near(play.position(), playHome.x, playHome.y));
    EXPECT_TRUE(near(rate.position(), rateHome.x, rateHome.y));
    EXPECT_FLOAT_EQ(play.scale().x, playScale.x);
}

TEST_F(Menu, EveryLinePopsOncePerCharacterInItsOwnFrame) {
    begin();
    until(8.5);
    // Counts pops by the nearest whole second. Comparing the whole map also rejects a pop in a
    // second that should have none, such as 3.
    std::map<long, int> popsBySecond;
    for (auto& p : audio.plays)
        if (p.clip == "pop") popsBySecond[std::lround(p.at - start_)]++;
    EXPECT_EQ(popsBySecond, (std::map<long, int>{{0, 2}, {2, 2}, {4, 2}, {6, 2}, {8, 2}}));
}

TEST_F(Menu, DecorationsDriftToTheirTargetsAndStartOver) {
    begin();
    struct Case {
        const char* name;
        float x, y;
    } cases[] = {{"f1", -7.24f, -1.12f}, {"f2", -6.26f, -0.63f}, {"f3", 7.14f, -0.4f}, {"f4", 6.27f, 0.1f}};
    std::vector<Vec3> homes;
    for (auto& c : cases) homes.push_back(obj(c.name).position());
    // One cycle lasts 5.5 s, so at 2.75 s each decoration should be at the midpoint between its
    // home and its target.
    until(2.75);  // half way
    for (size_t i = 0; i < 4; ++i) {
        Vec3 p = obj(cases[i].name).position();
        EXPECT_NEAR(p.x, (homes[i].x + cases[i].x) / 2, 0.05) << cases[i].name;
        EXPECT_NEAR(p.y, (homes[i].y + cases[i].y) / 2, 0.05) << cases[i].name;
    }
    until(5.5 + 0.1);  // just past one cycle: back near the start
    for (size_t i = 0; i < 4; ++i)
        EXPECT_LT(std::abs(obj(cases[i].name).position().x - homes[i].x), 0.5) << cases[i].name;
}

TEST_F(Menu, LeavingTheSceneEndsTheIntro) {
    begin();
    until(3);
    h->load(0);
    h->frames(1);
    // Second 0 of the reloaded menu. start_ still belongs to the first one, so until() and since()
    // are not used from here on.
    double restarted = e().time();
    // The fresh menu starts its own intro at 0; the old one's lines never run.
    while (e().time() < restarted + 1.9) {
        for (Obj o : e().findWithTag("char2")) ASSERT_EQ(o.sprite().color.a, 0);
        h->frames(1);
    }
}

// ---- buttons and their guards -------------------------------------------------

TEST_F(Menu, PlayAndRateAreIgnoredUntilTheButtonsHaveCome) {
    struct Case {
        const char* button;
        double at;
        // Whether the press should do anything. The buttons come at 8 s and may need 2.0 s of
        // delay and 1.5 s of glide, so by 12 s they have settled.
        bool acts;
    } cases[] = {{"Play", 1, false}, {"rate", 1, false}, {"Play", 7.5, false}, {"rate", 7.5, false},
                 {"rate", 12, true}, {"Play", 12, true}};
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " at " + std::to_string(c.at));
        begin();
        until(c.at);
        int clicks = audio.count("click");
        h->tap(c.button);
        EXPECT_EQ(audio.count("click") - clicks, c.acts ? 1 : 0);
        if (std::string(c.button) == "rate") {
            EXPECT_EQ(calls("openUrl"), c.acts ? 1 : 0);
            if (c.acts) {
                EXPECT_EQ(arg(*last("openUrl"), "url"), "market://details?id=org.tinyhands.game");
            }
        } else {
            EXPECT_EQ(menu().isOk, c.acts);
            EXPECT_EQ(menu().check, !c.acts);
            // An ignored press leaves all three buttons enabled; a press that starts loading
            // disables all three.
            EXPECT_EQ(menuButtons(), (std::vector<bool>(3, !c.acts)));
        }
    }
}

TEST_F(Menu, PrivacyPanelOpensAndClosesDuringTheIntroAndInTheMenu) {
    // Once during the intro and once after it, since the panel does not wait for the buttons to
    // come.
    for (double at : {1.0, 12.0}) {
        SCOPED_TRACE("opened at " + std::to_string(at));
        begin();
        until(at);
        h->tap("PrivacyPolicies");
        EXPECT_TRUE(obj("Policy").active());
        EXPECT_TRUE(obj("CloseBtns").active());
        EXPECT_FALSE(menu().check);
        EXPECT_EQ(menuButtons(), (std::vector<bool>{false, false, false}));
        // The panel has real words for parents in it.
        EXPECT_EQ(obj("policy_title").label().text, "Privacy Policy");
        EXPECT_NE(obj("policy_line2").label().text.find("nothing"), std::string::npos);

        // Back does nothing while it is open; the intro goes on behind it.
        h->back();
        // For the panel opened at 1 s this is 9.5 s, past the 8 s at which the buttons come, so
        // the intro must have gone on.
        until(at + 8.5);
        EXPECT_TRUE(near(obj("dialoge").position(), 10.6f, 0));
        // Opening the exit dialog begins by asking for a video, so no such call means that Back
        // was ignored.
        EXPECT_EQ(calls("videoReady"), 0);
        EXPECT_EQ(menu().iii, 1);
        EXPECT_EQ(obj("Play").sprite().color.a, 1);
        EXPECT_EQ(menuButtons(), (std::vector<bool>{false, false, false}));

        h->tap("close");
        EXPECT_FALSE(obj("Policy").active());
        EXPECT_FALSE(obj("CloseBtns").active());
        EXPECT_TRUE(menu().check);
        EXPECT_EQ(menuButtons(), (std::vector<bool>{true, true, true}));
    }
}

TEST_F(Menu, BackOpensTheExitDialogOnceAndAgainAfterNo) {
    for (double at : {1.0, 12.0}) {
        SCOPED_TRACE("Back at " + std::to_string(at));
        begin();
        until(at);
        e().services().clearCalls();
        h->back();
        EXPECT_FALSE(menu().check);
        EXPECT_EQ(menuButtons(), (std::vector<bool>{false, false, false}));
        // No video is ready, so the interstitial shows instead.
        EXPECT_EQ(adCalls(), (std::vector<std::string>{"videoReady", "interstitialShow"}));
        h->wait(1.6f);
        EXPECT_TRUE(near(obj("dialoge").position(), 0, 0));
        // Out of kiosk it asks about leaving, its two buttons apart, the menu shaded behind it.
        EXPECT_EQ(obj("dialoge_title").label().text, th::tr("exit.title"));
        EXPECT_NEAR(obj("no").localPosition().x, 1.2f, 1e-4f);
        EXPECT_GT(obj("scrim").sprite().color.a, 0.3f);

        h->back();  // a second Back while it is open
        EXPECT_EQ(calls("interstitialShow"), 1);

        // The intro ends behind the dialog; its buttons come but stay disabled.
        until(12);
        EXPECT_EQ(menu().iii, 1);
        EXPECT_EQ(obj("Play").sprite().color.a, 1);
        EXPECT_EQ(menuButtons(), (std::vector<bool>{false, false, false}));
        int clicks = audio.count("click");
        h->tap("no");
        EXPECT_EQ(audio.count("click") - clicks, 1);
        EXPECT_TRUE(menu().check);
        EXPECT_EQ(menuButtons(), (std::vector<bool>{true, true, true}));
        h->wait(1.6f);
        EXPECT_TRUE(near(obj("dialoge").position(), 10.6f, 0));

        h->back();  // opens again, with another advert
        EXPECT_EQ(calls("interstitialShow"), 2);
        h->wait(1.6f);
        EXPECT_TRUE(near(obj("dialoge").position(), 0, 0));
    }
}

TEST_F(Menu, BackShowsAVideoWhenOneIsReady) {
    begin();
    // Set after the launch, as readiness is asked for when Back is pressed. Video support stays
    // false and does not matter here.
    ads.ready = true;
    e().services().clearCalls();
    h->back();
    EXPECT_EQ(adCalls(), (std::vector<std::string>{"videoReady", "videoShow"}));
}

TEST_F(Menu, YesQuitsTheGame) {
    begin();
    until(12);
    h->back();
    h->wait(1.6f);
    int clicks = audio.count("click");
    h->tap("yes");
    EXPECT_EQ(audio.count("click") - clicks, 1);
    EXPECT_TRUE(e().services().quitRequested());
    EXPECT_EQ(calls("quit"), 1);
}

// ---- loading -----------------------------------------------------------------

TEST_F(Menu, LoadingFillsTheBarThenShowsTheInterstitialAndLoadsSceneOneInOneFrame) {
    struct Case {
        // The bar is full at 9.6 and grows 1.5 a second, so from 0 the load comes after 6.4 s. A
        // bar that starts at 9.6 or wider loads at once.
        float startWidth;
        double seconds;  // from Play's click to the load
    } cases[] = {{0, 9.6 / 1.5}, {9.6f, 0}, {12, 0}};
    for (auto& c : cases) {
        SCOPED_TRACE("bar from " + std::to_string(c.startWidth));
        launch({menutest::realMenu(), menutest::kStandIn});
        h->frames(1);
        start_ = e().time();
        until(12);
        Obj bar = obj("FillingBar");
        bar.sprite().setSize({c.startWidth, bar.sprite().size.y});
        float height = bar.sprite().size.y;
        h->tap("Play");
        // Plays are stored in order, so the loop ends with the time of the latest click, the one
        // on Play.
        double clicked = -1;
        for (auto& p : audio.plays)
            if (p.clip == "click") clicked = p.at;
        ASSERT_GE(clicked, 0);
        // Frame by frame: the bar grows 1.5 units a second; nothing is shown until it is full.
        float width = bar.sprite().size.x;
        // The limit of 10 s ends the loop if the bar gets stuck; the assertion after it then
        // fails.
        while (e().sceneIndex() == 0 && e().time() < clicked + 10) {
            EXPECT_EQ(calls("interstitialShow"), 0);
            EXPECT_TRUE(obj("LoadingBg").active());
            // Read before each step, because the bar goes away with the menu scene. After the loop
            // it holds the last width seen before the load.
            width = bar.sprite().size.x;
            EXPECT_FLOAT_EQ(bar.sprite().size.y, height);
            h->frames(1);
            if (e().sceneIndex() == 0) {
                // Growth per frame is 1.5 / 60 = 0.025. It is checked only while the menu is still
                // loaded.
                EXPECT_NEAR(bar.sprite().size.x - width, 1.5f * kFrame, 1e-4f);
            }
        }
        ASSERT_EQ(e().sceneIndex(), 1);
        EXPECT_TRUE(obj("stand-in").alive());
        // The interstitial was asked for in the very frame that loaded scene 1.
        EXPECT_EQ(calls("interstitialShow"), 1);
        EXPECT_NEAR(e().time() - clicked, c.seconds, 2.5 * kFrame);
        if (c.startWidth < 9.6f) {
            // The last step may overshoot 9.6 by one frame's growth at most.
            EXPECT_GE(width, 9.6f);
            // The widest allowed value is therefore 9.6 + 0.025 = 9.625, plus rounding.
            EXPECT_LT(width, 9.6f + 1.5f * kFrame + 1e-4f);
        }
    }
}

TEST_F(Menu, BackIsIgnoredWhileLoading) {
    begin();
    until(12);
    h->tap("Play");
    EXPECT_TRUE(menu().isOk);
    // Drops the calls made so far, so that a videoReady counted below can only come from Back or
    // later.
    e().services().clearCalls();
    h->back();
    h->wait(1.6f);
    EXPECT_EQ(calls("videoReady"), 0);
    EXPECT_TRUE(near(obj("dialoge").position(), 10.6f, 0));
    EXPECT_TRUE(obj("LoadingBg").active());
}

TEST_F(Menu, WithNoSceneOneTheLoadIsTheEnginesClearErrorNotACrash) {
    launch({menutest::realMenu()});
    h->frames(1);
    start_ = e().time();
    until(12);
    h->tap("Play");
    // Just over the 6.4 s that the empty bar needs to fill.
    h->wait(6.6f);
    EXPECT_EQ(e().sceneIndex(), 0);
    EXPECT_GE(calls("interstitialShow"), 1);
    bool error = false;
    for (auto& l : e().log().lines())
        error = error || (l.level == th::Log::Level::Error && l.text == "no scene at build index 1");
    EXPECT_TRUE(error);
    // The failed load is logged as an error but must not count as a fault.
    EXPECT_EQ(e().log().faults(), 0u);
}

// ---- the autoplay player -------------------------------------------------------

TEST_F(Menu, AutoplayWaitsForTheIntroPressesPlayAndReachesSceneOne) {
    launch({menutest::realMenu(), menutest::kStandIn});
    // The hook behind the script command "autoplay"; the direct call below does not go through it.
    h->autoplay = [](th::Harness& hh, int target, double s) { return autoplay::playUntil(hh, target, s); };
    ASSERT_TRUE(autoplay::playUntil(*h, 1, 30));
    EXPECT_EQ(e().sceneIndex(), 1);
    // Intro (8 s), the buttons' glide (up to 3.5 s) and the bar (6.4 s).
    EXPECT_GT(e().time(), 8 + 0.5 + 1.5 + 6.4);
    // The window is 16.4 s to 19.4 s: the shortest and the longest intro plus the bar, with 1.5 s
    // to spare at the upper end.
    EXPECT_LT(e().time(), 8 + 3.5 + 6.4 + 1.5);
    EXPECT_EQ(calls("interstitialShow"), 1);
    EXPECT_EQ(calls("openUrl"), 0);  // it pressed Play only

    // The same through the script runner.
    launch({menutest::realMenu(), menutest::kStandIn});
    // launch() builds a new harness, so the hook has to be set again.
    h->autoplay = [](th::Harness& hh, int target, double s) { return autoplay::playUntil(hh, target, s); };
    std::ostringstream out;
    h->runScript("autoplay 1 30\n", out);
    EXPECT_EQ(e().sceneIndex(), 1);
}

// What the page's first frame waits for is the art on screen at some shape
// from 4:3 to 21:9: the exit dialog, active but parked beside the view, only
// once Back has brought it in.
TEST_F(Menu, ArtSeenIsWhatIsOnScreenAtAnyShape) {
    th::render::AtlasIndex atlas;
    std::string err;
    ASSERT_TRUE(atlas.load(TH_FIXTURE_ATLAS, err, false)) << err;
    auto seen = [&] {
        std::set<std::string> out;
        for (const th::render::SeenArt& s : th::render::artSeen(e(), atlas)) out.insert(s.art);
        return out;
    };
    begin();
    std::set<std::string> first = seen();
    EXPECT_TRUE(first.count("menu/backdrop") && first.count("menu/title") && first.count("fx2/sun_rays"));
    EXPECT_TRUE(obj("dialoge").active());
    EXPECT_FALSE(first.count("ui/panel") || first.count("ui/leave") || first.count("ui/stay"));
    h->back();
    h->wait(1.6f);
    std::set<std::string> open = seen();
    EXPECT_TRUE(open.count("ui/panel") && open.count("ui/leave") && open.count("ui/stay"));
}

TEST_F(Menu, AutoplayWithoutSceneOneFillsTheBarAndFailsClearly) {
    launch({menutest::realMenu()});
    h->autoplay = [](th::Harness& hh, int target, double s) { return autoplay::playUntil(hh, target, s); };
    // 25 s is more than a full run to scene 1 takes, so the player gives up only after the bar has
    // filled.
    EXPECT_FALSE(autoplay::playUntil(*h, 1, 25));
    EXPECT_EQ(e().sceneIndex(), 0);
    EXPECT_TRUE(obj("LoadingBg").active());
    EXPECT_GE(obj("FillingBar").sprite().size.x, 9.6f);
    EXPECT_GE(calls("interstitialShow"), 1);

    std::ostringstream out;
    try {
        h->runScript("autoplay 1 5\n", out);
        // Reached only if runScript returns without throwing.
        ADD_FAILURE() << "the script should fail";
    } catch (const th::ScriptError& err) {
        // There is no scene 1 to reach: refused before it plays.
        EXPECT_EQ(std::string(err.what()), "line 1: no scene at build index 1");
    }
}

}  // namespace
