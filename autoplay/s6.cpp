#include "player.h"

namespace autoplay {

// This scene's player lands with the scene; until then the player waits.
std::unique_ptr<ScenePlayer> makeS6Player() { return nullptr; }

}  // namespace autoplay
