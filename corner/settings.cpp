/*
 * Holds the table of launch options and finds them by name. The caller runs the found option's
 * apply on a Settings; a value it doesn't accept returns false and leaves the settings as they
 * were.
 */
#include "corner/settings.h"

#include <cstdlib>

namespace corner {

namespace {

bool minutes(Settings& s, const std::string& v) {
    char* end = nullptr;
    long m = std::strtol(v.c_str(), &end, 10);
    // The number must reach the end of the text and lie within 0 to 1440: "20" passes, while "",
    // "20x", "-5" and "1441" are refused.
    if (v.empty() || *end || m < 0 || m > kMaxLimitMinutes) return false;
    s.limitMinutes = int(m);
    return true;
}

bool onOff(bool& field, const std::string& v) {
    if (v != "on" && v != "off") return false;
    field = v == "on";
    return true;
}

constexpr Option kOptions[] = {
    {"mute", nullptr, "no music and no sounds", [](Settings& s, const std::string&) {
         s.music = s.sounds = false;
         return true;
     }},
    {"no-music", nullptr, "no background music", [](Settings& s, const std::string&) {
         s.music = false;
         return true;
     }},
    {"no-sounds", nullptr, "no sounds (the music plays on)", [](Settings& s, const std::string&) {
         s.sounds = false;
         return true;
     }},
    {"time-limit", "MINUTES", "a break after that much play (0: none)", minutes},
    {"kiosk", nullptr, "kiosk: full screen, no way out by Back, no store links or advert previews",
     [](Settings& s, const std::string&) {
         s.kiosk = true;
         return true;
     }},
    {"parental-gate", "on|off", "off: store links open without the grown-ups' question",
     [](Settings& s, const std::string& v) { return onOff(s.gate, v); }},
};

}  // namespace

std::span<const Option> options() { return kOptions; }

// Matches the whole name, case included and without dashes: "mute", not "--mute". An unknown name
// gives nullptr.
const Option* findOption(std::string_view name) {
    for (auto& o : kOptions)
        if (name == o.name) return &o;
    return nullptr;
}

}  // namespace corner
