// The string tables: a language's text, English where it has none, the key
// itself where no table has it; the system's language; labels that follow a
// change of language at once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/engine.h"
#include "platform/engine_internal.h"
#include "platform/harness/harness.h"
#include "platform/scene_loader.h"
#include "platform/text/strings.h"
#include "support/probe.h"

namespace {

// An assets folder with two small tables of its own, and three languages whose
// tables cannot be read (one with a number for a text, one with a key twice,
// one missing); the game's tables come back when it goes.
class Tables {
public:
    Tables() {
        dir_ = std::filesystem::temp_directory_path() / ("th-strings-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "strings");
        std::ofstream(dir_ / "strings/languages.json") << R"({"languages": [
            {"code": "en", "name": "English", "font": "a.ttf"},
            {"code": "es", "name": "Español", "font": "a.ttf"},
            {"code": "de", "name": "Deutsch", "font": "a.ttf"},
            {"code": "fr", "name": "Français", "font": "a.ttf"},
            {"code": "pl", "name": "Polski", "font": "a.ttf"}]})";
        std::ofstream(dir_ / "strings/de.json") << R"({"hi": 3})";
        std::ofstream(dir_ / "strings/fr.json") << R"({"hi": "Salut", "hi": "Bonjour"})";
        std::ofstream(dir_ / "strings/en.json") << R"({"hi": "Hello", "only.en": "Only English", "n": "{n} of {n}"})";
        std::ofstream(dir_ / "strings/es.json") << R"({"hi": "Hola", "n": "{n} de {n}"})";
        std::string why;
        EXPECT_TRUE(th::loadStrings(dir(), &why)) << why;
    }
    ~Tables() {
        th::loadStrings(th::defaultAssetsDir());
        th::setLanguage("en");
        std::filesystem::remove_all(dir_);
    }
    std::string dir() const { return dir_.string(); }

private:
    std::filesystem::path dir_;
};

// A table is read when its language is first picked, so a launch never meets
// the ones it does not pick. One that cannot be read keeps the language there
// was and is one warning however often it is picked; a launch that picks it
// is in English; the checker reads every table and finds it.
TEST(Strings, ATableThatCannotBeReadIsFoundWhenPickedAndByTheChecker) {
    Tables t;  // loaded, though three of its tables cannot be read
    th::Registry reg;
    th::EngineConfig cfg;
    cfg.assetsDir = t.dir();
    struct Case {
        const char* code;
        const char* says;
    } cases[] = {{"de", "strings/de.json: /hi: expected a text"},
                 {"fr", "strings/fr.json: /hi: expected each key once in its object, found twice"},
                 {"pl", "strings/pl.json cannot be opened"}};
    auto count = [](th::Engine& e, const std::string& says) {
        int n = 0;
        for (auto& l : e.log().lines()) n += l.text.find(says) != std::string::npos;
        return n;
    };
    for (auto& c : cases) {
        {
            cfg.language = "es";
            th::Engine e(reg, cfg);
            EXPECT_EQ(count(e, c.says), 0) << c.code;
            for (int i = 0; i < 2; ++i) {
                EXPECT_FALSE(e.setLanguage(c.code));
                EXPECT_EQ(th::language().code, "es") << c.code;
                EXPECT_EQ(th::tr("hi"), "Hola") << c.code;
            }
            EXPECT_EQ(count(e, c.says), 1) << c.code;
            std::string why;
            EXPECT_FALSE(th::setLanguage(c.code, &why));
            EXPECT_NE(why.find(c.says), std::string::npos) << why;
            EXPECT_TRUE(th::textKeys(c.code).empty()) << c.code;
        }
        cfg.language = c.code;
        th::Engine e(reg, cfg);
        EXPECT_EQ(th::language().code, "en") << c.code;
        EXPECT_EQ(count(e, std::string(c.says) + ": English"), 1) << c.code;
    }
    std::string why;
    EXPECT_FALSE(th::checkStrings(t.dir(), &why));
    EXPECT_NE(why.find(cases[0].says), std::string::npos) << why;
    EXPECT_TRUE(th::checkStrings(th::defaultAssetsDir(), &why)) << why;
}

TEST(Strings, ALanguageFallsBackToEnglishAndThenToTheKey) {
    Tables t;
    ASSERT_TRUE(th::setLanguage("es"));
    EXPECT_EQ(th::tr("hi"), "Hola");
    EXPECT_EQ(th::tr("only.en"), "Only English");
    EXPECT_EQ(th::tr("no.such.key"), "no.such.key");
    EXPECT_EQ(th::trWith("n", {{"n", "3"}}), "3 de 3");
    EXPECT_EQ(th::language().name, "Español");
    EXPECT_FALSE(th::setLanguage("xx"));
    EXPECT_EQ(th::language().code, "es") << "an unknown code changes nothing";
}

TEST(Strings, ASystemTagFindsItsTable) {
    Tables t;
    struct Case {
        const char* tag;
        const char* code;
    } cases[] = {{"es", "es"},       {"es-MX", "es"}, {"es_ES.UTF-8", "es"}, {"ES", "es"},
                 {"en_GB@euro", "en"}, {"C", ""},     {"POSIX", ""},         {"sv_SE", ""}, {"", ""}};
    for (auto& c : cases) EXPECT_EQ(th::languageFor(c.tag), c.code) << c.tag;

    struct Env {
        const char *lcAll, *lang, *language, *want;
    } envs[] = {
        {nullptr, "es_ES.UTF-8", nullptr, "es"},
        {"en_US.UTF-8", "es_ES.UTF-8", nullptr, "en"},  // LC_ALL over LANG
        {nullptr, "en_US.UTF-8", "sv:es", "es"},       // the first listed preference with a table
        {nullptr, "C", "es", ""},                      // the C locale hears no LANGUAGE
        {nullptr, nullptr, nullptr, ""},
    };
    auto set = [](const char* name, const char* v) { v ? ::setenv(name, v, 1) : ::unsetenv(name); };
    for (auto& e : envs) {
        set("LC_ALL", e.lcAll);
        set("LC_MESSAGES", nullptr);
        set("LANG", e.lang);
        set("LANGUAGE", e.language);
        EXPECT_EQ(th::systemLanguage(), e.want) << (e.lang ? e.lang : "-") << " " << (e.language ? e.language : "-");
    }
    set("LC_ALL", nullptr);
    set("LANG", nullptr);
    set("LANGUAGE", nullptr);
}

TEST(Strings, ABrokenTableIsOneLineAndKeepsTheTablesBefore) {
    Tables t;
    auto dir = std::filesystem::path(t.dir()) / "broken";
    std::filesystem::create_directories(dir / "strings");
    std::ofstream(dir / "strings/languages.json") << R"({"languages": [{"code": "en", "name": "English", "font": "a.ttf"}]})";
    std::ofstream(dir / "strings/en.json") << R"({"hi": 3})";
    std::string why;
    EXPECT_FALSE(th::loadStrings(dir.string(), &why));
    EXPECT_NE(why.find("en.json: /hi: expected a text"), std::string::npos) << why;
    EXPECT_EQ(th::tr("hi"), "Hello");
    std::ofstream(dir / "strings/languages.json") << R"({"languages": [{"code": "../en", "name": "x", "font": "a.ttf"}]})";
    EXPECT_FALSE(th::loadStrings(dir.string(), &why));
    EXPECT_NE(why.find("a language code is lower-case letters"), std::string::npos) << why;
}

TEST(Strings, LabelsWithAKeyFollowTheLanguageAtOnce) {
    Tables t;
    th::Registry reg;
    probe::registerAll(reg);
    th::EngineConfig cfg;
    cfg.assetsDir = t.dir();
    cfg.language = "es";
    th::Engine e(reg, cfg);
    auto parsed = th::parseSceneText(
        R"({"objects": [{"name": "a", "label": {"key": "hi"}}, {"name": "b", "label": {"text": "7"}}]})", "t.json",
        t.dir(), reg);
    ASSERT_TRUE(std::holds_alternative<th::SceneData>(parsed)) << std::get<th::SceneError>(parsed).message;
    th::instantiateScene(e, std::get<th::SceneData>(parsed));
    EXPECT_EQ(e.find("a").label().text, "Hola");
    EXPECT_TRUE(e.setLanguage("en"));
    EXPECT_EQ(e.find("a").label().text, "Hello");
    EXPECT_EQ(e.find("b").label().text, "7") << "a text with no key stays as it is";
    EXPECT_FALSE(e.setLanguage("xx"));
    EXPECT_EQ(e.find("a").label().text, "Hello");
}

TEST(Strings, AnUnknownLanguageIsOneWarningAndEnglish) {
    Tables t;
    th::Registry reg;
    th::EngineConfig cfg;
    cfg.assetsDir = t.dir();
    cfg.language = "xx";
    th::Engine e(reg, cfg);
    EXPECT_EQ(th::language().code, "en");
    int warnings = 0;
    for (auto& l : e.log().lines())
        if (l.text.find("unknown language xx") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);
}

}  // namespace
