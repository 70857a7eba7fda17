#pragma once
// The game's hooks that the application shell calls at fixed points of start-up, the pass and shutdown.

#include <cstdint>

void GameInit();
void GameShutdown();
void GameStep();
void GameUpdate();
void GameFrame();
void GameRenderFrame();
void PresentFrame(bool flag);
