#pragma once

#include <QString>
#include <QStringList>

class QFileDialog;

// Waits until the dialog's model has gathered `folder` (names, types, icons): false
// when that takes more than a minute (a loaded machine may take its time).
bool WaitForFolder(QFileDialog &dialog, const QString &folder);

// The texts of the detail view's row for `name` in the folder shown: name, size, type
// and date; empty when no row has that name.
QStringList DetailRow(QFileDialog &dialog, const QString &name);
