#pragma once
namespace th {

// The keys the game listens to: a switch interface sends Space or Enter, and
// a keyboard steps with Tab or the arrows.
enum class Key { Space, Enter, Tab, Left, Right, Up, Down };
inline constexpr int kKeyCount = 7;

}  // namespace th
