#pragma once
// The build table's indices (assets/scenes/index.json), named once for the
// code that loads them. The chain: the menu, the ten pieces, the light and
// wire, the fish tank, the mini game, the bath, the rebuild, the feeding, then
// the ten pieces again (replay) or the menu (home). The break is the grown-ups'
// corner's. tests/build_index_test.cpp holds these to the table's files.
namespace game::scene {

inline constexpr int kMenu = 0;
inline constexpr int kTenPieces = 1;
inline constexpr int kLightAndWire = 2;
inline constexpr int kFishTank = 3;
inline constexpr int kMini = 4;
inline constexpr int kBath = 5;
inline constexpr int kRebuild = 6;
inline constexpr int kFeeding = 7;
inline constexpr int kBreak = 8;

}  // namespace game::scene
