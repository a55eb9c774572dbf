#pragma once

#include "ReportContent.h"

#include <QString>
#include <QStringView>

// How a cell of a sheet looks; the writers turn each into a format of their own.
struct SheetStyle
{
    enum class Font { Normal, Bold, Title };
    enum class Align { General, Left, Centre, Right };

    Font font = Font::Normal;
    QString numberFormat; // a spreadsheet code; empty: general
    Align align = Align::General;
    bool border = false;
    bool wrap = false; // lines break at the column's width and at line breaks

    SheetStyle withFont(Font f) const { SheetStyle s = *this; s.font = f; return s; }
    SheetStyle withFormat(const QString &code) const { SheetStyle s = *this; s.numberFormat = code; return s; }
    SheetStyle withAlign(Align a) const { SheetStyle s = *this; s.align = a; return s; }
    SheetStyle withBorder() const { SheetStyle s = *this; s.border = true; return s; }
    SheetStyle withWrap() const { SheetStyle s = *this; s.wrap = true; return s; }

    bool operator==(const SheetStyle &) const = default;
};

// What a workbook writer writes a sheet with. Rows come in order and each row's cells
// left to right; a call answers false when the writer cannot go on (its reason is its
// own to give).
class SheetSink
{
public:
    virtual ~SheetSink() = default;

    // A handle for the style; asked once per distinct style.
    virtual int addStyle(const SheetStyle &style) = 0;
    // Before the row's cells.
    virtual bool setRowHeight(int row, double points) = 0;
    virtual bool writeText(int row, int column, QStringView text, int style) = 0;
    virtual bool writeNumber(int row, int column, double value, int style) = 0;
    virtual bool writeBoolean(int row, int column, bool value, int style) = 0;
    // After the rows.
    virtual void setColumnWidth(int column, int pixels) = 0;
    // The rows above and the columns left of the cell stay in view while scrolling.
    virtual void freezePanes(int rows, int columns) = 0;
};

// A report as one sheet, for both workbook formats: the title and filters, the column
// titles, the rows, and for a list of amounts a 合计 line (the count and the sums) under them; the lines
// above the rows and the columns that name a row stay in view. Numbers are numbers in
// the list's formats (a number without format gets one with its own decimals), dates
// dates; a value that a spreadsheet's double cannot hold exactly goes out as its text
// (every decimal).
// Each column is as wide as its widest value (texts up to a limit, then they wrap).
namespace SheetRows {

// False with the reason when a cell cannot be written (a text too long) or the sink
// stopped (then `errorText` stays empty).
bool write(const ReportContent &content, SheetSink &sink, QString &errorText);

// The width a column needs for `units` characters (a CJK character counts two).
int pixelsFor(double units);
// The characters of the widest line of `text`, a CJK character counting two.
double textUnits(QStringView text);

} // namespace SheetRows
