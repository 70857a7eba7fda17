#pragma once
// The game's hooks that the application shell calls at fixed points of start-up, the pass and shutdown.

void GameInit();
void GameShutdown();
void GameStep();
void GameUpdate();
void GameFrame();
void GameRenderFrame();
void PresentFrame(bool flag);

// Set after an odd number of presented frames.
extern unsigned char framePresentedParity;
