#pragma once
// The script functions over the quests and dialogs (AddQuest, AddDialogs, ListQuests, ListDialogs,
// ReloadQuest, ActivateQuest, GloryQuest, FailQuest, ReloadDialog, ActivateDialog) and the game switches
// UpdateObjects and Cheat.

#include <span>

#include "script/ScriptHost.h"

std::span<const ScriptFunctionDef> QuestBindingFunctions();
