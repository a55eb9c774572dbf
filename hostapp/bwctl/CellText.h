#pragma once

#include "Recordset.h"

#include <QString>

// A value of an answer as a line of bwctl's tab-separated lists prints it: Null is
// empty, a date and time "yyyy-MM-dd hh:mm:ss", tab and line ends become blanks.
QString CellText(const Recordset &rows, Bookmark row, int column);

// A text as one line of bwctl's output: tab and line ends become blanks.
QString OneLineText(QString text);
