// Qt keys -> the virtual-key codes the layer and the program speak. The table is explicit: a key it
// does not name arrives as VK_UNKNOWN, never as a code that happens to share its low byte with an
// arrow, Enter, Space or Tab (the apostrophe key is 0x27, Right is 39).
#pragma once

#include "System.h"

WORD VirtualKey(int qtKey);
bool IsModifierKey(int qtKey);  // Shift, Ctrl, Alt and the like: the layer never sees them alone
