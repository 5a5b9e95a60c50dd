// The services that outlive a scene: the game state, the music object, the
// sound handlers and the advert manager, played on the real menu scene.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/menu_launch.h"
#include "shared/services/sound_controller.h"

namespace {

using menutest::Launch;
using nlohmann::json;

using Services = Launch;

// Checks the object's address as well as its fields across a reload of the menu, so a state
// rebuilt in the same place would still be caught by the lost values.
TEST_F(Services, GameStateIsOneObjectThatStartsAtZeroAndSurvivesSceneLoads) {
    launch();
    GameManager& g = GameManager::Instance();
    EXPECT_EQ(&g, &GameManager::Instance());
    EXPECT_EQ(g.selected, 0);
    EXPECT_EQ(g.save, 0);
    EXPECT_EQ(g.kill, 0);
    EXPECT_EQ(g.m, 0);
    EXPECT_EQ(g.tryy, 0);
    EXPECT_EQ(g.s, "");

    // Values other than the 0 and empty string checked above, so that surviving the reload can be
    // told from being reset.
    g.save = 7;
    g.s = "f3";
    h->wait(1);
    h->load(0);
    h->wait(1);
    EXPECT_EQ(&GameManager::Instance(), &g);
    EXPECT_EQ(GameManager::Instance().save, 7);
    EXPECT_EQ(GameManager::Instance().s, "f3");

    // A new launch starts from zero again.
    launch();
    // Instance() is asked again instead of reading through g, because the second launch may have
    // put another object in place of the one g refers to.
    EXPECT_EQ(GameManager::Instance().save, 0);
    EXPECT_EQ(GameManager::Instance().s, "");
}

TEST_F(Services, MusicPlaysOnceAndKeepsPlayingWhenTheMenuIsLoadedAgain) {
    launch();
    h->wait(3);
    // This handle is taken before the reloads; the comparisons with it further down tell the same
    // object from a new one of the same name.
    th::Obj music = obj("music");
    ASSERT_NE(BgSoundController::Instance(), nullptr);
    EXPECT_EQ(BgSoundController::Instance()->object(), music);
    EXPECT_EQ(audio.count("music"), 1);

    // The menu scene brings a music object of its own on each load, as the next test shows, so
    // every round gives a duplicate the chance to stay or to start playing. A restart per load
    // would bring the play count to 4.
    for (int reload = 0; reload < 3; ++reload) {
        h->load(0);
        h->wait(1.5f);
    }
    // The first music object is still the only one, and was never restarted.
    int musicObjects = 0;
    // Counted by name over all objects, since obj("music") hands back a single one and would not
    // show a duplicate.
    for (th::Obj o : e().objects()) musicObjects += o.name() == "music";
    EXPECT_EQ(musicObjects, 1);
    EXPECT_EQ(obj("music"), music);
    EXPECT_TRUE(music.soundPlaying());
    EXPECT_EQ(audio.count("music"), 1);
    EXPECT_EQ(std::count(audio.stops.begin(), audio.stops.end(), "music"), 0);
    EXPECT_EQ(BgSoundController::Instance()->object(), music);
}

// Reloading after the destroy shows the other half of the rule: with no live instance, the scene's
// own music object takes the place and plays.
TEST_F(Services, ADestroyedMusicObjectCountsAsAbsent) {
    launch();
    h->frames(2);
    obj("music").destroy();
    h->frames(1);
    EXPECT_EQ(BgSoundController::Instance(), nullptr);
    h->load(0);
    h->frames(2);
    ASSERT_NE(BgSoundController::Instance(), nullptr);
    EXPECT_EQ(BgSoundController::Instance()->object(), obj("music"));
    // One play from the first music object and one from its replacement; the record in audio runs
    // on across the load.
    EXPECT_EQ(audio.count("music"), 2);
}

TEST_F(Services, SoundHandlersStartAndStopOnlyWhenNeeded) {
    launch();
    h->frames(1);
    th::Obj host = obj("menu");
    // The behaviour is added by its class name to an object of the menu, which lets callMethod
    // below reach SoundPlaying and SoundStop by name.
    ASSERT_NE(host.addBehaviour("SoundController"), nullptr);
    struct Case {
        const char* name;
        bool playingBefore;
        const char* method;
        bool playingAfter;
        int newPlays;
    } cases[] = {
        {"start a silent sound", false, "SoundPlaying", true, 1},
        {"a playing sound is not restarted", true, "SoundPlaying", true, 0},
        {"stop a playing sound", true, "SoundStop", false, 0},
        {"stopping a silent sound does nothing", false, "SoundStop", false, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        th::Obj click = obj("click");
        // The cases share one launch, and the first ends with the click still playing, so each
        // begins by silencing it before setting up its own state.
        click.stopSound();
        if (c.playingBefore) click.playSound();
        // Both counts are taken after the setup, whose own play and stop are recorded too. In the
        // second case playSound() is already in plays, so the expected difference is 0.
        int plays = audio.count("click");
        size_t stops = audio.stops.size();
        e().callMethod(host, c.method, "click");
        EXPECT_EQ(click.soundPlaying(), c.playingAfter);
        EXPECT_EQ(audio.count("click") - plays, c.newPlays);
        // Only a stop of a playing sound reaches the device.
        EXPECT_EQ(audio.stops.size() - stops, size_t(c.playingBefore && !c.playingAfter));
    }
}

TEST_F(Services, FirstStartBringsUpTheAdvertsWithChildDirectedRequests) {
    struct Case {
        bool videoSupported;
        std::vector<std::string> calls;
    } cases[] = {
        {false,
         {"bannerCreate", "bannerLoad", "bannerShow", "interstitialCreate", "interstitialLoad", "videoSupported"}},
        {true,
         {"bannerCreate", "bannerLoad", "bannerShow", "interstitialCreate", "interstitialLoad", "videoSupported",
          "videoInit"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.videoSupported ? "video supported" : "no video");
        // Must be set before the frame below, in which the first start asks whether video is
        // supported; videoInit follows only on a yes.
        ads.supported = c.videoSupported;
        launch();
        h->frames(1);
        // The whole list is compared, so a missing, extra or reordered call fails. The second case
        // also relies on launch() beginning with an empty record.
        EXPECT_EQ(adCalls(), c.calls);
        auto* banner = last("bannerCreate");
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(arg(*banner, "unit"), "tinyhands-banner-main");
        EXPECT_EQ(arg(*banner, "size"), "SMART_BANNER");
        EXPECT_EQ(arg(*banner, "edge"), "top");
        // The handles tie the calls together: what is loaded and shown must be the banner that was
        // just created.
        EXPECT_EQ(arg(*last("bannerLoad"), "handle"), arg(*banner, "handle"));
        EXPECT_EQ(arg(*last("bannerShow"), "handle"), arg(*banner, "handle"));
        EXPECT_EQ(arg(*last("interstitialCreate"), "unit"), "tinyhands-interstitial-main");
        for (const char* op : {"bannerLoad", "interstitialLoad"}) EXPECT_EQ(arg(*last(op), "childDirected"), "true");
        if (c.videoSupported) {
            EXPECT_EQ(arg(*last("videoInit"), "gameId"), "tinyhands-video");
            EXPECT_EQ(arg(*last("videoInit"), "testMode"), "false");
        }
        EXPECT_TRUE(TsAdsManager::FirstTimeFlag);
        EXPECT_EQ(TsAdsManager::BannerPosLoc, "Top");
        EXPECT_EQ(TsAdsManager::AccountNameLoc, "MapleLarkWorks");
        EXPECT_EQ(TsAdsManager::GooglePackageLoc, "org.tinyhands.game");
    }
}

TEST_F(Services, FirstStartHappensOncePerLaunchAcrossMenuReloads) {
    launch();
    // The first start falls within this wait, so the counts of 1 below mean that the three reloads
    // added nothing; a start per load would give 4.
    h->wait(2);
    for (int i = 0; i < 3; ++i) {
        h->load(0);
        h->wait(1);
    }
    EXPECT_EQ(calls("bannerCreate"), 1);
    EXPECT_EQ(calls("bannerShow"), 1);
    EXPECT_EQ(calls("interstitialCreate"), 1);
    EXPECT_EQ(calls("videoSupported"), 1);
}

TEST_F(Services, BannerSitsAtTheConfiguredEdge) {
    struct Case {
        const char* position;
        const char* edge;
    } cases[] = {{"Top", "top"}, {"Bottom", "bottom"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.position);
        // The setting goes in through the scene data and is checked at both ends: unchanged in
        // BannerPosLoc, and in lower case as the edge passed to bannerCreate.
        launch({menutest::menuWithAds({{"BannerPosition", c.position}})});
        h->frames(1);
        EXPECT_EQ(TsAdsManager::BannerPosLoc, c.position);
        EXPECT_EQ(arg(*last("bannerCreate"), "edge"), c.edge);
    }
}

TEST_F(Services, LoadMoreFunOpensEachAccountsOwnList) {
    // The identifiers are written without spaces but the publishers searched for may have them, so
    // the address cannot be had by just appending the identifier.
    struct Case {
        const char* account;
        const char* address;
    } cases[] = {
        {"MapleLarkWorks", "market://search?q=pub:Maple Lark Works"},
        {"QuillberryLabs", "market://search?q=pub:Quillberry Labs"},
        {"OrchidPeak", "market://search?q=pub:Orchid Peak"},
        {"CobaltHarbor", "market://search?q=pub:Cobalt Harbor"},
        {"VelvetOtter", "market://search?q=pub:Velvet Otter"},
        {"AmberCrest", "market://search?q=pub:Amber Crest"},
        {"Pinwheelo", "market://search?q=pub:Pinwheelo"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.account);
        launch({menutest::menuWithAds({{"GameAccount", c.account}})});
        h->frames(1);
        EXPECT_EQ(TsAdsManager::AccountNameLoc, c.account);
        TsAdsManager::LoadMoreFun();
        EXPECT_EQ(calls("openUrl"), 1);
        EXPECT_EQ(arg(*last("openUrl"), "url"), c.address);
    }
    // An identifier outside the table opens nothing.
    TsAdsManager::AccountNameLoc = "Nobody";
    // The field was overwritten after the start, so LoadMoreFun has to read it at the time of the
    // call. The count stays at the 1 left by the last launch of the loop.
    TsAdsManager::LoadMoreFun();
    EXPECT_EQ(calls("openUrl"), 1);
}

TEST_F(Services, RateUsOpensTheGamesStorePage) {
    struct Case {
        const char* package;
        const char* url;
    } cases[] = {
        {"org.tinyhands.game", "market://details?id=org.tinyhands.game"},
        {"", "market://details?id="},  // the store decides what to show
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.package);
        launch({menutest::menuWithAds({{"GooglePackage", c.package}})});
        h->frames(1);
        // The page can be opened in two ways, by a method called by name on the scene's advert
        // object and by the static function, hence two openUrl calls.
        e().callMethod(obj("ads"), "rateus");
        TsAdsManager::RateUs();
        ASSERT_EQ(calls("openUrl"), 2);
        // Goes through every recorded call, because last("openUrl") would check the static
        // function's address and miss the one before it.
        for (auto& call : e().services().calls())
            if (call.op == "openUrl") {
                EXPECT_EQ(arg(call, "url"), c.url);
            }
    }
}

TEST_F(Services, VideoAdFallsBackToTheInterstitialAndOnlyTheNewestInterstitialIsShown) {
    struct Case {
        bool ready;
        std::vector<std::string> calls;
    } cases[] = {
        {false, {"videoReady", "interstitialShow"}},
        {true, {"videoReady", "videoShow"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.ready ? "video ready" : "no video ready");
        launch();
        h->frames(1);
        // Drops the calls of the first start, so the list compared below holds just what
        // ShowVideoAd did.
        e().services().clearCalls();
        // Can be set after the start, unlike supported: readiness is asked anew at each
        // ShowVideoAd, which is why videoReady leads both lists.
        ads.ready = c.ready;
        TsAdsManager::ShowVideoAd();
        EXPECT_EQ(adCalls(), c.calls);
    }
    ads.ready = false;
    // Two more interstitials on the loop's last launch, besides the one made at its start; the
    // handle of the second must replace the earlier ones.
    TsAdsManager::InitializeInterstitial();
    TsAdsManager::InitializeInterstitial();
    int second = std::stoi(arg(*last("interstitialCreate"), "handle"));
    EXPECT_EQ(TsAdsManager::interstitial, second);
    TsAdsManager::ShowInterstitial();
    EXPECT_EQ(arg(*last("interstitialShow"), "handle"), std::to_string(second));
}

TEST_F(Services, ShowAndHideBeforeTheFirstStartAreLoggedNoOps) {
    launch();  // loaded and awake, not yet started
    // The test depends on launch() not running a frame; if the manager had already started, the
    // calls below would reach the advert service.
    ASSERT_FALSE(TsAdsManager::FirstTimeFlag);
    TsAdsManager::ShowInterstitial();
    TsAdsManager::ShowVideoAd();
    TsAdsManager::VisibleBanner();
    TsAdsManager::HideBanner();
    EXPECT_TRUE(adCalls().empty());
    for (const char* op : {"ShowInterstitial", "ShowVideoAd", "VisibleBanner", "HideBanner"})
        EXPECT_TRUE(logged(std::string(op) + " before the advert manager started")) << op;

    // Once started, the banner can be shown and hidden.
    h->frames(1);
    // Without this the bannerShow of the first start would be in the list compared below.
    e().services().clearCalls();
    TsAdsManager::HideBanner();
    TsAdsManager::VisibleBanner();
    EXPECT_EQ(adCalls(), (std::vector<std::string>{"bannerHide", "bannerShow"}));
}

TEST_F(Services, StaticOperationsAreSafeWhenTheLaunchsEngineIsGone) {
    launch();
    h->frames(1);
    EXPECT_TRUE(TsAdsManager::FirstTimeFlag);
    h.reset();  // the launch's engine goes, and its fields with it
    // The flag was true a moment ago and reads false without being reset here: the static fields
    // hold the state of the current launch, not of the process.
    EXPECT_FALSE(TsAdsManager::FirstTimeFlag);
    // With the engine gone, the messages are looked for on stderr instead of through logged(), and
    // their wording differs from that of a manager not yet started.
    testing::internal::CaptureStderr();
    TsAdsManager::ShowInterstitial();
    TsAdsManager::ShowVideoAd();
    TsAdsManager::InitializeInterstitial();
    TsAdsManager::VisibleBanner();
    TsAdsManager::HideBanner();
    TsAdsManager::RateUs();
    TsAdsManager::LoadMoreFun();
    std::string said = testing::internal::GetCapturedStderr();
    // Each one says it did nothing; none reached the dead engine (the sanitizer build checks that).
    for (const char* op : {"ShowInterstitial", "ShowVideoAd", "InitializeInterstitial", "VisibleBanner", "HideBanner",
                           "RateUs", "LoadMoreFun"})
        EXPECT_NE(said.find(std::string(op) + " with no advert manager"), std::string::npos) << op;
}

}  // namespace
