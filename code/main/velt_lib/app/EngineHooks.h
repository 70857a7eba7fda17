#pragma once
// Where a lower library must call a higher one, it declares hooks in its <library>/<Library>Hooks.h; the
// shell, which sees every library, fills them all here and nowhere else. Called first thing at start-up
// (AppInit), before anything can reach a hook. A hook no library fills yet stays null and is skipped.

void InstallEngineHooks();
// The effects' part of it: the models' effect events, the game objects' effects and the locations'
// effect lists.
void InstallEffectHooks();
