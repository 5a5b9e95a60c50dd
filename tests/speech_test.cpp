// Spoken words, played through the harness with the real scene files: what
// is said and when, the music under it, the speaker icon, and the switches.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/register.h"
#include "autoplay/player.h"
#include "corner/grownups.h"
#include "support/game_test.h"
#include "platform/engine.h"
#include "platform/harness/harness.h"
#include "shared/speech/speaker.h"

namespace {

using corner::Settings;

// The music's volume, as the device is told it.
struct MusicAudio : th::AudioBackend {
    // Volume changes arrive with a voice number alone, so play() records which clip each number
    // stands for and setVolume() looks it up here.
    std::map<unsigned, std::string> clips;
    // Stays at -1 until a clip named "music" is played, so it can't be mistaken for silence, which
    // is 0.
    float music = -1;
    unsigned next = 1;
    unsigned play(const std::string& clip, float volume, bool) override {
        clips[next] = clip;
        if (clip == "music") music = volume;
        return next++;
    }
    void stop(unsigned) override {}
    void setVolume(unsigned voice, float volume) override {
        if (clips[voice] == "music") music = volume;
    }
};

// A device with voices for some languages only.
struct Voices : th::SpeechBackend {
    std::vector<std::string> languages{"en"};
    std::vector<std::string> said;
    bool hasVoice(const std::string& l) override { return std::find(languages.begin(), languages.end(), l) != languages.end(); }
    void speak(const std::string& text, const std::string&) override { said.push_back(text); }
};

// One MusicAudio serves every launch in a test; its clips and last music volume carry over from
// one launch to the next.
class Speech : public support::GameTest {
protected:
    MusicAudio audio;

    void launch(Settings s = {}) { startWithCorner(s, &audio); }
    void TearDown() override {
        // The audio member belongs to this class and is destroyed before the base fixture's
        // harness, so the engine must let go of it and be reset here. The null check covers a test
        // that ends with no launch up.
        if (h) h->engine().setAudio(nullptr);
        h.reset();
        // The closing is set outside the fixture, so a test that chose Home would otherwise pass
        // it on to the next one.
        autoplay::setClosing(autoplay::Closing::Replay);
    }
    std::vector<std::string> texts() {
        std::vector<std::string> t;
        for (auto& l : e().speech().spoken()) t.push_back(l.text);
        return t;
    }
    bool iconUp() { return e().find("corner_speaker").active(); }
};

TEST_F(Speech, TheWholeChainSaysEachScenesWordsOnceInOrderWithoutOverlapping) {
    launch();
    autoplay::setClosing(autoplay::Closing::Home);
    h->wait(3);
    EXPECT_TRUE(texts().empty()) << "the menu says nothing";
    EXPECT_FALSE(iconUp());
    for (int target = 1; target <= 7; ++target) ASSERT_TRUE(autoplay::playUntil(*h, target, 900)) << target;
    ASSERT_TRUE(autoplay::playUntil(*h, 0, 900));

    // Praise recurs between scenes, so it is only counted, while the other lines are compared in
    // exact order: nine of them plus six praises makes fifteen spoken.
    std::vector<std::string> scenes;  // the invitations, in the order the scenes came
    int praise = 0;
    for (auto& t : texts()) {
        if (t == game::sayText("say.praise")) ++praise;
        else scenes.push_back(t);
    }
    std::vector<std::string> expected;
    for (const char* k : {"say.s1", "say.s2", "say.s3", "say.mini", "say.save_the_toy", "say.ten_toys_saved", "say.s4", "say.s5", "say.s6"})
        expected.push_back(game::sayText(k));
    EXPECT_EQ(scenes, expected);
    EXPECT_EQ(praise, 6) << "one praise at each scene's celebration";
    const auto& spoken = e().speech().spoken();
    for (size_t i = 1; i < spoken.size(); ++i) {
        // A line that starts at 10 and lasts 2 seconds allows the next from 12 on; the tiny margin
        // absorbs rounding.
        EXPECT_GE(spoken[i].at, spoken[i - 1].at + th::Speech::secondsFor(spoken[i - 1].text) - 1e-6)
            << "\"" << spoken[i].text << "\" began over \"" << spoken[i - 1].text << "\"";
        EXPECT_EQ(spoken[i].language, "en");
    }
}

TEST_F(Speech, TheMusicDucksUnderTheWordsAndTheIconSaysThemAgain) {
    launch();
    ASSERT_TRUE(autoplay::playUntil(*h, 1, 120));
    h->frames(1);
    ASSERT_EQ(texts(), std::vector<std::string>{game::sayText("say.s1")});
    h->wait(0.5f);
    EXPECT_TRUE(iconUp());
    float ducked = audio.music;
    EXPECT_FLOAT_EQ(e().musicDuck(), 0.35f) << "ducked while the words are said";
    h->wait(4);
    EXPECT_FLOAT_EQ(e().musicDuck(), 1);
    // Dividing by the duck factor gives the full volume without knowing the setting: 0.21 while
    // ducked means 0.6 afterwards.
    EXPECT_NEAR(audio.music, ducked / 0.35f, 1e-4) << "the music back once they end";

    h->tap("corner_speaker");
    h->tap("corner_speaker");  // a second tap while they are said changes nothing
    // One line from the scene's start and one from the first tap.
    EXPECT_EQ(texts().size(), 2u);
    EXPECT_EQ(texts().back(), game::sayText("say.s1"));
}

TEST_F(Speech, SwitchesAndMissingVoicesSayNothingAndHideTheIcon) {
    struct Case {
        const char* what;
        Settings settings;
        bool speaks;
    };
    Settings off, mute, quietDesktop, askedDesktop;
    off.voice = Settings::Voice::Off;
    mute.music = mute.sounds = false;
    // The voice setting keeps its default here, so voiceByDefault decides; the next case sets it
    // to On, which wins over the same false default.
    quietDesktop.voiceByDefault = false;
    askedDesktop.voiceByDefault = false;
    askedDesktop.voice = Settings::Voice::On;
    for (const Case& c : {Case{"--no-voice", off, false}, Case{"--mute", mute, false},
                          Case{"the desktop by default", quietDesktop, false},
                          Case{"the desktop, asked", askedDesktop, true}}) {
        SCOPED_TRACE(c.what);
        launch(c.settings);
        ASSERT_TRUE(autoplay::playUntil(*h, 1, 120));
        h->wait(0.5f);
        EXPECT_EQ(texts().size(), c.speaks ? 1u : 0u);
        EXPECT_EQ(iconUp(), c.speaks);
        // Run by hand to detach the sound and end this launch before the next case; the framework
        // calls it once more after the test.
        TearDown();
    }

    // A device whose voices fit no word of the game's language.
    launch();
    Voices voices;
    voices.languages = {"fr"};
    e().speech().setBackend(&voices);
    ASSERT_TRUE(autoplay::playUntil(*h, 1, 120));
    h->wait(0.5f);
    // Words with no fitting voice are left out of the engine's own record too, not just kept from
    // the backend.
    EXPECT_TRUE(texts().empty());
    EXPECT_TRUE(voices.said.empty());
    EXPECT_FALSE(iconUp());
    // The voice list changes during the launch, and the next scene must notice. Only its own words
    // are expected, so the unsaid ones from scene 1 are not made up later.
    voices.languages = {"en"};
    h->load(2);
    h->wait(0.5f);
    EXPECT_EQ(voices.said, std::vector<std::string>{game::sayText("say.s2")});
    EXPECT_TRUE(iconUp());
    // The backend is a local that goes before the fixture's engine does, so it is detached first.
    e().speech().setBackend(nullptr);
}

}  // namespace
