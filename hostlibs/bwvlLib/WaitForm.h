#pragma once

#include "BwvlLibGlobal.h"

#include <QString>

// A small modeless window telling the user to wait while the UI thread is busy.
// A second show replaces the text of the window already shown.
BWVLLIB_EXPORT void ShowWaitForm(const QString &text);
// Removes the window; harmless when none is shown.
BWVLLIB_EXPORT void CloseWaitForm();
