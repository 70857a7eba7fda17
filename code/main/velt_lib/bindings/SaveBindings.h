#pragma once
// The script functions that start and end games, save and load them, manage the users and read a save's
// header (StartGame, EndGame, SaveGame, LoadGame, GetSaveDir, CreateUser, UserByDir, ActUser, GetUsersList,
// GetGameInfo), and the AutoSave switch.

#include <span>

#include "script/ScriptHost.h"

std::span<const ScriptFunctionDef> SaveBindingFunctions();
