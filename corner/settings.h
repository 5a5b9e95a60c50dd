#pragma once
// The grown-ups' settings and the options that set them at launch. One table
// serves the command line (--mute) and the web page's address (?mute) alike;
// another, of fields, is what this device remembers of them (corner/memory.h).
#include "scenes/layer.h"
#include <span>
#include <string>
#include <string_view>

namespace corner {

struct Settings {
    bool music = true;
    bool sounds = true;
    int limitMinutes = 0;  // play time before a break; 0: no limit
    bool kiosk = false;
    bool gate = true;  // an address for the system waits for a grown-up's answer
    // For a child who cannot drag (players/in_game.h).
    bool tapToMove = false;
    int switches = 0;     // 0: none; 1 or 2 switches (or a keyboard)
    int scanSeconds = 2;  // each thing highlighted this long with one switch, kMinScan to kMaxScan
    enum class TurnClock { Normal, Half, None };
    TurnClock turnClock = TurnClock::Normal;  // the mini game's, while a switch or tap-to-move is on
    int quiet = 0;      // the whole mix turned down: 0 as mixed, 1 quieter, 2 quietest
    bool mono = false;  // both ears hear everything (a child who hears with one)
    // Calm motion: hints glow steadily, celebrations are smaller, loops turn slowly.
    bool calm = false;
    // The child-facing words spoken; unless asked, as the platform has it
    // (off where the only voice is a poor one). Silent when muted.
    enum class Voice { Default, On, Off } voice = Voice::Default;
    bool voiceByDefault = true;
    bool voiceOn() const { return voice == Voice::On || (voice == Voice::Default && voiceByDefault); }
    // The panel's language (a code of the string tables); empty: the one asked
    // at launch, else the system's.
    std::string language;
    // This device remembers them (not headless, not with --no-remember, not
    // after the panel's Forget). Not itself remembered.
    bool remembering = false;
};

// How fast the mini game's turn clock runs: 1, 0.5, or 0 (it waits for the child).
float turnPace(const Settings& s);

struct Option {
    const char* name;   // "mute": --mute, ?mute
    const char* value;  // what it takes ("MINUTES"), nullptr for a switch
    const char* help;
    // Applies the value (empty for a switch); false when it is not one the option takes.
    bool (*apply)(Settings&, const std::string& value);
};

std::span<const Option> options();
const Option* findOption(std::string_view name);

// A setting as this device remembers it. Every field of Settings that the
// panel changes has a row (a new field needs one, or it is forgotten at every
// launch); `set` takes only the values the field may have.
struct Field {
    const char* key;  // in the remembered file: "music"
    std::string (*get)(const Settings&);
    bool (*set)(Settings&, const std::string&);
};
std::span<const Field> fields();

// The limits the panel steps through, in minutes (0: none).
inline constexpr int kLimitSteps[] = {0, 10, 20, 30};
inline constexpr int kMaxLimitMinutes = 24 * 60;
inline constexpr int kMinScan = 1, kMaxScan = 5;
// The quiet setting's levels over the whole mix: as mixed, -6 dB, -12 dB.
inline constexpr float kQuietGains[] = {1.0f, 0.5f, 0.25f};
inline constexpr int kQuietLevels = 3;

}  // namespace corner
