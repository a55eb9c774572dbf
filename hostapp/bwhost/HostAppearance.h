#pragma once

#include <QString>
#include <QStringList>

// How the host looks and speaks, set once for the application: the forms ask for the
// font "宋体", which Linux does not have, and the screens are Chinese.

// The installed Song-style fonts that stand for "宋体", best first.
QStringList SongFontSubstitutes();

// Maps "宋体" (and its Latin name) to an installed Song-style font, makes Chinese
// (zh_CN) the application's locale and loads Qt's own Chinese texts for its dialogs,
// once for the application. Answers the file of Qt's
// translation it loaded, empty when Qt has none for Chinese here.
QString ApplyHostAppearance();
