#pragma once

#include <QString>

// Rows and columns are 0-based and inclusive: A1 is row 0, column 0.
struct CellRange
{
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;

    bool operator==(const CellRange &) const = default;
};

// A query of the form "select * from [SHEET$RANGE]". An empty SHEET names the first
// worksheet, an empty RANGE the whole sheet; A1:B2 and a single cell A1 are ranges.
class WorkbookQuery
{
public:
    // Raises WorkbookError::badQuery for any other text.
    static WorkbookQuery parse(const QString &query);

    QString sheet() const { return m_sheet; }
    bool wholeSheet() const { return m_wholeSheet; }

    // The range on a sheet of that many rows and columns; a range reaching past
    // them raises WorkbookError::rangeOutsideSheet.
    CellRange rangeWithin(int sheetRows, int sheetColumns) const;

private:
    QString m_sheet;
    QString m_rangeText;
    bool m_wholeSheet = true;
    // Parsed, but 1-based and unchecked: limits depend on the file format.
    qint64 m_firstRow = 0, m_firstColumn = 0, m_lastRow = 0, m_lastColumn = 0;
};
