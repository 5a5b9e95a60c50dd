// Stands for a file in one of the game's folders that reaches the engine's plumbing.
#include "platform/engine_internal.h"
