#pragma once
// Where a lower library must call a higher one, it declares hooks in its <library>/<Library>Hooks.h; the
// shell, which sees every library, fills them all here and nowhere else. Called first thing at start-up
// (AppInit), before anything can reach a hook. A hook no library fills yet stays null and is skipped.

void InstallEngineHooks();
// Its parts, one for each library whose hooks they fill, called by it in this order.
void InstallFoundationHooks();
void InstallGraphicsHooks();
void InstallAudioHooks();
void InstallScriptHooks();
void InstallModelsHooks();
void InstallObjectsHooks();
void InstallLocationHooks();
void InstallLocationObjectsHooks();
void InstallActorsHooks();
void InstallGameflowHooks();
