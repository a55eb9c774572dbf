#pragma once

#include "FrameworkUiGlobal.h"

class TImageList;

// Fills an image list with the 30 icons of the list frame's commands: the desktop's
// icon theme where it has them, otherwise icons drawn here. Indexes used: 0 print,
// 2 new, 3 edit, 4 delete, 6 undo, 11 refresh, 12 close, 17 import, 19 view, 21 find,
// 22 export to a workbook, 25 verify, 29 cancel verification.
FRAMEWORKUI_EXPORT void LoadFrameImages(TImageList &images);
