#pragma once

#include "BwvlLibGlobal.h"

#include <QString>

// The host keeps each signed-in user's layout of a screen's list (its columns and its
// sort) in an ini file of the desk, one text per screen and user; the screens say what
// the text holds. The host names the file at start: until then (bwctl, which writes
// its lists whole) nothing is kept.

// The file in the configuration folder of the desk's login: bwunderwrite/layouts.ini.
BWVLLIB_EXPORT QString DefaultScreenLayoutFile();
// Empty: no layout is kept.
BWVLLIB_EXPORT void SetScreenLayoutFile(const QString &path);
BWVLLIB_EXPORT QString ScreenLayoutFile();

// The layout the signed-in user kept for `screen`; empty when none is kept, nobody is
// signed in or the file cannot be read.
BWVLLIB_EXPORT QString ReadScreenLayout(const QString &screen);
// Keeps `layout` for the signed-in user; false (with the reason in `errorText`) when
// it could not be written. A file that does not read is written anew.
BWVLLIB_EXPORT bool WriteScreenLayout(const QString &screen, const QString &layout, QString *errorText = nullptr);
// Forgets the signed-in user's layout of `screen`.
BWVLLIB_EXPORT bool RemoveScreenLayout(const QString &screen, QString *errorText = nullptr);
