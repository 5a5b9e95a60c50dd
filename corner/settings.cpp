/*
 * Holds two constant tables over Settings: launch options, which only apply a value, and
 * remembered fields, which can also give it back as text. The small parsers above them turn a
 * string into a member, and some serve both tables, so those values are judged alike from either
 * side. A parser that refuses a text returns false and leaves the setting as it was. The functions
 * at the end hand out the tables, look up an option and work out the turn clock's pace.
 */
#include "corner/settings.h"

#include "platform/numbers.h"
#include "platform/text/strings.h"

namespace corner {

namespace {

bool onOff(bool& field, const std::string& v) {
    if (v != "on" && v != "off") return false;
    field = v == "on";
    return true;
}

// Refuses 0: the launch option can only turn switch access on, while the remembered field goes
// through setWhole and takes 0 too.
bool switches(Settings& s, const std::string& v) {
    if (v != "1" && v != "2") return false;
    s.switches = v[0] - '0';
    return true;
}

bool scan(Settings& s, const std::string& v) {
    // The length test comes first, so v[0] exists and "10" is refused. '3' - '0' gives 3.
    if (v.size() != 1 || v[0] < '0' + kMinScan || v[0] > '0' + kMaxScan) return false;
    s.scanSeconds = v[0] - '0';
    return true;
}

bool turnClock(Settings& s, const std::string& v) {
    using C = Settings::TurnClock;
    if (v == "normal") s.turnClock = C::Normal;
    else if (v == "half") s.turnClock = C::Half;
    else if (v == "none") s.turnClock = C::None;
    else return false;
    return true;
}

bool quietLevel(Settings& s, const std::string& v) {
    // With kQuietLevels at 3 the highest digit taken is '2', so the result stays a valid index
    // into kQuietGains.
    if (v.size() != 1 || v[0] < '0' || v[0] > char('0' + kQuietLevels - 1)) return false;
    s.quiet = v[0] - '0';
    return true;
}

// The member is a template argument, so each instance is a plain function that fits the tables'
// function pointers.
template <bool Settings::*M>
std::string getFlag(const Settings& s) {
    return s.*M ? "on" : "off";
}
template <bool Settings::*M>
bool setFlag(Settings& s, const std::string& v) {
    return onOff(s.*M, v);
}
template <int Settings::*M, int Lo, int Hi>
std::string getWhole(const Settings& s) {
    return std::to_string(s.*M);
}
template <int Settings::*M, int Lo, int Hi>
bool setWhole(Settings& s, const std::string& v) {
    long n = 0;
    // The range is checked while n is still a long, so the cast below loses nothing. For the time
    // limit, 0 to 1440, "1441" is refused.
    if (!th::readWhole(v.data(), v.data() + v.size(), n) || n < Lo || n > Hi) return false;
    s.*M = int(n);
    return true;
}

// Rows whose value is nullptr ignore the string they are given and return true.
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
    {"quiet", "0|1|2", "everything quieter: 1 by half, 2 by three quarters (0: as mixed)", quietLevel},
    {"mono", nullptr, "the same sound in both ears", [](Settings& s, const std::string&) {
         s.mono = true;
         return true;
     }},
    {"calm", nullptr, "calm motion: steady hints, smaller celebrations, slower loops",
     [](Settings& s, const std::string&) {
         s.calm = true;
         return true;
     }},
    {"voice", nullptr, "the child-facing words spoken (off by default on the desktop)",
     [](Settings& s, const std::string&) {
         s.voice = Settings::Voice::On;
         return true;
     }},
    {"no-voice", nullptr, "no spoken words", [](Settings& s, const std::string&) {
         s.voice = Settings::Voice::Off;
         return true;
     }},
    {"time-limit", "MINUTES", "a break after that much play (0: none)",
     setWhole<&Settings::limitMinutes, 0, kMaxLimitMinutes>},
    {"kiosk", nullptr, "kiosk: full screen, no way out by Back, no store links or advert previews",
     [](Settings& s, const std::string&) {
         s.kiosk = true;
         return true;
     }},
    {"parental-gate", "on|off", "off: store links open without the grown-ups' question",
     setFlag<&Settings::gate>},
    {"tap-to-move", nullptr, "tap a thing, then its place, instead of dragging it",
     [](Settings& s, const std::string&) {
         s.tapToMove = true;
         return true;
     }},
    {"switch", "1|2", "switch access: 1 (Space, Enter or a tap acts on the highlight), 2 (Tab or the arrows step, Space or Enter acts)",
     switches},
    {"scan", "SECONDS", "with one switch, each thing stays highlighted that long (1 to 5, default 2)", scan},
    {"turn-clock", "normal|half|none", "the mini game's turn clock while a switch or tap-to-move is on", turnClock},
};

// Whatever get writes, set must accept, because readRemembered rejects the whole text over one
// refused value. After a key is renamed, texts with the old key leave that setting at its default.
constexpr Field kFields[] = {
    {"music", getFlag<&Settings::music>, setFlag<&Settings::music>},
    {"sounds", getFlag<&Settings::sounds>, setFlag<&Settings::sounds>},
    {"time-limit", getWhole<&Settings::limitMinutes, 0, kMaxLimitMinutes>, setWhole<&Settings::limitMinutes, 0, kMaxLimitMinutes>},
    {"kiosk", getFlag<&Settings::kiosk>, setFlag<&Settings::kiosk>},
    {"parental-gate", getFlag<&Settings::gate>, setFlag<&Settings::gate>},
    {"tap-to-move", getFlag<&Settings::tapToMove>, setFlag<&Settings::tapToMove>},
    {"switch", getWhole<&Settings::switches, 0, 2>, setWhole<&Settings::switches, 0, 2>},
    {"scan", getWhole<&Settings::scanSeconds, kMinScan, kMaxScan>, setWhole<&Settings::scanSeconds, kMinScan, kMaxScan>},
    {"turn-clock",
     [](const Settings& s) {
         using C = Settings::TurnClock;
         return std::string(s.turnClock == C::Half ? "half" : s.turnClock == C::None ? "none" : "normal");
     },
     turnClock},
    {"quiet", getWhole<&Settings::quiet, 0, 2>, setWhole<&Settings::quiet, 0, 2>},
    {"mono", getFlag<&Settings::mono>, setFlag<&Settings::mono>},
    {"calm", getFlag<&Settings::calm>, setFlag<&Settings::calm>},
    {"voice",
     [](const Settings& s) {
         using V = Settings::Voice;
         // Default is kept as its own word, so voiceByDefault, which has no row, still decides
         // after a restart.
         return std::string(s.voice == V::On ? "on" : s.voice == V::Off ? "off" : "default");
     },
     [](Settings& s, const std::string& v) {
         using V = Settings::Voice;
         if (v == "on") s.voice = V::On;
         else if (v == "off") s.voice = V::Off;
         else if (v == "default") s.voice = V::Default;
         else return false;
         return true;
     }},
    {"language", [](const Settings& s) { return s.language; },
     [](Settings& s, const std::string& v) {
         if (v.empty()) return s.language.clear(), true;  // none picked
         // Only a code the string tables list is taken; the comma assigns it, then returns true.
         for (const th::Language& l : th::languages())
             if (v == l.code) return s.language = v, true;
         return false;
     }},
};

}  // namespace

std::span<const Option> options() { return kOptions; }
std::span<const Field> fields() { return kFields; }

float turnPace(const Settings& s) {
    // Half with neither tap-to-move nor a switch on still gives 1; with one switch it gives 0.5.
    if (!s.tapToMove && s.switches == 0) return 1;
    switch (s.turnClock) {
        case Settings::TurnClock::Half: return 0.5f;
        case Settings::TurnClock::None: return 0;
        default: return 1;
    }
}

const Option* findOption(std::string_view name) {
    // By reference, so the pointer returned is into the table, which outlives the call, and not to
    // a loop copy.
    for (auto& o : kOptions)
        if (name == o.name) return &o;
    return nullptr;
}

}  // namespace corner
