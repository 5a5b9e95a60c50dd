// Stands for a file in one of the game's folders that reaches the top layer.
#include "app/register.h"
