#pragma once

#include "BwvlLibGlobal.h"

#include <QString>

// A small modeless window telling the user to wait while the UI thread is busy.
// A second show replaces the text of the window already shown.
BWVLLIB_EXPORT void ShowWaitForm(const QString &text);
// Shows under the text how far the work has come: `done` of `total` rows, with a bar.
// It changes at most four times a second, and when `done` reaches `total`; calls in
// between return at once. Each change also paints whatever waits to be painted, so the
// window stays drawn while the caller keeps the event loop busy. A total of 0 or less
// hides the progress. Nothing happens while no window is shown.
BWVLLIB_EXPORT void ShowWaitProgress(qint64 done, qint64 total);
// Hides the window (false) or shows it again (true) as it was, for a message box that
// must not lie under it. False when there is no window.
BWVLLIB_EXPORT bool SetWaitFormVisible(bool visible);
// Removes the window; harmless when none is shown.
BWVLLIB_EXPORT void CloseWaitForm();
