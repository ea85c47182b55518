/*
 * Defines the two shared panel pointers, null until MainFrame's constructor runs.
 */
#include "app/AppGlobals.h"

SpriteSheetPanel* gSpriteSheetPanel = nullptr;
ControlPanel* gControlPanel = nullptr;
