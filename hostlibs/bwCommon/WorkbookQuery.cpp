/*
 * Turns the text of a select statement into a sheet name and a cell range, and later fits that
 * range to a sheet. parse() matches the statement, splits the bracketed target at a dollar sign
 * and keeps the corners 1-based and in ascending order. rangeWithin() relies on that order and
 * gives 0-based corners once the caller names the sheet's limits.
 */
#include "WorkbookQuery.h"

#include "WorkbookError.h"

#include <QRegularExpression>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Letters count in base 26 with A as 1 and no zero: "AB" gives 1 * 26 + 2 = 28. The cells pattern
// lets one to three letters through, so the result ends at 18278 for "ZZZ".
qint64 columnNumber(QStringView letters)
{
    qint64 n = 0;
    for (QChar c : letters)
        n = n * 26 + (c.toUpper().unicode() - 'A' + 1);
    return n;
}

} // namespace

WorkbookQuery WorkbookQuery::parse(const QString &query)
{
    static const QRegularExpression statement(u"^\\s*select\\s+\\*\\s+from\\s*\\[([^\\[\\]]*)\\]\\s*;?\\s*$"_s,
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression cells(u"^([A-Za-z]{1,3})([0-9]{1,7})(?::([A-Za-z]{1,3})([0-9]{1,7}))?$"_s);

    const auto statementMatch = statement.match(query);
    if (!statementMatch.hasMatch())
        throw WorkbookError::badQuery(query);
    const QString target = statementMatch.captured(1);
    WorkbookQuery result;
    // A sheet name with blanks may be quoted: ['My Sheet$'A1:B2].
    const qsizetype quoted = target.startsWith(u'\'') ? target.indexOf(u"$'"_s) : -1;
    // In 'My Sheet$'A1:B2 the closing pair is found at index 9: the name is the 8 characters from
    // index 1, the range starts at 11.
    if (quoted > 0) {
        result.m_sheet = target.mid(1, quoted - 1);
        result.m_rangeText = target.mid(quoted + 2).trimmed();
    } else {
        // The last dollar sign separates, so an unquoted name may hold others: Q$1$A1 is cell A1
        // of sheet Q$1.
        const qsizetype dollar = target.lastIndexOf(u'$');
        if (dollar < 0)
            throw WorkbookError::badQuery(query);
        result.m_sheet = target.left(dollar);
        result.m_rangeText = target.mid(dollar + 1).trimmed();
    }
    if (result.m_rangeText.isEmpty())
        return result;

    const auto cellsMatch = cells.match(result.m_rangeText);
    if (!cellsMatch.hasMatch())
        throw WorkbookError::badQuery(query);
    result.m_wholeSheet = false;
    result.m_firstColumn = columnNumber(cellsMatch.capturedView(1));
    result.m_firstRow = cellsMatch.capturedView(2).toLongLong();
    if (cellsMatch.hasCaptured(3)) {
        result.m_lastColumn = columnNumber(cellsMatch.capturedView(3));
        result.m_lastRow = cellsMatch.capturedView(4).toLongLong();
    } else {
        result.m_lastColumn = result.m_firstColumn;
        result.m_lastRow = result.m_firstRow;
    }
    // As in a spreadsheet, B2:A1 is the same range as A1:B2.
    if (result.m_firstRow > result.m_lastRow)
        std::swap(result.m_firstRow, result.m_lastRow);
    if (result.m_firstColumn > result.m_lastColumn)
        std::swap(result.m_firstColumn, result.m_lastColumn);
    if (result.m_firstRow < 1)
        throw WorkbookError::rangeOutsideSheet(result.m_rangeText);
    return result;
}

CellRange WorkbookQuery::rangeWithin(int sheetRows, int sheetColumns) const
{
    if (m_wholeSheet)
        return {0, 0, sheetRows - 1, sheetColumns - 1};
    // Testing the last corner is enough: parse() has put the first one at or before it and refused
    // row 0.
    if (m_lastRow > sheetRows || m_lastColumn > sheetColumns)
        throw WorkbookError::rangeOutsideSheet(m_rangeText);
    return {int(m_firstRow - 1), int(m_firstColumn - 1), int(m_lastRow - 1), int(m_lastColumn - 1)};
}
