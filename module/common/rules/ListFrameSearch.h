#pragma once

#include "Recordset.h"

#include <QString>

#include <functional>
#include <vector>

class DataSet;
class Field;

// A column the frame's find looks in: the text the grid shows in a row (labels for
// codes, display formats for numbers) and, for a numeric field, that field, whose
// plain value is looked in as well.
struct SearchColumn
{
    std::function<QString(Bookmark row)> shownText;
    const Field *numeric = nullptr; // Not owned; null unless the column shows a number.
};

// The record number of the first row after `start` (a record number, 1-based) in the
// data set's order in which `text` occurs in one of the columns, case-sensitively;
// with `wrap` the walk goes on from the first row up to the row before `start`. The
// row `start` itself is never looked at. 0 when no row matches. The data set's
// cursor does not move.
qsizetype FindNextRecord(const DataSet &data, qsizetype start, const std::vector<SearchColumn> &columns,
                         const QString &text, bool wrap);
