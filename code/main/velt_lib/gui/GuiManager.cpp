#include "gui/GuiManager.h"

GuiManager gui;
