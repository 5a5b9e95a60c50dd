#include "json_text.h"

#include <set>
#include <vector>

namespace th {

using nlohmann::json;

std::string jsonPointer(const std::string& base, const std::string& key) {
    std::string out = base + "/";
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

std::optional<json> parseJsonText(const std::string& text, JsonFault& fault) {
    struct Level {
        bool object;
        size_t index = 0;  // of the element being read, in an array
        std::string key;   // being read, in an object
        std::set<std::string> keys;
    };
    std::vector<Level> levels;
    std::string duplicate;  // the pointer of the first key seen twice
    auto elementDone = [&] {
        if (!levels.empty() && !levels.back().object) ++levels.back().index;
    };
    auto where = [&] {
        std::string p;
        for (auto& l : levels) p = l.object ? jsonPointer(p, l.key) : p + "/" + std::to_string(l.index);
        return p;
    };
    json::parser_callback_t watch = [&](int, json::parse_event_t ev, json& parsed) {
        switch (ev) {
            case json::parse_event_t::object_start: levels.push_back({true, 0, {}, {}}); break;
            case json::parse_event_t::array_start: levels.push_back({false, 0, {}, {}}); break;
            case json::parse_event_t::key:
                levels.back().key = parsed.get<std::string>();
                if (!levels.back().keys.insert(levels.back().key).second && duplicate.empty()) duplicate = where();
                break;
            case json::parse_event_t::object_end:
            case json::parse_event_t::array_end:
                levels.pop_back();
                elementDone();
                break;
            case json::parse_event_t::value: elementDone(); break;
        }
        return true;
    };
    json root;
    try {
        root = json::parse(text, watch);
    } catch (const json::parse_error& e) {
        fault = {"(byte " + std::to_string(e.byte) + ")", "well-formed JSON"};
        return std::nullopt;
    } catch (const json::exception&) {
        // A number too large for a double is reported as out of range, not as a parse error.
        fault = {"(a number)", "well-formed JSON with every number within range"};
        return std::nullopt;
    }
    if (!duplicate.empty()) {
        fault = {duplicate, "each key once in its object, found twice"};
        return std::nullopt;
    }
    return root;
}

}  // namespace th
