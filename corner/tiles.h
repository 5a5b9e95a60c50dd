#pragma once
// The grown-ups' panel: its tiles are one table (kTiles in tiles.cpp), laid
// out in a grid on the panel's card: kTileColumns a row, up to kTileRows rows,
// which the card holds legibly at every screen shape from 4:3 to 21:9 (the
// card sits in the 16:9 middle that every shape shows). corner.json holds one
// tile, `panel_tile` with its label child, as the look of them all; each row
// of the table becomes a copy of it named after the row (`panel_music`,
// `panel_music_label`), so a test or a script taps it by that name.
#include "scenes/layer.h"
#include <span>
#include <string>

#include "corner/settings.h"

namespace th {
struct SceneData;
}

namespace corner {

class GrownUps;

struct Tile {
    const char* name;                      // the object: "panel_music"
    const char* art;                       // "corner/music"; "_off" is added while it is off
    bool (*on)(const Settings&);           // nullptr: it has no off look
    std::string (*text)(const Settings&);  // its label, from the settings
    void (GrownUps::*tap)();               // what a tap on it does
};

std::span<const Tile> tiles();
const Tile* findTile(std::string_view name);

inline constexpr int kTileColumns = 5, kTileRows = 4;
inline constexpr float kTilePitchX = 1.95f, kTilePitchY = 1.1f;  // world units, centre to centre

// Replaces the panel's one tile in a parsed corner.json with a copy per row,
// placed in the grid. False, with why in `error`, when the file has no tile.
bool layOutTiles(th::SceneData& corner, std::string* error);

}  // namespace corner
