#pragma once

#include "Decimal.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// What a report shows, as every output (.xls, .xlsx, pages) takes it: a title with the
// filters of the list under it, the columns, and the rows read one at a time.

struct ReportColumn
{
    QString title;
    int width = 64; // on the screen, pixels at 96 dots per inch
    Qt::Alignment alignment = Qt::AlignLeft;
    Qt::Alignment titleAlignment = Qt::AlignCenter;
    QString numberFormat; // the framework's display format of its numbers; empty: general
    bool summed = false;  // an amount: the totals add it up
};

struct ReportCell
{
    enum class Kind { Empty, Text, Number, Date, Boolean };

    Kind kind = Kind::Empty;
    double number = 0; // Number; Date: the framework's day count; Boolean: 0 or 1
    Decimal exact;     // Number: every digit of the value
    QStringView text;  // Text; valid until the next row is read
};

// The rows of a report in the order they are shown.
class ReportRows
{
public:
    virtual ~ReportRows() = default;

    virtual qsizetype count() const = 0;
    // The typed cells of row `index` (0-based), one per column; valid until the next call.
    virtual const ReportCell *typedRow(qsizetype index) = 0;
    // The texts row `index` shows, one per column.
    virtual void shownRow(qsizetype index, QStringList &texts) = 0;
};

struct ReportContent
{
    QString sheetName = QStringLiteral("Sheet1");
    QString title;       // none when empty
    QStringList filters; // lines under the title
    QList<ReportColumn> columns;
    // The first columns name a row (date, code, name): they stay in view in the sheets
    // and are repeated on every band of pages.
    int repeatedColumns = 0;
    ReportRows *rows = nullptr; // Not owned.

    // The filters as one line, as the sheets and the first page show them.
    QString filterLine() const;
    // Sheet rows above the data: title, filters, column titles.
    int headerRows() const;
    // Whether the report shows totals: the rows' count and sums come with its amounts.
    bool hasTotals() const;
    qsizetype rowCount() const { return rows ? rows->count() : 0; }
};
