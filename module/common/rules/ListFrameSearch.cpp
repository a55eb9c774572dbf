/*
 * Looks for a text in the rows of a data set, first from the row after the start to the end and
 * then, if asked, from the top to the row before the start. Both walks use the same matching
 * function, which reads rows directly from the recordset.
 */
#include "ListFrameSearch.h"

#include "DataSet.h"

#include <algorithm>

qsizetype FindNextRecord(const DataSet &data, qsizetype start, const std::vector<SearchColumn> &columns,
                         const QString &text, bool wrap)
{
    if (!data.active() || text.isEmpty() || columns.empty())
        return 0;
    const qsizetype count = data.recordCount();
    if (count == 0)
        return 0;
    // A number's plain text has only these characters; other text cannot occur in it.
    const bool numericPossible = std::all_of(text.cbegin(), text.cend(), [](QChar ch) {
        return ch.isDigit() || ch == u'.' || ch == u'-' || ch == u'+' || ch == u'e' || ch == u'E';
    });
    const Recordset &rows = *data.recordset();
    const auto matches = [&](qsizetype recNo) {
        // Record numbers count from 1, recordset rows from 0.
        const Bookmark row = rows.rowAt(recNo - 1);
        for (const SearchColumn &column : columns) {
            if (column.shownText(row).contains(text))
                return true;
            // The plain value is tried besides the shown text, so a search for 1234 finds a number
            // shown as 1,234.50. Null is tested first, so a null is not turned into text.
            if (numericPossible && column.numeric && !rows.isNullAt(row, column.numeric->column())
                && column.numeric->asStringAt(row).contains(text))
                return true;
        }
        return false;
    };
    for (qsizetype recNo = std::max<qsizetype>(start, 0) + 1; recNo <= count; ++recNo) {
        if (matches(recNo))
            return recNo;
    }
    if (!wrap)
        return 0;
    // With 5 rows and a start of 3, rows 4 and 5 came first and 1 and 2 follow. A start beyond the
    // end is capped, so rows 1 to 5 are all tried; a start of 0 leaves nothing to repeat.
    for (qsizetype recNo = 1; recNo < std::min(start, count + 1); ++recNo) {
        if (matches(recNo))
            return recNo;
    }
    return 0;
}
