#pragma once
// Registers the cloth script functions; they come with the effects, until then nothing is registered.
void RegisterClothFunctions();
