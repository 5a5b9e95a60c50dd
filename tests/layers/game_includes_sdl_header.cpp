// Stands for a file in one of the game's folders that reaches SDL itself.
#include <SDL.h>
