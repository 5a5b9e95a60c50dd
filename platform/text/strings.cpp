#include "strings.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "../files.h"

#ifndef TH_ASSETS_DIR
#define TH_ASSETS_DIR "assets"
#endif

namespace th {

namespace {

using Table = std::map<std::string, std::string, std::less<>>;

struct Tables {
    std::vector<Language> languages;
    std::vector<Table> texts;  // beside languages; [0] is English
};

struct State {
    std::map<std::string, std::shared_ptr<const Tables>> byFolder;
    std::shared_ptr<const Tables> tables;
    size_t current = 0;
    std::set<std::string, std::less<>> missing;  // keys no table holds, shown as themselves
};

State& state() {
    static State s;
    return s;
}

bool fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

bool readTable(const std::string& path, Table& out, std::string* error) {
    std::string why;
    auto bytes = readFile(path, FileKind::Strings, &why);
    if (!bytes) return fail(error, "string table " + path + " " + why);
    nlohmann::json j = nlohmann::json::parse(*bytes, nullptr, false);
    if (!j.is_object()) return fail(error, path + ": expected an object of texts");
    for (auto& [k, v] : j.items()) {
        if (!v.is_string()) return fail(error, path + ": /" + k + ": expected a text");
        out.emplace(k, v.get<std::string>());
    }
    return true;
}

std::shared_ptr<const Tables> readTables(const std::string& dir, std::string* error) {
    std::string listPath = dir + "/languages.json";
    std::string why;
    auto bytes = readFile(listPath, FileKind::Strings, &why);
    if (!bytes) return fail(error, listPath + " " + why), nullptr;
    nlohmann::json j = nlohmann::json::parse(*bytes, nullptr, false);
    if (!j.is_object() || !j.contains("languages") || !j["languages"].is_array() || j["languages"].empty())
        return fail(error, listPath + ": expected {\"languages\": [...]}"), nullptr;
    auto t = std::make_shared<Tables>();
    for (auto& l : j["languages"]) {
        if (!l.is_object() || !l.value("code", nlohmann::json()).is_string() ||
            !l.value("name", nlohmann::json()).is_string() || !l.value("font", nlohmann::json()).is_string())
            return fail(error, listPath + ": each language needs a code, a name and a font"), nullptr;
        Language lang{l["code"], l["name"], l.value("rtl", false), l["font"]};
        // Codes become file names: letters and '-' only.
        if (lang.code.empty() || lang.code.find_first_not_of("abcdefghijklmnopqrstuvwxyz-") != std::string::npos)
            return fail(error, listPath + ": a language code is lower-case letters: " + lang.code), nullptr;
        Table texts;
        if (!readTable(dir + "/" + lang.code + ".json", texts, error)) return nullptr;
        t->languages.push_back(std::move(lang));
        t->texts.push_back(std::move(texts));
    }
    if (t->languages[0].code != "en") return fail(error, listPath + ": English comes first"), nullptr;
    return t;
}

const Tables* tables() {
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
    if (s.tables != it->second) {
        std::string code = s.tables ? s.tables->languages[s.current].code : "en";
        s.tables = it->second;
        s.current = 0;
        setLanguage(code);
    }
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

bool setLanguage(std::string_view code) {
    const Tables* t = tables();
    if (!t) return code == "en";
    for (size_t i = 0; i < t->languages.size(); ++i)
        if (t->languages[i].code == code) {
            state().current = i;
            return true;
        }
    return false;
}

const std::string& tr(std::string_view key) {
    if (const Tables* t = tables()) {
        const Table& mine = t->texts[state().current];
        if (auto it = mine.find(key); it != mine.end()) return it->second;
        if (auto it = t->texts[0].find(key); it != t->texts[0].end()) return it->second;
    }
    auto& missing = state().missing;
    auto it = missing.find(key);
    if (it == missing.end()) it = missing.emplace(key).first;
    return *it;
}

std::string trWith(std::string_view key, std::initializer_list<std::pair<std::string_view, std::string_view>> fill) {
    std::string out = tr(key);
    for (auto& [name, value] : fill) {
        std::string mark = "{" + std::string(name) + "}";
        for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + value.size()))
            out.replace(at, mark.size(), value);
    }
    return out;
}

bool hasText(std::string_view key) {
    const Tables* t = tables();
    return t && t->texts[0].count(key) > 0;
}

std::vector<std::string> textKeys(std::string_view code) {
    std::vector<std::string> out;
    if (const Tables* t = tables())
        for (size_t i = 0; i < t->languages.size(); ++i)
            if (t->languages[i].code == code)
                for (auto& [k, v] : t->texts[i]) out.push_back(k);
    return out;
}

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
        for (size_t at = 0; at <= list.size();) {
            size_t end = std::min(list.find(':', at), list.size());
            tags.push_back(list.substr(at, end - at));
            at = end + 1;
        }
    }
    tags.push_back(locale);
    for (auto& t : tags)
        if (auto code = languageFor(t); !code.empty()) return code;
    return {};
}

}  // namespace th
