#pragma once
// Every text the game shows or speaks, one table per language, read from
// assets/strings/ (languages.json lists them; <code>.json maps keys to texts).
// The English table is the default and the fallback: a key a language lacks
// reads in English, and a key no table holds reads as the key itself, so a
// fault shows on the screen instead of an empty label.
//
// The tables are process-wide data; the current language is the one the
// newest engine was made with (EngineConfig::language), until setLanguage.
// A table is read when first asked for: English with the list, another when
// a language is picked, so a launch parses two tables, not all of them.
// Does not do: plural rules or number formatting beyond filling {name}s.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace th {

// The current language's text for a key.
const std::string& tr(std::string_view key);
// The same with each {name} in it replaced: trWith("corner.limit_minutes", {{"n", "10"}}).
std::string trWith(std::string_view key, std::initializer_list<std::pair<std::string_view, std::string_view>> fill);

struct Language {
    std::string code;  // "es"
    std::string name;  // its own name, "Español"
    bool rtl = false;  // written right to left
    std::string font;  // the font its script needs beside the game's own ("arabic"); empty: none
};

// Reads the list and the English table under `assetsDir`/strings, once per
// folder; a folder with no tables of its own (a test's) keeps the game's.
// False, with the reason, when either is broken (then the tables loaded
// before stay).
bool loadStrings(const std::string& assetsDir, std::string* error = nullptr);
// Loads the folder as loadStrings does and reads every language's table now
// (the scene checker's and the tests' look at them all): false with the
// first broken one's reason.
bool checkStrings(const std::string& assetsDir, std::string* error = nullptr);
const std::vector<Language>& languages();
const Language& language();  // the current one
// False for a code with no table, or whose table cannot be read (then the
// reason is in `error`, the same on every try); either way nothing changes.
bool setLanguage(std::string_view code, std::string* error = nullptr);
// True when the English table holds the key (the scene checker's test).
bool hasText(std::string_view key);
// Every key of a language's table, for the tests that check them all; none
// when it cannot be read.
std::vector<std::string> textKeys(std::string_view code);

// The table a system language tag asks for: "es-MX", "pt_BR.UTF-8",
// "zh-Hans-CN" give "es", "pt", "zh"; empty when no table fits ("C", "sv").
std::string languageFor(std::string_view tag);
// The desktop's language from LC_ALL, LC_MESSAGES, LANG and LANGUAGE (a
// colon list of preferences), in the order the C library reads them; empty
// when none names a table.
std::string systemLanguage();

}  // namespace th
