// The grown-ups' corner, played through the harness with the real scene files:
// the gate against random fingers, store links behind it, the panel, the
// play-time limit and its break, kiosk mode, the way home and the switches
// of the command line.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/register.h"
#include "autoplay/player.h"
#include "corner/grownups.h"
#include "corner/tiles.h"
#include "support/asset_tree.h"
#include "support/menu_launch.h"
#include "platform/engine.h"
#include "platform/harness/harness.h"
#include "platform/input/input.h"
#include "platform/keep.h"
#include "platform/scene_loader.h"
#include "platform/text/strings.h"
#include "tools/monkey/monkey.h"
#include "support/run_game.h"
#include "support/world_box.h"

namespace {

using corner::GrownUps;
using corner::Settings;

// Remembers the volume every voice was started or set at.
struct VolumeAudio : th::AudioBackend {
    std::map<unsigned, std::pair<std::string, float>> voices;
    unsigned next = 1;
    unsigned play(const std::string& clip, float volume, bool) override {
        voices[next] = {clip, volume};
        return next++;
    }
    void stop(unsigned) override {}
    void setVolume(unsigned voice, float volume) override { voices[voice].second = volume; }
    float last(const std::string& clip) const {
        float v = -1;
        for (auto& [id, cv] : voices)
            if (cv.first == clip) v = cv.second;
        return v;
    }
};

class Corner : public support::GameTest {
protected:
    VolumeAudio audio;

    void launch(Settings s = {}, uint64_t seed = 1, int width = 1280, int height = 720) {
        startWithCorner(s, &audio, seed, width, height);
    }
    void TearDown() override {
        if (h) h->engine().setAudio(nullptr);
        h.reset();
    }
    GrownUps& corner() { return *GrownUps::of(e()); }
    bool up(const char* name) { return e().tryFind(name).activeSelf(); }

    std::vector<th::RecordedCall> calls(const std::string& service, const std::string& op = "") {
        std::vector<th::RecordedCall> out;
        for (auto& c : e().services().calls())
            if (c.service == service && (op.empty() || c.op == op)) out.push_back(c);
        return out;
    }
    // The answer a grown-up reads off the card's two sums ("twelve plus six",
    // "seven plus nine": 1816), in the current language's words.
    std::string answer() {
        std::string out;
        for (const char* line : {"gate_question", "gate_question2"}) {
            const std::string& q = e().find(line).label().text;
            std::string one;
            for (int a = 0; a < 20; ++a)
                for (int b = 0; b < 20; ++b)
                    if (q == sum(a, b)) one = std::to_string(a + b);
            if (one.empty()) ADD_FAILURE() << "no sum reads " << q;
            out += one;
        }
        return out;
    }
    static std::string sum(int a, int b) {
        return th::trWith("gate.sum", {{"a", th::tr("gate.n" + std::to_string(a))}, {"b", th::tr("gate.n" + std::to_string(b))}});
    }
    void type(const std::string& digits) {
        for (char d : digits) h->tap(std::string("gate_key") + d);
    }
    void solve() {
        ASSERT_TRUE(up("gate"));
        type(answer());
    }
    // A press held on an object for that long, then lifted.
    void hold(const std::string& name, float seconds) {
        th::Obj o = e().find(name);
        th::Vec3 p = o.position();
        h->press({p.x, p.y});
        h->wait(seconds);
        h->release();
    }
    void toMenuButtons() { h->wait(12); }
    // The last thing done to the banner: shown or hidden.
    std::string bannerState() {
        std::string last;
        for (auto& c : e().services().calls())
            if (c.service == "ads" && (c.op == "bannerShow" || c.op == "bannerHide")) last = c.op;
        return last;
    }  // the intro has brought Play and rate in
};

// A monkey's fingers on an open gate: whatever they do, the card closes, and
// they get through at most one time in twenty.
TEST_F(Corner, RandomFingersPassTheGateRarely) {
    launch();
    toMenuButtons();
    constexpr int kTrials = 400;
    int passes = 0, closed = 0;
    uint64_t menuLoad = e().loadCount();
    bool panelWasUp = false;  // a pass is the panel coming up, whatever the fingers do next
    h->afterFrame = [&](th::Harness&) {
        bool now = up("corner_panel");
        passes += now && !panelWasUp;
        panelWasUp = now;
    };
    for (int t = 0; t < kTrials; ++t) {
        h->tap("grownups");
        ASSERT_TRUE(up("gate")) << "trial " << t;
        for (uint64_t k = 0; k < 60 && up("gate"); ++k) {
            auto r = monkey::run(*h, 5000 + uint64_t(t) * 64 + k, 1);
            for (auto& p : r.problems) ADD_FAILURE() << p;
        }
        closed += !up("gate");
        if (up("corner_panel")) h->tap("panel_close");
        ASSERT_FALSE(up("corner_panel"));
        // The rest of a mashing gesture may land on the menu once the card is gone.
        if (e().sceneIndex() != 0 || e().loadCount() != menuLoad) {
            h->load(0);
            toMenuButtons();
            menuLoad = e().loadCount();
        }
    }
    EXPECT_EQ(closed, kTrials) << "random fingers always end up closing the card";
    EXPECT_LE(passes * 20, kTrials) << passes << " of " << kTrials << " random tries passed";
    h->afterFrame = nullptr;
    std::cout << "random fingers passed the gate " << passes << " times in " << kTrials << "\n";
}

// A child at the gate, launch after launch, tapping about 40 times a minute
// for ten minutes: the same digit, digits in order, a pair, or any digit.
// Whenever the card is up it taps a key, or closes the sleeping padlock and
// opens the card again at once. Each way gets through at most one launch in 20.
TEST_F(Corner, NoChildsWayOfTappingLearnsTheGate) {
    const auto standIn = std::filesystem::temp_directory_path() / ("th-gate-" + std::to_string(::getpid()) + ".json");
    std::ofstream(standIn) << menutest::kStandIn;  // the gear's scene, with nothing else to draw or run
    struct Way {
        const char* name;
        char (*next)(int tap, th::Random& r);
    };
    const Way ways[] = {
        {"the same digit", [](int, th::Random&) { return '1'; }},
        {"digits in order", [](int tap, th::Random&) { return char('0' + (tap + 1) % 10); }},
        {"a pair", [](int tap, th::Random&) { return tap % 2 ? '8' : '1'; }},
        {"any digit", [](int, th::Random& r) { return char('0' + r.range(0, 9)); }},
    };
    constexpr int kLaunches = 60;
    constexpr double kTapping = 600;
    for (const Way& way : ways) {
        int passed = 0, rests = 0;
        for (int launchNo = 0; launchNo < kLaunches; ++launchNo) {
            registerGame(reg);
            th::Harness::Options o;
            o.scene = -1;
            o.step = 0.5f;  // a tap is two frames and a pause one: 40 taps a minute
            h = std::make_unique<th::Harness>(reg, o);
            h->engine().scenes().setFile(0, standIn.string());
            ASSERT_TRUE(corner::install(h->engine(), {}, nullptr, 1000 + uint64_t(launchNo)));
            h->load(0);
            th::Random fingers(uint64_t(launchNo) + 1);
            for (int tap = 0; e().time() < kTapping && !up("corner_panel"); ++tap) {
                if (!up("gate")) h->tap("grownups");
                else if (up("gate_pad")) h->tap(std::string("gate_key") + way.next(tap, fingers));
                else h->tap("gate_close");
                h->frames(1);
            }
            passed += up("corner_panel");
            rests += int(calls("gate", "rest").size());
        }
        std::cout << way.name << ": through " << passed << " of " << kLaunches << " launches, " << rests
                  << " rests\n";
        EXPECT_LE(passed * 20, kLaunches) << way.name;
        EXPECT_GE(rests, kLaunches) << way.name << ": every launch made the gate rest";
    }
    h.reset();
    std::filesystem::remove(standIn);
}

// Three wrong answers in a row put the gate to sleep: asked, it shows the
// padlock and no keypad. Once awake, one more wrong answer straight away
// brings a rest twice as long; a right answer, or leaving it alone, forgets
// the row. A second finger on the card closes it and is no wrong answer.
TEST_F(Corner, TheGateRestsAfterWrongAnswersAndLongerWhenTriedAgainAtOnce) {
    launch();
    toMenuButtons();
    // A wrong answer; what rest it brought ("60" seconds), or "none".
    auto wrong = [&]() -> std::string {
        h->tap("grownups");
        EXPECT_TRUE(up("gate_pad"));
        type(answer()[0] == '9' ? "0" : "9");
        EXPECT_FALSE(up("gate"));
        auto gate = calls("gate");  // the menu's own calls soon push old ones out: read them now
        return !gate.empty() && gate.back().op == "rest" ? gate.back().args[0].second : "none";
    };
    EXPECT_EQ(wrong(), "none");
    EXPECT_EQ(wrong(), "none");
    EXPECT_EQ(wrong(), "60");
    h->tap("grownups");
    EXPECT_TRUE(up("gate"));
    EXPECT_TRUE(up("gate_rest"));
    EXPECT_FALSE(up("gate_pad")) << "no keypad while it sleeps";
    EXPECT_EQ(e().find("gate_rest_time").label().text, "Try again in 1 minute.");
    h->tap("gate_close");
    h->tap("grownups");
    EXPECT_TRUE(up("gate_rest")) << "asking again changes nothing";
    h->wait(61);
    EXPECT_FALSE(up("gate")) << "awake, the padlock card goes";
    EXPECT_EQ(wrong(), "120") << "tried again at once";
    h->wait(121);
    EXPECT_EQ(wrong(), "240");
    h->wait(241);
    h->tap("grownups");
    solve();
    ASSERT_TRUE(up("corner_panel"));
    h->tap("panel_close");
    EXPECT_EQ(wrong(), "none") << "a right answer ended the row";
    EXPECT_EQ(wrong(), "none");
    EXPECT_EQ(wrong(), "60");
    h->wait(61 + 600);
    EXPECT_EQ(wrong(), "none") << "left alone, it forgot the row";

    // Two fingers on the open card close it, and that is no wrong answer.
    h->tap("grownups");
    ASSERT_TRUE(up("gate_pad"));
    h->fingerDown(0, {-3, -2});
    h->frames(1);
    EXPECT_TRUE(up("gate")) << "one finger is a grown-up's";
    h->fingerDown(1, {3, -2});
    h->frames(1);
    EXPECT_FALSE(up("gate"));
    EXPECT_EQ(calls("gate", "fail").back().args[0].second, "fingers");
    h->fingerUp(1, {3, -2});
    h->fingerUp(0, {-3, -2});
    h->frames(1);
    EXPECT_EQ(wrong(), "none");
    EXPECT_EQ(wrong(), "60");
}

// Without a seed the questions come from the system's randomness: launches
// with the same game seed ask different questions.
TEST_F(Corner, EachLaunchAsksItsOwnQuestion) {
    std::set<std::string> asked;
    for (int launchNo = 0; launchNo < 4; ++launchNo) {
        registerGame(reg);
        th::Harness::Options o;
        o.scene = -1;
        h = std::make_unique<th::Harness>(reg, o);
        ASSERT_TRUE(corner::install(h->engine(), {}, nullptr));
        h->load(0);
        toMenuButtons();
        h->tap("grownups");
        asked.insert(e().find("gate_question").label().text + ", " + e().find("gate_question2").label().text);
    }
    EXPECT_GT(asked.size(), 1u) << "four launches, one question: " << *asked.begin();
}

// The rate star and the other store link hand nothing to the system without
// the gate, and exactly one address with it; with the gate off the recorded
// calls are those of the gate-less game.
TEST_F(Corner, StoreLinksWaitForTheGate) {
    launch();
    toMenuButtons();
    h->tap("rate");
    ASSERT_TRUE(up("gate"));
    EXPECT_TRUE(calls("device", "openUrl").empty());
    h->tap("rate");  // under the card: nothing more
    EXPECT_EQ(calls("gate", "ask").size(), 1u);
    std::string right = answer();
    type(right[0] == '9' ? "0" : "9");  // a wrong first digit closes the card
    EXPECT_FALSE(up("gate"));
    EXPECT_TRUE(calls("device", "openUrl").empty());

    h->tap("rate");
    solve();
    auto opened = calls("device", "openUrl");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].args[0].second.rfind("market://details?id=", 0), 0u);
    EXPECT_FALSE(up("gate"));
    TsAdsManager::LoadMoreFun();  // the other store link: the same road
    h->frames(1);
    EXPECT_TRUE(up("gate"));
    EXPECT_EQ(calls("device", "openUrl").size(), 1u);

    // The same taps with the gate off, and with no corner at all.
    auto withoutGate = [&](bool installCorner) {
        th::Registry r;
        registerGame(r);
        th::Harness::Options o;
        o.scene = -1;
        th::Harness g(r, o);
        Settings s;
        s.gate = false;
        if (installCorner) {
            EXPECT_TRUE(corner::install(g.engine(), s, nullptr));
        }
        g.load(0);
        g.wait(12);
        g.tap("rate");
        g.tap("rate");
        std::vector<std::string> out;
        for (auto& c : g.engine().services().calls()) {
            EXPECT_NE(c.service, "gate");
            out.push_back(c.service + " " + c.op + (c.args.empty() ? "" : " " + c.args[0].second));
        }
        return out;
    };
    auto off = withoutGate(true);
    EXPECT_EQ(off, withoutGate(false));
    EXPECT_EQ(std::count_if(off.begin(), off.end(), [](auto& s) { return s.rfind("device openUrl", 0) == 0; }), 2);
}

// Each switch of the panel acts at once; Back closes the panel and the menu
// beneath never hears it.
TEST_F(Corner, ThePanelsSwitches) {
    launch();
    toMenuButtons();
    float musicAtStart = audio.last("music");
    ASSERT_GT(musicAtStart, 0);
    h->tap("grownups");
    solve();
    ASSERT_TRUE(up("corner_panel"));
    EXPECT_FALSE(up("grownups"));

    h->tap("panel_music");
    EXPECT_EQ(audio.last("music"), 0.0f) << "the playing music falls silent";
    EXPECT_EQ(e().find("panel_music_label").label().text, "Music off");
    EXPECT_EQ(e().find("panel_music").sprite().art, "corner/music_off");
    h->tap("panel_sounds");
    EXPECT_EQ(e().soundsVolume(), 0.0f);
    h->tap("panel_music");
    EXPECT_FLOAT_EQ(audio.last("music"), musicAtStart);
    EXPECT_EQ(e().find("panel_sounds_label").label().text, "Sounds off");

    for (const char* want : {"10 min", "20 min", "30 min", "No limit", "10 min"}) {
        h->tap("panel_limit");
        EXPECT_EQ(e().find("panel_limit_label").label().text, want);
    }
    EXPECT_EQ(corner().settings().limitMinutes, 10);
    h->tap("panel_kiosk");
    EXPECT_TRUE(e().services().kiosk());
    h->tap("panel_kiosk");
    EXPECT_FALSE(e().services().kiosk());
    // For a child who cannot drag: each tap steps its setting on.
    struct Step {
        const char* tile;
        std::vector<const char*> labels;
    } steps[] = {
        {"panel_tapmove", {"Tap to move on", "Tap to move off"}},
        {"panel_switch", {"One switch", "Two switches", "Switch off"}},
        {"panel_scan", {"Scan 3 s", "Scan 4 s", "Scan 5 s", "Scan 1 s", "Scan 2 s"}},
        {"panel_clock", {"Clock half speed", "No clock", "Clock normal"}},
    };
    for (auto& st : steps)
        for (const char* want : st.labels) {
            h->tap(st.tile);
            EXPECT_EQ(e().find(std::string(st.tile) + "_label").label().text, want);
        }
    EXPECT_EQ(e().find("panel_switch").sprite().art, "corner/switch_off");
    h->tap("panel_switch");
    EXPECT_EQ(corner().settings().switches, 1);
    EXPECT_FALSE(e().input().diverted()) << "the panel takes a grown-up's finger as ever";
    h->wait(0.6f);
    h->key(th::Key::Tab);  // with one switch it steps too
    h->wait(0.6f);
    for (int i = 0; i < 8 && e().input().highlight().name() != "panel_switch"; ++i) {
        h->key(th::Key::Tab);
        h->wait(0.6f);
    }
    h->key(th::Key::Space);
    h->frames(2);  // the press, played by the switch's finger
    EXPECT_EQ(corner().settings().switches, 2);
    // One switch's scan starts again from the first; two stay on the tile.
    EXPECT_NE(e().input().highlight().name(), "panel_switch");
    for (int i = 0; i < 8 && e().input().highlight().name() != "panel_switch"; ++i) {
        h->wait(0.6f);
        h->key(th::Key::Tab);
    }
    h->wait(0.6f);
    h->key(th::Key::Space);
    h->frames(2);
    EXPECT_EQ(corner().settings().switches, 0) << "switched off again by switch";
    EXPECT_FALSE(e().input().highlight());
    for (auto [want, gain] : {std::pair{"Quiet", 0.5f}, {"Quieter", 0.25f}, {"Full volume", 1.0f}, {"Quiet", 0.5f}}) {
        h->tap("panel_quiet");
        EXPECT_EQ(e().find("panel_quiet_label").label().text, want);
        EXPECT_EQ(e().outputGain(), gain) << want;
    }
    h->tap("panel_mono");
    EXPECT_TRUE(e().mono());
    EXPECT_EQ(e().find("panel_mono_label").label().text, "Mono");
    h->tap("panel_voice");
    EXPECT_FALSE(e().speech().enabled());
    EXPECT_EQ(e().find("panel_voice").sprite().art, "corner/voice_off");
    h->tap("panel_voice");
    EXPECT_TRUE(e().speech().enabled());
    h->tap("panel_privacy");
    EXPECT_TRUE(up("corner_privacy"));
    h->back();
    EXPECT_FALSE(up("corner_privacy"));
    EXPECT_TRUE(up("corner_panel"));
    h->back();
    EXPECT_FALSE(up("corner_panel"));
    h->wait(2);
    EXPECT_NEAR(e().find("dialoge").position().x, 10.6f, 1e-4f) << "the exit dialog stayed shut";
    EXPECT_TRUE(up("grownups"));
}

// The language tile steps through every language, showing each one's own
// name; the card's texts and the gate's words follow, and a grown-up who
// reads that language gets through.
TEST_F(Corner, TheLanguageTileTurnsTheCornerAndTheGateIntoEachLanguage) {
    launch();
    toMenuButtons();
    EXPECT_EQ(e().find("gate_title").label().text, "For grown-ups: tap the answer");
    const auto& all = th::languages();
    ASSERT_GE(all.size(), 14u);
    for (size_t i = 1; i <= all.size(); ++i) {
        const th::Language& lang = all[i % all.size()];
        h->tap("grownups");
        solve();
        ASSERT_TRUE(up("corner_panel")) << lang.code;
        h->tap("panel_language");
        EXPECT_EQ(th::language().code, lang.code);
        EXPECT_EQ(e().find("panel_language_label").label().text, lang.name);
        EXPECT_EQ(e().find("panel_title").label().text, th::tr("corner.title"));
        EXPECT_EQ(e().find("panel_music_label").label().text, th::tr("corner.music_on")) << lang.code;
        EXPECT_EQ(e().find("gate_title").label().text, th::tr("gate.title")) << "a card not on screen follows too";
        h->back();
    }
    EXPECT_EQ(th::language().code, "en") << "round to English again";
}

// A language whose table cannot be read is stepped over by the tile (it
// would stop there for good), with one warning however often the tile comes
// round to it.
TEST_F(Corner, TheLanguageTileStepsOverATableThatCannotBeRead) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(::testing::TempDir()) / ("th-corner-es-" + std::to_string(::getpid()));
    std::string broken = dir.string() + ".json";
    std::ofstream(broken) << R"(["hola"])";
    th::Harness::Options o;
    o.scene = -1;
    o.assetsDir = support::treeWith(dir, TH_ASSETS, "strings/es.json", broken);
    start(o);
    ASSERT_TRUE(corner::install(e(), {}, nullptr));
    h->load(0);
    toMenuButtons();
    const auto& all = th::languages();
    for (size_t i = 0; i < 2 * (all.size() - 1); ++i) {  // twice round
        h->tap("grownups");
        solve();
        h->tap("panel_language");
        EXPECT_NE(th::language().code, "es");
        EXPECT_EQ(e().find("panel_language_label").label().text, th::language().name);
        if (i == 0) {
            EXPECT_EQ(th::language().code, "fr") << "the next one that reads";
        }
        h->back();
    }
    EXPECT_EQ(th::language().code, "en") << "round to English again";
    int warnings = 0;
    for (auto& l : e().log().lines()) warnings += l.text.find("es.json: expected an object of texts") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    h.reset();
    th::loadStrings(th::defaultAssetsDir());  // the tables are the process's: the game's again
    fs::remove_all(dir);
    fs::remove(broken);
}

// Each language's gate reads every sum the gate may ask differently, so the
// words name one answer.
TEST_F(Corner, EveryLanguagesSumsReadOneAnswerEach) {
    for (const th::Language& lang : th::languages()) {
        ASSERT_TRUE(th::setLanguage(lang.code));
        std::set<std::string> seen;
        for (int a = 5; a < 20; ++a)
            for (int b = 5; b < 20; ++b) EXPECT_TRUE(seen.insert(sum(a, b)).second) << lang.code << " " << sum(a, b);
    }
    th::setLanguage("en");
}

// Every tile of the panel's table is on the card, clear of the advert band and
// of every other tile, whole under a finger, at the narrowest and widest
// shapes: a tile added to the table cannot land off the card or on another.
TEST_F(Corner, EveryTileIsWholeOnTheCardAtEveryShape) {
    for (auto [w, h0] : {std::pair{1024, 768}, std::pair{2520, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h0));
        TearDown();
        launch({}, 1, w, h0);
        toMenuButtons();
        h->tap("grownups");
        solve();
        ASSERT_TRUE(up("corner_panel"));
        const float bandBottom = float(th::bannerHeightPx(h0));
        for (const corner::Tile& t : corner::tiles()) {
            SCOPED_TRACE(t.name);
            th::Obj o = e().find(t.name);
            EXPECT_FALSE(e().find(std::string(t.name) + "_label").label().text.empty());
            const th::BoxCollider* c = o.collider();
            ASSERT_TRUE(c);
            th::Vec3 at = o.position(), sc = o.lossyScale();  // the panel is drawn a little smaller than its file
            for (float sx : {-0.48f, 0.48f})
                for (float sy : {-0.48f, 0.48f}) {
                    th::Vec2 world{at.x + (c->offset.x + sx * c->size.x) * sc.x, at.y + (c->offset.y + sy * c->size.y) * sc.y};
                    EXPECT_LT(std::abs(world.x), 5.0f) << "off the card";
                    EXPECT_LT(std::abs(world.y), 2.9f) << "off the card";
                    th::Vec3 s3 = e().input().camera().worldToScreen({world.x, world.y, 0});
                    th::Vec2 px{s3.x, s3.y};
                    EXPECT_GT(px.y, bandBottom) << "under the advert band";
                    EXPECT_EQ(e().input().pick(px).name(), t.name) << "another tile covers it";
                }
        }
        h->tap("panel_close");
        EXPECT_FALSE(up("corner_panel"));
    }
}

// The gate, the panel and its privacy card each lie whole on the screen and
// clear of the advert band at every shape, with their dim over the whole view.
TEST_F(Corner, TheCardsLieWholeBelowTheAdvertBand) {
    support::ArtSizes art;
    for (auto [w, h0] : {std::pair{1024, 768}, std::pair{1280, 720}, std::pair{2400, 1080}, std::pair{2520, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h0));
        TearDown();
        launch({}, 1, w, h0);
        toMenuButtons();
        const th::Camera& cam = e().input().camera();
        const float hw = cam.viewWidth() / 2, hh = cam.viewHeight() / 2;
        const float band = float(th::bannerHeightPx(cam.screenH)) / float(cam.screenH) * cam.viewHeight();
        const support::Box below{-hw, -hh, hw, hh - band}, view{-hw, -hh, hw, hh};
        auto clear = [&](const char* card, const char* close, const char* dim) {
            SCOPED_TRACE(card);
            th::Obj c = e().find(card);
            support::Box b = support::worldBox(c, art.of(c.sprite().art), {});
            EXPECT_TRUE(b.inside(below)) << b;
            th::Obj x = e().find(close);
            EXPECT_TRUE(support::worldBox(x, x.collider()->size, x.collider()->offset).inside(below));
            if (dim) {
                th::Obj d = e().find(dim);
                EXPECT_TRUE(support::worldBox(d, d.sprite().size, {}).covers(view));
            }
        };
        h->tap("grownups");
        ASSERT_TRUE(up("gate"));
        clear("gate_card", "gate_close", "gate_dim");
        solve();
        ASSERT_TRUE(up("corner_panel"));
        clear("panel_card", "panel_close", "panel_dim");
        corner().tile("panel_privacy");
        ASSERT_TRUE(up("corner_privacy"));
        clear("privacy_card", "privacy_close", nullptr);
    }
}

// The limit is reached in the middle of a scene: that scene plays on to its
// end, then the break comes instead of the next one, the music fades out, and
// random fingers cannot leave it; the way home and its gate can.
TEST_F(Corner, ThePlayTimeLimitWaitsForTheSceneThenHoldsTheBreak) {
    Settings s;
    s.limitMinutes = 1;
    launch(s);
    h->frames(1);
    EXPECT_TRUE(up("corner_timer")) << "the sand-timer shows a limit runs";
    ASSERT_TRUE(autoplay::playUntil(*h, 1, 120));
    EXPECT_TRUE(up("corner_timer"));
    h->wait(float(61 - e().time()));
    EXPECT_TRUE(corner().breakDue());
    EXPECT_EQ(e().sceneIndex(), 1) << "time up mid-scene: the child plays on";
    std::vector<int> seen;
    std::vector<float> fades;
    uint64_t loads = e().loadCount();
    h->afterFrame = [&](th::Harness& hh) {
        if (hh.engine().loadCount() != loads) {
            loads = hh.engine().loadCount();
            seen.push_back(hh.engine().sceneIndex());
            fades.push_back(hh.engine().fade());
        }
    };
    ASSERT_TRUE(autoplay::playUntil(*h, 8, 300));
    h->afterFrame = nullptr;
    EXPECT_EQ(seen, std::vector<int>{8}) << "the scene's end led straight to the break";
    EXPECT_EQ(fades, std::vector<float>{1}) << "the break fades in as any scene does";

    float music = audio.last("music");
    h->wait(2);
    EXPECT_LT(audio.last("music"), music);
    h->wait(4);
    EXPECT_EQ(audio.last("music"), 0.0f) << "faded to silence";
    EXPECT_TRUE(up("wayhome"));
    EXPECT_FALSE(up("corner_timer")) << "the break as it was";
    EXPECT_EQ(bannerState(), "bannerHide") << "no band on the break";

    auto r = monkey::run(*h, 77, 300);
    for (auto& p : r.problems) ADD_FAILURE() << p;
    if (up("gate")) h->tap("gate_close");
    ASSERT_EQ(e().sceneIndex(), 8) << "only the gate leads on";

    hold("wayhome", 2.1f);
    solve();
    h->frames(2);
    EXPECT_EQ(e().sceneIndex(), 0);
    EXPECT_GT(e().fade(), 0.0f) << "and so does the way home";
    EXPECT_FALSE(corner().breakDue()) << "the play time counts afresh";
    EXPECT_GT(audio.last("music"), 0.0f);
    EXPECT_EQ(bannerState(), "bannerShow") << "the band is back with the game";
}

// Kiosk: Back opens the dialog with no way out in it, store links stay shut,
// and random fingers in the menu never quit.
TEST_F(Corner, KioskBackNeverQuits) {
    Settings s;
    s.kiosk = true;
    launch(s);
    EXPECT_EQ(calls("device", "setKiosk").size(), 1u);
    toMenuButtons();
    h->back();
    h->wait(2);
    EXPECT_NEAR(e().find("dialoge").position().x, 0, 1e-3f);
    th::Obj yes = e().find("yes");
    EXPECT_EQ(yes.sprite().color.a, 0.0f);
    EXPECT_FALSE(yes.button().enabled);
    // It asks nothing about leaving, and its one button stands in the middle.
    EXPECT_EQ(e().find("dialoge_title").label().text, th::tr("exit.kiosk_title"));
    EXPECT_EQ(e().find("dialoge_text").label().text, th::tr("exit.kiosk_text"));
    EXPECT_NEAR(e().find("no").position().x, 0, 1e-3f);
    // A second Back while it is open changes nothing.
    size_t ads = calls("ads").size();
    h->back();
    h->wait(1);
    EXPECT_NEAR(e().find("dialoge").position().x, 0, 1e-3f);
    EXPECT_EQ(calls("ads").size(), ads) << "no second advert for the second Back";
    h->tap("yes");
    EXPECT_FALSE(e().services().quitRequested());
    h->tap("no");
    h->wait(2);
    h->tap("rate");
    EXPECT_FALSE(up("gate"));
    EXPECT_EQ(calls("gate", "refused").size(), 1u);
    EXPECT_TRUE(calls("device", "openUrl").empty());

    h->tap("grownups");  // the corner still opens, through the gate
    solve();
    EXPECT_TRUE(up("corner_panel"));
    EXPECT_EQ(e().find("panel_kiosk_label").label().text, "Kiosk on");
    h->tap("panel_close");

    auto r = monkey::run(*h, 5, 1500);
    for (auto& p : r.problems) ADD_FAILURE() << p;
    EXPECT_FALSE(e().services().quitRequested());
    EXPECT_TRUE(calls("device", "quit").empty());
    EXPECT_TRUE(calls("device", "openUrl").empty());
}

// The way home: a tap, a short press or a finger that slides off do nothing;
// 2 s held opens the gate, and only its answer goes home.
TEST_F(Corner, TheWayHomeNeedsTheHoldAndTheGate) {
    launch();
    h->load(3);
    h->wait(1);
    ASSERT_TRUE(up("wayhome"));
    EXPECT_FALSE(up("grownups"));
    h->tap("wayhome");
    hold("wayhome", 1.5f);
    th::Vec3 p = e().find("wayhome").position();
    h->press({p.x, p.y});
    h->wait(1);
    h->move({0, 0}, 5);  // slides off onto the scene
    h->wait(2);
    h->release();
    EXPECT_FALSE(up("gate"));
    EXPECT_TRUE(calls("gate").empty());

    hold("wayhome", 2.1f);
    ASSERT_TRUE(up("gate"));
    h->tap("gate_close");
    h->frames(2);
    EXPECT_EQ(e().sceneIndex(), 3);
    hold("wayhome", 2.1f);
    solve();
    h->frames(2);
    EXPECT_EQ(e().sceneIndex(), 0);
    EXPECT_GT(e().fade(), 0.0f) << "and so does the way home";
    EXPECT_TRUE(up("grownups"));
    EXPECT_FALSE(up("wayhome"));
}

// The whole chain played with the corner in place: the player never needs
// its corner, and nothing the child must touch (an interactable button, a
// draggable thing) lies under the grown-ups' button or the way home for as
// long as a second (sliding past it on the way in is fine).
TEST_F(Corner, TheIconsStayOutOfTheChildsWay) {
    launch();
    const char* drags[] = {"Drag", "s1_drag", "s2_drag", "s3_dec", "s3_drag", "s4_drag", "s5_drag", "s6_drag", "mini_drag"};
    auto box = [](th::Obj o) {
        th::Vec3 p = o.position(), k = o.lossyScale();
        auto* c = o.collider();
        th::Vec2 half{c->size.x * std::abs(k.x) / 2, c->size.y * std::abs(k.y) / 2};
        th::Vec2 mid{p.x + c->offset.x * k.x, p.y + c->offset.y * k.y};
        return std::pair{mid - half, mid + half};
    };
    std::set<std::string> inTheWay;
    std::map<std::string, int> under;  // frames in a row under the icon: passing by is not lying there
    int frames = 0;
    h->afterFrame = [&](th::Harness& hh) {
        ++frames;
        auto& en = hh.engine();
        for (th::Obj icon : {en.find(en.sceneIndex() == 0 ? "grownups" : "wayhome"), en.find("corner_speaker")}) {
            if (!icon.active()) continue;
            auto [ilo, ihi] = box(icon);
            for (th::Obj o : en.objects()) {
                if (!o.active() || !o.hasCollider() || o == icon || o.name().rfind("corner", 0) == 0 || o.name() == "wayhome" ||
                    o.name().rfind("gate", 0) == 0)
                    continue;
                bool touch = o.hasButton() && o.button().interactable();
                for (const char* d : drags) touch = touch || autoplay::hasBehaviour(o, d);
                if (!touch || (o.hasSprite() && o.sprite().color.a <= 0)) continue;
                auto [lo, hi] = box(o);
                std::string what = "scene " + std::to_string(en.sceneIndex()) + ": " + o.name() + " under " + icon.name();
                int& n = under[what];
                n = lo.x < ihi.x && hi.x > ilo.x && lo.y < ihi.y && hi.y > ilo.y ? n + 1 : 0;
                if (n >= 60) inTheWay.insert(what);
            }
        }
    };
    autoplay::setClosing(autoplay::Closing::Home);
    for (int target : {1, 2, 3, 4, 5, 6, 7, 0}) EXPECT_TRUE(autoplay::playUntil(*h, target, 600)) << "to " << target;
    autoplay::setClosing(autoplay::Closing::Replay);
    h->afterFrame = nullptr;
    EXPECT_GT(frames, 3000);
    for (auto& w : inTheWay) ADD_FAILURE() << w << " lies under the corner's icon";
    EXPECT_TRUE(calls("gate").empty()) << "the player never opened the gate";
}


nlohmann::json lastDump(const std::string& out) {
    nlohmann::json j;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] == '{') j = nlohmann::json::parse(line);
    return j;
}

// Each switch from the command line, as a script's dump shows it.
TEST(CornerCli, EachSettingByItsFlag) {
    std::string script = runFile("corner-flags.txt", "wait 12\ntap rate\nwait 0.1\ndump\n");
    struct Case {
        const char* flags;
        float music, sounds;
        const char* call;  // a recorded call the flag brings, "service op"
        float output = 1;
        bool mono = false;
    } cases[] = {
        {"", 1, 1, "gate ask"},
        {"--mute", 0, 0, "gate ask"},
        {"--no-music", 0, 1, "gate ask"},
        {"--no-sounds", 1, 0, "gate ask"},
        {"--kiosk", 1, 1, "gate refused"},
        {"--parental-gate off", 1, 1, "device openUrl"},
        {"--time-limit 30 --parental-gate on", 1, 1, "gate ask"},
        {"--quiet 1", 1, 1, "gate ask", 0.5f},
        {"--quiet 2 --mono", 1, 1, "gate ask", 0.25f, true},
    };
    for (auto& c : cases) {
        Outcome r = run("--headless --scene 0 --strict --script " + script + " " + c.flags);
        ASSERT_EQ(r.code, 0) << c.flags << "\n" << r.out;
        auto d = lastDump(r.out);
        EXPECT_EQ(d["volumes"]["music"].get<float>(), c.music) << c.flags;
        EXPECT_EQ(d["volumes"]["sounds"].get<float>(), c.sounds) << c.flags;
        EXPECT_EQ(d["volumes"]["output"].get<float>(), c.output) << c.flags;
        EXPECT_EQ(d["volumes"]["mono"].get<bool>(), c.mono) << c.flags;
        bool found = false, kiosk = false;
        for (auto& call : d["calls"]) {
            std::string so = call["service"].get<std::string>() + " " + call["op"].get<std::string>();
            found = found || so == c.call;
            kiosk = kiosk || so == "device setKiosk";
        }
        EXPECT_TRUE(found) << c.flags << ": no " << c.call;
        EXPECT_EQ(kiosk, std::string(c.flags) == "--kiosk") << c.flags;
    }
    // A limit from the command line: the autoplayer is sent to the break.
    std::ofstream(script) << "autoplay 8 300\ndump\n";
    Outcome r = run("--headless --scene 0 --strict --time-limit 1 --script " + script);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(lastDump(r.out)["scene"], 8);

    for (const char* bad : {"--time-limit", "--time-limit soon", "--time-limit -3", "--parental-gate maybe", "--quiet 3",
                            "--quiet -1", "--quiet loud"}) {
        Outcome b = run(std::string("--headless ") + bad);
        EXPECT_EQ(b.code, 2) << bad << "\n" << b.out;
        EXPECT_NE(b.out.find(" needs "), std::string::npos) << b.out;
    }
}

// What a device keeps, in memory: its text, and each write and forget.
struct MemoryKeep : th::Keep {
    std::optional<std::string> text;
    std::string day = "2027-01-02";
    int writes = 0;
    std::optional<std::string> read(std::string*) override { return text; }
    bool write(const std::string& t) override {
        text = t;
        ++writes;
        return true;
    }
    void forget() override { text.reset(); }
    std::string today() override { return day; }
};

class Remembering : public Corner {
protected:
    // A launch on this device: what it remembers, with `flags` laid over it.
    void launchOn(MemoryKeep& keep, void (*flags)(Settings&) = nullptr) {
        TearDown();
        th::Harness::Options o;
        o.scene = -1;
        start(o);
        corner::Remembered r = corner::recall(keep, e().log());
        Settings s = r.settings;
        if (flags) flags(s);
        ASSERT_TRUE(corner::install(e(), s, nullptr, 1, &keep, &r));
        h->load(0);
        toMenuButtons();
    }
    void openPanel() {
        h->tap("grownups");
        solve();
        ASSERT_TRUE(up("corner_panel"));
    }
    int warnings() {
        int n = 0;
        for (auto& l : e().log().lines()) n += l.text.find("remembered settings") != std::string::npos;
        return n;
    }
};

// What a grown-up changes in the panel is there at the next launch, field by
// field, whichever tile changed it; an option given at launch lasts that run.
TEST_F(Remembering, ThePanelsChangesOutlastTheLaunchAndTheLaunchsOptionsDoNot) {
    MemoryKeep keep;
    launchOn(keep, [](Settings& s) { s.kiosk = true; });
    EXPECT_TRUE(corner().settings().remembering);
    openPanel();
    h->tap("panel_music");
    h->tap("panel_limit");
    h->tap("panel_tapmove");
    h->tap("panel_close");
    ASSERT_TRUE(keep.text);

    launchOn(keep);
    EXPECT_FALSE(corner().settings().music);
    EXPECT_EQ(corner().settings().limitMinutes, 10);
    EXPECT_TRUE(corner().settings().tapToMove);
    EXPECT_FALSE(corner().settings().kiosk) << "the launch's --kiosk was for that run";
    EXPECT_EQ(e().find("panel_music_label").label().text, "Music off");
    EXPECT_EQ(warnings(), 0);
}

// The language a grown-up picks is there at the next launch; one asked for at
// launch wins for that run, and a code no table has is ignored with a warning.
TEST_F(Remembering, ThePanelsLanguageOutlastsTheLaunch) {
    MemoryKeep keep;
    launchOn(keep);
    openPanel();
    h->tap("panel_language");
    ASSERT_NE(th::language().code, "en");
    const std::string picked = th::language().code;
    h->tap("panel_close");
    th::setLanguage("en");  // as a new process starts
    launchOn(keep);
    EXPECT_EQ(th::language().code, picked);
    launchOn(keep, [](Settings& s) { s.language = "fr"; });
    EXPECT_EQ(th::language().code, "fr");
    EXPECT_EQ(warnings(), 0);
    keep.text = R"({"version": 1, "settings": {"language": "../../etc"}})";
    th::setLanguage("en");
    launchOn(keep);
    EXPECT_EQ(th::language().code, "en");
    EXPECT_EQ(warnings(), 1);
    th::setLanguage("en");
}

// Today's play counts on after a restart, so a restart does not escape the
// limit; the next day starts afresh, and so does a grown-up's way home.
TEST_F(Remembering, TodaysPlayTimeOutlastsARestart) {
    MemoryKeep keep;
    launchOn(keep, [](Settings& s) { s.limitMinutes = 0; });
    openPanel();
    h->tap("panel_limit");  // 10 min, remembered
    h->tap("panel_close");
    h->wait(9 * 60);
    launchOn(keep);
    EXPECT_FALSE(corner().breakDue());
    h->wait(70);
    EXPECT_TRUE(corner().breakDue()) << "nine minutes before the restart, and a minute after";
    launchOn(keep);
    EXPECT_TRUE(corner().breakDue()) << "a restart on the break";
    keep.day = "2027-01-03";
    launchOn(keep);
    EXPECT_FALSE(corner().breakDue()) << "a new day";
}

// A damaged or foreign text is ignored whole, with one warning: every value
// is range-checked, and nothing of a bad text is taken.
TEST_F(Remembering, ADamagedOrHostileTextIsIgnoredWithOneWarning) {
    const char* texts[] = {
        "garbage",
        R"({"version": 2, "settings": {"music": "off"}})",
        R"({"version": 1, "settings": {"music": "off", "time-limit": "99999"}})",
        R"({"version": 1, "settings": {"music": "off", "scan": 3}})",
        R"({"version": 1, "settings": {"music": "off", "music": "on"}})",
        R"({"version": 1, "settings": {"music": "off"}, "played": -5})",
        R"({"version": 1, "settings": {"music": "off"}, "played": 1e300, "day": "2027-01-02"})",
        R"({"version": 1, "settings": ["music"]})",
        R"([1, 2, 3])",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        MemoryKeep keep;
        keep.text = text;
        launchOn(keep);
        EXPECT_TRUE(corner().settings().music) << "nothing of it taken";
        EXPECT_FALSE(corner().breakDue());
        EXPECT_EQ(warnings(), 1);
    }
}

// Forget empties the keep, and nothing more is written this run.
TEST_F(Remembering, ForgetKeepsNothingMore) {
    MemoryKeep keep;
    launchOn(keep);
    openPanel();
    h->tap("panel_music");
    ASSERT_TRUE(keep.text);
    auto note = [&] { return e().find("panel_note").label().text; };
    EXPECT_EQ(e().find("panel_forget_label").label().text, "Forget settings");
    EXPECT_EQ(note(), "This device remembers these settings and today's play time; Forget keeps nothing more.");
    h->tap("panel_forget");
    EXPECT_FALSE(keep.text);
    EXPECT_EQ(e().find("panel_forget_label").label().text, "Nothing kept");
    EXPECT_EQ(note(), "This device keeps nothing: these settings end when the game does.") << "the note tells the truth";
    int writes = keep.writes;
    h->tap("panel_sounds");
    h->tap("panel_close");
    h->wait(120);
    EXPECT_EQ(keep.writes, writes);
    launchOn(keep);
    EXPECT_TRUE(corner().settings().music) << "the defaults again";
}

}  // namespace
