#pragma once
// The game's hooks that the application shell calls at fixed points of start-up, the pass and shutdown.

#include <cstdint>

// The game's editor switch: 2 and 4 run the collision-block editor in place of the game's update. The
// command-line option "-cdoeditor [FILE]" sets it at start-up.
extern int32_t gameEditorMode;
bool InBlockEditor();

void GameInit();
void GameShutdown();
void GameStep();
void GameUpdate();
void GameFrame();
void GameRenderFrame();
void PresentFrame(bool flag);
