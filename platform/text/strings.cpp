/*
 * Looks up the game's texts by key in the current language, then in English, and falls back to the
 * key itself. loadStrings reads a folder's language list and its English table; other tables are
 * read when a language is first chosen or its keys are asked for. All of it rests on one shared
 * state: the table sets by folder, the set in use and the index of the current language. Nothing
 * has to be loaded beforehand, since the lookups load the default folder themselves. The last
 * functions match system locale names to the listed languages.
 */
#include "strings.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "../files.h"
#include "../json_text.h"

#ifndef TH_ASSETS_DIR
#define TH_ASSETS_DIR "assets"
#endif

namespace th {

namespace {

using Table = std::map<std::string, std::string, std::less<>>;

// The three vectors run in parallel: index i is the same language in each. They keep their size
// once readTables returns, so pointers into texts stay good.
struct Tables {
    std::string dir;
    std::vector<Language> languages;
    // Beside languages, each read when first asked for; [0] is English, read
    // with the list.
    std::vector<std::optional<Table>> texts;
    std::vector<std::string> broken;  // why a table could not be read: it is not tried again
};

struct State {
    // Sets are kept here after another folder takes over, so going back reads no files and
    // references handed out by tr stay valid.
    std::map<std::string, std::shared_ptr<Tables>> byFolder;
    std::shared_ptr<Tables> tables;
    size_t current = 0;
    std::set<std::string, std::less<>> missing;  // keys no table holds, shown as themselves
};

State& state() {
    static State s;
    return s;
}

// Always false, so a caller can return it directly, or write "fail(...), nullptr" where it returns
// a pointer.
bool fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

// On failure out may already hold some texts, so the caller must throw it away.
bool readTable(const std::string& path, Table& out, std::string* error) {
    std::string why;
    auto bytes = readFile(path, FileKind::Strings, &why);
    if (!bytes) return fail(error, "string table " + path + " " + why);
    JsonFault fault;
    auto parsed = parseJsonText(*bytes, fault);
    if (!parsed) return fail(error, path + ": " + fault.pointer + ": expected " + fault.expected);
    if (!parsed->is_object()) return fail(error, path + ": expected an object of texts");
    for (auto& [k, v] : parsed->items()) {
        if (!v.is_string()) return fail(error, path + ": /" + k + ": expected a text");
        out.emplace(k, v.get<std::string>());
    }
    return true;
}

// Language i's table, read now if it was not yet.
const Table* textsOf(Tables& t, size_t i, std::string* error) {
    if (t.texts[i]) return &*t.texts[i];
    if (!t.broken[i].empty()) return fail(error, t.broken[i]), nullptr;
    Table texts;
    // The reason goes straight into broken, where being non-empty marks the table as failed. The
    // half-read table is a local and is dropped.
    if (!readTable(t.dir + "/" + t.languages[i].code + ".json", texts, &t.broken[i]))
        return fail(error, t.broken[i]), nullptr;
    return &t.texts[i].emplace(std::move(texts));
}

std::shared_ptr<Tables> readTables(const std::string& dir, std::string* error) {
    std::string listPath = dir + "/languages.json";
    std::string why;
    auto bytes = readFile(listPath, FileKind::Strings, &why);
    if (!bytes) return fail(error, listPath + " " + why), nullptr;
    JsonFault fault;
    // Faulty JSON becomes a null value here, so it ends in the same message as a list of the wrong
    // shape.
    nlohmann::json j = parseJsonText(*bytes, fault).value_or(nlohmann::json());
    if (!j.is_object() || !j.contains("languages") || !j["languages"].is_array() || j["languages"].empty())
        return fail(error, listPath + ": expected {\"languages\": [...]}"), nullptr;
    auto t = std::make_shared<Tables>();
    t->dir = dir;
    for (auto& l : j["languages"]) {
        if (!l.is_object() || !l.value("code", nlohmann::json()).is_string() ||
            !l.value("name", nlohmann::json()).is_string() || !l.value("font", nlohmann::json()).is_string())
            return fail(error, listPath + ": each language needs a code, a name and a font"), nullptr;
        Language lang{l["code"], l["name"], l.value("rtl", false), l["font"]};
        // Codes become file names: letters and '-' only.
        if (lang.code.empty() || lang.code.find_first_not_of("abcdefghijklmnopqrstuvwxyz-") != std::string::npos)
            return fail(error, listPath + ": a language code is lower-case letters: " + lang.code), nullptr;
        t->languages.push_back(std::move(lang));
    }
    // Index 0 is taken as English by the fallback in tr, by hasText and by the reset in
    // loadStrings.
    if (t->languages[0].code != "en") return fail(error, listPath + ": English comes first"), nullptr;
    t->texts.resize(t->languages.size());
    t->broken.resize(t->languages.size());
    // English is every other table's fallback: without it nothing is loaded.
    if (!textsOf(*t, 0, error)) return nullptr;
    return t;
}

// Null when even the default folder cannot be loaded; the next call then tries again.
Tables* tables() {
    State& s = state();
    if (!s.tables) loadStrings(TH_ASSETS_DIR);
    return s.tables.get();
}

}  // namespace

bool loadStrings(const std::string& assetsDir, std::string* error) {
    State& s = state();
    std::string dir = assetsDir + "/strings";
    auto it = s.byFolder.find(dir);
    if (it == s.byFolder.end()) {
        if (!fileReadable(dir + "/languages.json")) {
            // A test's folder without tables: the game's own, unless they are loaded.
            if (s.tables || assetsDir == TH_ASSETS_DIR) return true;
            return loadStrings(TH_ASSETS_DIR, error);
        }
        auto t = readTables(dir, error);
        if (!t) return false;
        it = s.byFolder.emplace(dir, std::move(t)).first;
    }
    // Loading the folder already in use changes nothing, the chosen language included.
    if (s.tables != it->second) {
        std::string code = s.tables ? s.tables->languages[s.current].code : "en";
        s.tables = it->second;
        // The old index may lie outside the new list, so English is set before the old code is
        // looked up. If the player had "de" and the new set has only "en" and "fr", setLanguage
        // fails and English stays.
        s.current = 0;
        setLanguage(code);
    }
    return true;
}

// Reads every table now, so a broken one shows up here and not when a player picks that language.
// Stops at the first fault.
bool checkStrings(const std::string& assetsDir, std::string* error) {
    if (!loadStrings(assetsDir, error)) return false;
    Tables* t = tables();
    if (!t) return fail(error, "no string tables");
    for (size_t i = 0; i < t->languages.size(); ++i)
        if (!textsOf(*t, i, error)) return false;
    return true;
}

const std::vector<Language>& languages() {
    static const std::vector<Language> none;
    const Tables* t = tables();
    return t ? t->languages : none;
}

const Language& language() {
    static const Language english{"en", "English", false, ""};
    const Tables* t = tables();
    return t ? t->languages[state().current] : english;
}

bool setLanguage(std::string_view code, std::string* error) {
    Tables* t = tables();
    if (!t) return code == "en";
    for (size_t i = 0; i < t->languages.size(); ++i)
        if (t->languages[i].code == code) {
            // The table is read before current moves: a broken one leaves the old language in
            // place, and tr can count on current having a table.
            if (!textsOf(*t, i, error)) return false;
            state().current = i;
            return true;
        }
    return false;
}

const std::string& tr(std::string_view key) {
    // The current table and English are always read: setLanguage and the load saw to it.
    if (const Tables* t = tables()) {
        const Table& mine = *t->texts[state().current];
        if (auto it = mine.find(key); it != mine.end()) return it->second;
        if (auto it = t->texts[0]->find(key); it != t->texts[0]->end()) return it->second;
    }
    // Each unknown key is stored once. Set nodes do not move, so the returned reference outlives
    // the caller's key.
    auto& missing = state().missing;
    auto it = missing.find(key);
    if (it == missing.end()) it = missing.emplace(key).first;
    return *it;
}

std::string trWith(std::string_view key, std::initializer_list<std::pair<std::string_view, std::string_view>> fill) {
    std::string out = tr(key);
    for (auto& [name, value] : fill) {
        std::string mark = "{" + std::string(name) + "}";
        // The search resumes after the inserted value, so a value holding its own mark cannot
        // loop. With n as 12, "{n} of {n}" becomes "12 of {n}", the search goes on from 2 and
        // finds the second mark at 6.
        for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + value.size()))
            out.replace(at, mark.size(), value);
    }
    return out;
}

// Asks English only: a key found just in another language's table gives false, though tr would
// show it in that language.
bool hasText(std::string_view key) {
    const Tables* t = tables();
    return t && t->texts[0]->count(key) > 0;
}

// Keys come in the map's sorted order. An unknown code or a broken table gives an empty list.
std::vector<std::string> textKeys(std::string_view code) {
    std::vector<std::string> out;
    if (Tables* t = tables())
        for (size_t i = 0; i < t->languages.size(); ++i)
            if (t->languages[i].code == code)
                if (const Table* texts = textsOf(*t, i, nullptr))
                    for (auto& [k, v] : *texts) out.push_back(k);
    return out;
}

// "de_DE.UTF-8" gives "de" if the list has it; "C.UTF-8" is cut to "c" and gives nothing.
std::string languageFor(std::string_view tag) {
    // The language part: up to the first '-', '_', '.' or '@', lower-cased.
    std::string lang;
    for (char c : tag) {
        if (c == '-' || c == '_' || c == '.' || c == '@') break;
        lang += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    if (lang.empty() || lang == "c" || lang == "posix") return {};
    for (auto& l : languages())
        if (l.code == lang) return lang;
    return {};
}

std::string systemLanguage() {
    // A variable set to nothing counts as unset, so the next one is tried.
    auto env = [](const char* name) {
        const char* v = std::getenv(name);
        return std::string(v ? v : "");
    };
    std::string locale = env("LC_ALL");
    if (locale.empty()) locale = env("LC_MESSAGES");
    if (locale.empty()) locale = env("LANG");
    std::vector<std::string> tags;
    // LANGUAGE is a list of preferences, heard only when a locale is set at all.
    if (!locale.empty() && locale != "C" && locale != "POSIX") {
        std::string list = env("LANGUAGE");
        // For "fr:de" the pieces are 0 to 2 and 3 to 5, then at is 6 and the loop ends. An empty
        // list yields one empty tag, which languageFor turns down.
        for (size_t at = 0; at <= list.size();) {
            size_t end = std::min(list.find(':', at), list.size());
            tags.push_back(list.substr(at, end - at));
            at = end + 1;
        }
    }
    // The locale itself comes last, so it decides only when no preference in LANGUAGE matches a
    // listed language.
    tags.push_back(locale);
    for (auto& t : tags)
        if (auto code = languageFor(t); !code.empty()) return code;
    return {};
}

}  // namespace th
