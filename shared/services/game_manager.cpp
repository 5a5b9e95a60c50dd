/*
 * Defines the per-launch holder from which GameManager::Instance() hands out the state.
 */
#include "shared/services/game_manager.h"

th::PerLaunch<GameManager> GameManager::instance;
