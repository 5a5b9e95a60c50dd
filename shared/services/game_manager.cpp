#include "shared/services/game_manager.h"

std::unique_ptr<GameManager> GameManager::instance;

GameManager& GameManager::Instance() {
    if (!instance) instance = std::make_unique<GameManager>();
    return *instance;
}

void GameManager::resetForNewLaunch() { instance.reset(); }
