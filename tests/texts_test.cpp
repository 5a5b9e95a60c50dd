// Every text of every language, set as the game sets it: each label that is
// held to a width fits it at its size, and no letter is missing from the fonts
// the game draws that language with. Every language has every key.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "app/register.h"
#include "corner/settings.h"
#include "corner/tiles.h"
#include "platform/engine.h"
#include "platform/harness/harness.h"
#include "platform/render/font.h"
#include "platform/scene_loader.h"
#include "platform/text/strings.h"

namespace {

// The fonts a language's texts are drawn with, as the window and the page load them.
class Fonts {
public:
    Fonts() {
        std::string why;
        EXPECT_TRUE(andika_.load(th::defaultAssetsDir() + "/fonts/Andika-Regular.ttf", why)) << why;
    }
    std::vector<const th::render::FontFile*> of(const th::Language& l) {
        std::vector<const th::render::FontFile*> out{&andika_};
        if (l.font.empty()) return out;
        auto [it, fresh] = scripts_.try_emplace(l.font);
        std::string why;
        if (fresh) {
            EXPECT_TRUE(it->second.load(std::string(TH_COOKED_FONTS) + "/" + l.font + ".otf", why)) << why;
        }
        out.push_back(&it->second);
        return out;
    }

private:
    th::render::FontFile andika_;
    std::map<std::string, th::render::FontFile> scripts_;
};

// The texts a label can show in the current language: its key's, or what the
// corner writes into it.
std::vector<std::string> textsOf(const std::string& object, const th::Label& l) {
    std::vector<std::string> out;
    if (!l.key.empty()) out.push_back(th::tr(l.key));
    if (object == "gate_question" || object == "gate_question2")
        for (int a = 5; a <= 19; ++a)
            for (int b = 5; b <= 19; ++b)
                out.push_back(th::trWith("gate.sum", {{"a", th::tr("gate.n" + std::to_string(a))},
                                                      {"b", th::tr("gate.n" + std::to_string(b))}}));
    if (object == "gate_rest_time")
        for (int n = 1; n <= 20; ++n)
            out.push_back(n == 1 ? th::tr("gate.try_again_1") : th::trWith("gate.try_again", {{"n", std::to_string(n)}}));
    if (object == "panel_tile_label")
        for (const corner::Tile& t : corner::tiles())
            for (int v = 0; v < 4; ++v) {
                corner::Settings s;
                s.music = s.sounds = s.kiosk = s.tapToMove = v % 2;
                s.limitMinutes = corner::kLimitSteps[v];
                s.switches = v % 3;
                s.scanSeconds = v == 3 ? corner::kMaxScan : corner::kMinScan + v;
                s.turnClock = corner::Settings::TurnClock(v % 3);
                s.quiet = v % 3;
                s.mono = v % 2;
                s.voice = v % 2 ? corner::Settings::Voice::On : corner::Settings::Voice::Off;
                out.push_back(t.text(s));
            }
    return out;
}

TEST(Texts, EveryLabelFitsItsBoxInEveryLanguageWithNoMissingLetter) {
    th::Registry reg;
    registerGame(reg);
    Fonts fonts;
    std::string assets = th::defaultAssetsDir();
    int held = 0;
    for (const char* scene : {"menu", "corner", "break", "mini"}) {
        auto parsed = th::parseSceneFile(assets + "/scenes/" + scene + ".json", assets, reg);
        ASSERT_TRUE(std::holds_alternative<th::SceneData>(parsed)) << std::get<th::SceneError>(parsed).message;
        for (const th::Language& lang : th::languages()) {
            ASSERT_TRUE(th::setLanguage(lang.code));
            auto chain = fonts.of(lang);
            for (auto& o : std::get<th::SceneData>(parsed).objects) {
                if (!o.label || o.label->width <= 0) continue;
                held += lang.code == "en";
                // At the pixels a 1280x720 screen gives it (112.5 a world unit).
                int px = std::max(4, int(std::lround(o.label->size * 112.5f)));
                for (const std::string& text : textsOf(o.name, *o.label)) {
                    long w = 0, h = 0;
                    int missing = 0;
                    ASSERT_TRUE(th::render::measureText(chain, text, px, w, h, &missing)) << text;
                    float k = o.label->size / float(px);
                    std::string where = std::string(scene) + " " + o.name + " [" + lang.code + "] \"" + text + "\"";
                    EXPECT_LE(float(w) * k, o.label->width) << where << " is too wide (" << float(w) * k << ")";
                    EXPECT_EQ(missing, 0) << where << " has letters its fonts lack";
                }
            }
        }
    }
    th::setLanguage("en");
    EXPECT_GE(held, 30) << "the scenes' labels are held to their widths";
}

// The texts no width holds (spoken words, the page's lines) draw too.
TEST(Texts, EveryTextOfEveryLanguageHasItsLetters) {
    Fonts fonts;
    for (const th::Language& lang : th::languages()) {
        ASSERT_TRUE(th::setLanguage(lang.code));
        auto chain = fonts.of(lang);
        for (const std::string& key : th::textKeys(lang.code)) {
            long w = 0, h = 0;
            int missing = 0;
            ASSERT_TRUE(th::render::measureText(chain, th::tr(key), 32, w, h, &missing)) << key;
            EXPECT_EQ(missing, 0) << lang.code << " " << key << ": \"" << th::tr(key) << "\"";
        }
    }
    th::setLanguage("en");
}


}  // namespace

namespace {

TEST(Texts, EveryLanguageHasEveryKeyAndNoOther) {
    std::string why;
    ASSERT_TRUE(th::checkStrings(th::defaultAssetsDir(), &why)) << why;
    auto english = th::textKeys("en");
    std::set<std::string> want(english.begin(), english.end());
    for (const th::Language& lang : th::languages()) {
        auto keys = th::textKeys(lang.code);
        std::set<std::string> have(keys.begin(), keys.end());
        for (auto& k : want) EXPECT_TRUE(have.count(k)) << lang.code << " lacks " << k;
        for (auto& k : have) EXPECT_TRUE(want.count(k)) << lang.code << " has " << k << ", which English lacks";
        EXPECT_NE(th::tr("language.name"), "") << lang.code;
    }
}

// Arabic letters join: the shaped word is narrower than its letters set
// apart, in their isolated forms; and an Arabic line runs right to left.
TEST(Texts, ArabicIsShapedAndRunsRightToLeft) {
    if (!th::render::shapes()) GTEST_SKIP() << "this build sets text unshaped";
    Fonts fonts;
    ASSERT_TRUE(th::setLanguage("ar"));
    auto chain = fonts.of(th::language());
    auto width = [&](const std::string& s) {
        long w = 0, h = 0;
        EXPECT_TRUE(th::render::measureText(chain, s, 64, w, h)) << s;
        return w;
    };
    long apart = 0;
    for (const char* letter : {"س", "ل", "ا", "م"}) apart += width(letter);
    EXPECT_LT(width("سلام"), apart * 9 / 10);
    // The game's Latin name opening an Arabic sentence ends up at its right end.
    th::render::TextBitmap mixed, name;
    ASSERT_TRUE(th::render::renderText(chain, "Tiny Hands سلام", 64, mixed));
    ASSERT_TRUE(th::render::renderText(chain, "Tiny Hands", 64, name));
    auto inkLeftOf = [](const th::render::TextBitmap& b, int x1) {
        long ink = 0;
        for (int y = 0; y < b.h; ++y)
            for (int x = 0; x < x1; ++x) ink += b.alpha[size_t(y) * size_t(b.w) + size_t(x)];
        return ink;
    };
    int split = mixed.w - name.w;
    EXPECT_GT(split, 0);
    // The name's ink, drawn at the right end, matches the name alone; none of it left of there.
    long total = inkLeftOf(mixed, mixed.w), arabicPart = inkLeftOf(mixed, split);
    EXPECT_NEAR(double(total - arabicPart), double(inkLeftOf(name, name.w)), double(inkLeftOf(name, name.w)) * 0.15);
    th::setLanguage("en");
}

}  // namespace
