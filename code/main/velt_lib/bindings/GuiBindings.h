#pragma once
// The script functions over the GUI: windows loaded, shown, hidden and drawn (AddGUI, GUIVisible,
// GUIChangeVisible, GUIIsModal, GUIClear, GUISetAct, GUIOnChangeVis, GUISetRender, GUIRender,
// GUIEnableUpdate, GUIEnableRender), the cursors (LoadCursors, SetCursor, SetDefCursor, RepairMode), the
// hero's panels (HeroGUIVis, HeroGUIChangeVis), the face and balloon pictures (AddFaces, AddBalloons), the
// texts of objects (GUISetObjText, GUIObjText) and the functions for an object's own event handler
// (ObjEvSetOneImageAlpha, ObjEvImageFHeight, ObjEvGUISetVis).

#include <span>

#include "script/ScriptHost.h"

std::span<const ScriptFunctionDef> GuiBindingFunctions();
