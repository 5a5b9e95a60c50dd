// Stands for a file in one of the game's folders that reaches the window backend.
#include "platform/sdl/audio.h"
