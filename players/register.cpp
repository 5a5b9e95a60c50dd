/*
 * Makes the in-game players available to scene files as "InGame".
 */
#include "platform/behaviour.h"
#include "players/in_game.h"

void registerPlayers(th::Registry& registry) { registry.add<players::InGame>("InGame"); }
