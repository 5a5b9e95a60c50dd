#pragma once
// JSON texts as the game's own files must be: well-formed, every number
// within a double's range, and each key once in its object. The standard lets
// a key appear twice and the parser would keep the last one silently: in a
// scene or a sound recipe that hides a mistake. Scene files, the build index
// and recipes are parsed here, so a fault reads the same in each.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace th {

struct JsonFault {
    std::string pointer;   // where, as a JSON pointer ("/layers/0/gain"); "(byte 12)" for a syntax fault
    std::string expected;  // what was expected there
};

// The parsed text; nothing, with the first fault, when it is not such a text.
std::optional<nlohmann::json> parseJsonText(const std::string& text, JsonFault& fault);

// `base` and one more token, with "~" and "/" escaped (RFC 6901).
std::string jsonPointer(const std::string& base, const std::string& key);

}  // namespace th
