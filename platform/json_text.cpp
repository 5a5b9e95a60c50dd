#include "json_text.h"

#include <algorithm>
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

namespace {

// Builds the value as the parser's own reader does, and notes the first key
// seen twice in its object. (A reader of its own rather than the parser's
// callback: that one makes each key a value and calls through a
// std::function for every event, which cost a third of a scene's parse.)
struct KeysOnce {
    explicit KeysOnce(json& root) : dom(root, true) {}
    nlohmann::detail::json_sax_dom_parser<json> dom;
    struct Level {
        bool object;
        size_t index = 0;               // of the element being read, in an array
        std::vector<std::string> keys;  // in an object, the last the one being read
    };
    std::vector<Level> levels;
    std::string duplicate;  // the pointer of the first key seen twice

    bool done() {
        if (!levels.empty() && !levels.back().object) ++levels.back().index;
        return true;
    }
    std::string where() const {
        std::string p;
        for (auto& l : levels) p = l.object ? jsonPointer(p, l.keys.back()) : p + "/" + std::to_string(l.index);
        return p;
    }
    bool null() { return dom.null() && done(); }
    bool boolean(bool v) { return dom.boolean(v) && done(); }
    bool number_integer(json::number_integer_t v) { return dom.number_integer(v) && done(); }
    bool number_unsigned(json::number_unsigned_t v) { return dom.number_unsigned(v) && done(); }
    bool number_float(json::number_float_t v, const std::string& s) { return dom.number_float(v, s) && done(); }
    bool string(std::string& v) { return dom.string(v) && done(); }
    bool binary(json::binary_t& v) { return dom.binary(v) && done(); }
    bool start_object(std::size_t n) {
        levels.push_back({true, 0, {}});
        return dom.start_object(n);
    }
    bool key(std::string& k) {
        auto& keys = levels.back().keys;
        bool seen = std::find(keys.begin(), keys.end(), k) != keys.end();
        keys.push_back(k);
        if (seen && duplicate.empty()) duplicate = where();
        return dom.key(k);
    }
    bool end_object() {
        levels.pop_back();
        return dom.end_object() && done();
    }
    bool start_array(std::size_t n) {
        levels.push_back({false, 0, {}});
        return dom.start_array(n);
    }
    bool end_array() {
        levels.pop_back();
        return dom.end_array() && done();
    }
    template <class Exception>  // the parser's own type, thrown as it is
    bool parse_error(std::size_t at, const std::string& token, const Exception& e) {
        return dom.parse_error(at, token, e);
    }
};

}  // namespace

std::optional<json> parseJsonText(const std::string& text, JsonFault& fault) {
    json root;
    KeysOnce reader(root);
    try {
        json::sax_parse(text, &reader);
    } catch (const json::parse_error& e) {
        fault = {"(byte " + std::to_string(e.byte) + ")", "well-formed JSON"};
        return std::nullopt;
    } catch (const json::exception&) {
        // A number too large for a double is reported as out of range, not as a parse error.
        fault = {"(a number)", "well-formed JSON with every number within range"};
        return std::nullopt;
    }
    if (!reader.duplicate.empty()) {
        fault = {reader.duplicate, "each key once in its object, found twice"};
        return std::nullopt;
    }
    return root;
}

}  // namespace th
