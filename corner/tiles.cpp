#include "corner/tiles.h"

#include <algorithm>

#include "corner/grownups.h"
#include "platform/scene_loader.h"
#include "platform/text/strings.h"

namespace corner {

namespace {

// "corner.music" gives "corner.music_on" or "corner.music_off" of the string tables.
std::string onOff(const char* key, bool on) { return th::tr(std::string(key) + (on ? "_on" : "_off")); }

// To add a tile: a row here, in the place it takes in the grid (rows fill left
// to right): its object name, its art (assets/art/corner/NAME.svg, and
// NAME_off.svg when `on` is given), its label, and the GrownUps method a tap
// calls. A new setting is a field of Settings and a row of its table in
// corner/settings.h, which also remembers it. Nothing in corner.json changes.
constexpr Tile kTiles[] = {
    {"panel_music", "corner/music", [](const Settings& s) { return s.music; },
     [](const Settings& s) { return onOff("corner.music", s.music); }, &GrownUps::music},
    {"panel_sounds", "corner/sounds", [](const Settings& s) { return s.sounds; },
     [](const Settings& s) { return onOff("corner.sounds", s.sounds); }, &GrownUps::sounds},
    {"panel_limit", "corner/limit", [](const Settings& s) { return s.limitMinutes > 0; },
     [](const Settings& s) {
         return s.limitMinutes == 0 ? th::tr("corner.no_limit")
                                    : th::trWith("corner.limit_minutes", {{"n", std::to_string(s.limitMinutes)}});
     },
     &GrownUps::limit},
    {"panel_kiosk", "corner/kiosk", [](const Settings& s) { return s.kiosk; },
     [](const Settings& s) { return onOff("corner.kiosk", s.kiosk); }, &GrownUps::kiosk},
    {"panel_tapmove", "corner/tapmove", [](const Settings& s) { return s.tapToMove; },
     [](const Settings& s) { return onOff("corner.tap_to_move", s.tapToMove); }, &GrownUps::tapToMove},
    {"panel_switch", "corner/switch", [](const Settings& s) { return s.switches > 0; },
     [](const Settings& s) { return th::tr("corner.switch_" + std::to_string(s.switches)); }, &GrownUps::switchAccess},
    {"panel_scan", "corner/scan", nullptr,
     [](const Settings& s) { return th::trWith("corner.scan_seconds", {{"n", std::to_string(s.scanSeconds)}}); },
     &GrownUps::scanSpeed},
    {"panel_clock", "corner/clock", [](const Settings& s) { return s.turnClock != Settings::TurnClock::None; },
     [](const Settings& s) {
         using C = Settings::TurnClock;
         return th::tr(s.turnClock == C::Normal ? "corner.clock_normal" : s.turnClock == C::Half ? "corner.clock_half" : "corner.clock_none");
     },
     &GrownUps::turnClock},
    {"panel_voice", "corner/voice", [](const Settings& s) { return s.voiceOn(); },
     [](const Settings& s) { return onOff("corner.voice", s.voiceOn()); }, &GrownUps::voice},
    {"panel_quiet", "corner/quiet", [](const Settings& s) { return s.quiet > 0; },
     [](const Settings& s) { return th::tr("corner.quiet_" + std::to_string(s.quiet)); }, &GrownUps::quiet},
    {"panel_mono", "corner/mono", [](const Settings& s) { return s.mono; },
     [](const Settings& s) { return onOff("corner.mono", s.mono); }, &GrownUps::mono},
    {"panel_calm", "corner/calm", [](const Settings& s) { return s.calm; },
     [](const Settings& s) { return onOff("corner.calm", s.calm); }, &GrownUps::calm},
    {"panel_privacy", "corner/privacy", nullptr, [](const Settings&) { return th::tr("corner.privacy"); },
     &GrownUps::privacy},
    {"panel_forget", "corner/forget", [](const Settings& s) { return s.remembering; },
     [](const Settings& s) { return th::tr(s.remembering ? "corner.forget" : "corner.forgotten"); }, &GrownUps::forget},
    // Its own name, so that a parent who cannot read the current one finds theirs.
    {"panel_language", "corner/language", nullptr, [](const Settings&) { return th::language().name; },
     &GrownUps::language},
};

static_assert(std::size(kTiles) <= size_t(kTileColumns * kTileRows), "the panel's card holds no more tiles");

constexpr const char* kPrototype = "panel_tile";

}  // namespace

std::span<const Tile> tiles() { return kTiles; }

const Tile* findTile(std::string_view name) {
    for (auto& t : kTiles)
        if (name == t.name) return &t;
    return nullptr;
}

bool layOutTiles(th::SceneData& scene, std::string* error) {
    auto& objs = scene.objects;
    int proto = -1;
    for (size_t i = 0; i < objs.size(); ++i)
        if (objs[i].name == kPrototype) proto = int(i);
    // The tile and its label, which the file gives right after it.
    bool ok = proto >= 0 && size_t(proto) + 1 < objs.size() && objs[size_t(proto)].sprite &&
              objs[size_t(proto)].button && objs[size_t(proto)].button->onClick.size() == 1 &&
              objs[size_t(proto) + 1].parent == proto && objs[size_t(proto) + 1].label;
    for (auto& o : objs)  // nothing else hangs from them
        if (ok && &o != &objs[size_t(proto) + 1] && (o.parent == proto || o.parent == proto + 1)) ok = false;
    if (!ok) {
        if (error) *error = scene.file + ": no \"" + kPrototype + "\" with a button and a label child";
        return false;
    }
    const th::SceneData::ObjectDef tile = objs[size_t(proto)], label = objs[size_t(proto) + 1];
    objs.erase(objs.begin() + proto, objs.begin() + proto + 2);
    for (auto& o : objs)
        if (o.parent > proto) o.parent -= 2;

    const int n = int(std::size(kTiles));
    const int rows = (n + kTileColumns - 1) / kTileColumns;
    for (int i = 0; i < n; ++i) {
        const Tile& t = kTiles[i];
        int row = i / kTileColumns, col = i % kTileColumns;
        int inRow = std::min(kTileColumns, n - row * kTileColumns);  // a short last row is centred
        auto copy = tile;
        copy.id = copy.name = t.name;
        copy.position.x += (float(col) - float(inRow - 1) / 2) * kTilePitchX;
        copy.position.y += (float(rows - 1) / 2 - float(row)) * kTilePitchY;
        copy.button->onClick[0].arg = t.name;
        copy.button->onClick[0].hasArg = true;
        copy.sprite->art = t.art;
        objs.push_back(std::move(copy));
        auto text = label;
        text.id = text.name = std::string(t.name) + "_label";
        text.parent = int(objs.size()) - 1;
        objs.push_back(std::move(text));
    }
    return true;
}

}  // namespace corner
