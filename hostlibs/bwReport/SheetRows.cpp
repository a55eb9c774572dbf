/*
 * Turns report content into one pass of calls on a SheetSink: heading lines, data rows, a totals
 * line where the content has one, then column widths and frozen panes. A Column object for each
 * report column chooses the style and form of its values and remembers how wide they are, which is
 * why widths can only be sent after the last row. The columns share one Styles object, which hands
 * out the sink's style handles. ReportTotals adds up the same cells as they are written.
 */
#include "SheetRows.h"

#include "DisplayFormat.h"
#include "ExcelNumberFormat.h"
#include "ReportTotals.h"
#include "SheetLimits.h"

#include <QList>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace SheetRows {

namespace {

// Texts wider than this many characters wrap rather than widen their column.
constexpr double kMaxTextUnits = 50;
// A sheet's line of text, in points.
constexpr double kLineHeight = 15;
// Bold digits and characters are a little wider.
constexpr double kBold = 1.1;
// A number a double cannot tell apart from its neighbours has more than this many digits.
constexpr int kDoubleDigits = 15;

// Tells which code points take two character widths: chiefly Hangul, CJK and full-width forms, and
// everything from 0x1F000 on, which takes in emoji and the rarer ideographs.
bool isWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3)
           || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60)
           || (c >= 0xFFE0 && c <= 0xFFE6) || c >= 0x1F000;
}

int decimalsOf(const Decimal &value)
{
    return value.exponent() < 0 ? -value.exponent() : 0;
}

int integerDigitsOf(const Decimal &value)
{
    // 123.45 has five digits and exponent -2, which gives 3; 0.05 has one digit and gives max(1, 1
    // - 2) = 1, for the leading zero.
    return std::max(1, value.digitCount() + value.exponent());
}

// The lines a text takes in a column of kMaxTextUnits at most.
int wrappedLines(QStringView text)
{
    // A shortcut for short texts: 25 characters are at most 50 units even when each one is wide,
    // so without a line break they fit on one line.
    if (text.size() <= kMaxTextUnits / 2 && !text.contains(u'\n'))
        return 1;
    int lines = 0;
    // An empty line still takes up one line; a line of 120 units takes ceil(120 / 50) = 3.
    for (const QStringView line : text.split(u'\n'))
        lines += std::max(1, int(std::ceil(textUnits(line) / kMaxTextUnits)));
    return lines;
}

// A number format that shows a value's own decimals, for a column without one.
QString decimalsCode(int decimals)
{
    return decimals == 0 ? u"0"_s : u"0."_s + QString(decimals, u'0');
}

// The sink's handle of each style, asked for once.
class Styles
{
public:
    explicit Styles(SheetSink &sink)
        : m_sink(sink)
    {
    }

    // Searches the styles met so far, comparing every field, and asks the sink only for a new one.
    // Columns with equal formats thereby share one handle.
    int operator()(const SheetStyle &wanted)
    {
        for (const auto &[known, handle] : std::as_const(m_known)) {
            if (known == wanted)
                return handle;
        }
        const int handle = m_sink.addStyle(wanted);
        m_known.append({wanted, handle});
        return handle;
    }

private:
    SheetSink &m_sink;
    QList<std::pair<SheetStyle, int>> m_known;
};

// Writes the values of one report column and tracks the width they need. It keeps references to
// the ReportColumn, the sink and the Styles object, so these must outlive it.
class Column
{
public:
    Column(const ReportColumn &column, SheetSink &sink, Styles &styles)
        : m_column(column)
        , m_sink(sink)
        , m_style(styles)
        , m_code(ExcelNumberFormat::fromDisplayFormat(column.numberFormat))
    {
        m_text = m_style(SheetStyle());
        m_wrap = m_style(SheetStyle().withWrap());
        m_exact = m_style(SheetStyle().withAlign(SheetStyle::Align::Right));
        m_date = m_style(SheetStyle().withFormat(QString::fromUtf16(ExcelNumberFormat::kDate)));
        m_dateTime = m_style(SheetStyle().withFormat(QString::fromUtf16(ExcelNumberFormat::kDateTime)));
        // Without a code m_number stays 0, which is not a handle to use; writeNumber then picks a
        // style by the value's decimals instead.
        if (!m_code.isEmpty())
            m_number = m_style(SheetStyle().withFormat(m_code));
    }

    bool write(int row, int c, const ReportCell &cell)
    {
        switch (cell.kind) {
        case ReportCell::Kind::Empty: return true;
        case ReportCell::Kind::Text: {
            const double units = textUnits(cell.text);
            // Uses the same 50-unit limit that wrappedLines divides by, so the row height set
            // beforehand matches the texts that wrap here.
            const bool wrap = units > kMaxTextUnits || cell.text.contains(u'\n');
            widen(std::min(units, kMaxTextUnits));
            return m_sink.writeText(row, c, cell.text, wrap ? m_wrap : m_text);
        }
        case ReportCell::Kind::Number: return writeNumber(row, c, cell.exact, cell.number, false);
        case ReportCell::Kind::Date: {
            // The fraction of the number is the time of day; a whole number, exact midnight
            // included, is shown as a date only.
            const bool whole = std::floor(cell.number) == cell.number;
            widen(whole ? 10 : 19);
            return m_sink.writeNumber(row, c, cell.number, whole ? m_date : m_dateTime);
        }
        case ReportCell::Kind::Boolean: widen(5); return m_sink.writeBoolean(row, c, cell.number != 0, m_text);
        }
        return true;
    }

    // A value of the 合计 line.
    bool writeTotal(int row, int c, const std::optional<Decimal> &sum)
    {
        if (!sum) {
            const QString text = ReportTotals::overflowText();
            widen(textUnits(text) * kBold);
            return m_sink.writeText(row, c, text, m_style(SheetStyle().withFont(SheetStyle::Font::Bold).withAlign(SheetStyle::Align::Right)));
        }
        return writeNumber(row, c, *sum, sum->toDouble(), true);
    }

    void widen(double units) { m_units = std::max(m_units, units); }

    int pixels() const
    {
        double units = m_units;
        // Only the largest magnitude is formatted, rather than every number. Without a code the
        // width comes from the most integer digits and the most decimals seen, plus the point: 5
        // and 2 give 8 characters, 9 with a minus sign, 9.9 in bold, and so 90 pixels. These
        // maxima, the sign and the bold may come from different values, so the result can be wider
        // than needed but covers them together.
        if (m_maxMagnitude) {
            // The widest number of the column is the one of the largest magnitude.
            const QString widest = m_code.isEmpty()
                                       ? QString(m_integerDigits + (m_decimals ? m_decimals + 1 : 0), u'0')
                                       : DisplayFormat::formatDecimal(m_column.numberFormat, *m_maxMagnitude);
            units = std::max(units, (widest.size() + (m_negative ? 1 : 0)) * (m_boldNumbers ? kBold : 1.0));
        }
        return std::max(m_column.width, pixelsFor(units));
    }

private:
    bool writeNumber(int row, int c, const Decimal &exact, double value, bool total)
    {
        const SheetStyle::Font font = total ? SheetStyle::Font::Bold : SheetStyle::Font::Normal;
        // Converts the double back to see whether the sheet would keep the exact value. A 20-digit
        // number such as 12345678901234567891 does not come back the same and goes out as text.
        const std::optional<Decimal> back = Decimal::fromDouble(value);
        if (!back || *back != exact) {
            // More digits than a spreadsheet's number keeps: the value as its text.
            const QString text = DisplayFormat::formatEveryDecimal(m_column.numberFormat, exact);
            widen(textUnits(text) * (total ? kBold : 1.0));
            return m_sink.writeText(row, c, text,
                                    total ? m_style(SheetStyle().withFont(font).withAlign(SheetStyle::Align::Right)) : m_exact);
        }
        const Decimal magnitude = exact.isNegative() ? *Decimal::fromParts(-exact.mantissa(), exact.exponent()) : exact;
        if (!m_maxMagnitude || magnitude > *m_maxMagnitude)
            m_maxMagnitude = magnitude;
        m_negative = m_negative || exact.isNegative();
        m_boldNumbers = m_boldNumbers || total;
        if (!m_code.isEmpty())
            return m_sink.writeNumber(row, c, value, total ? m_style(SheetStyle().withFont(font).withFormat(m_code)) : m_number);
        const int integerDigits = integerDigitsOf(exact);
        // Decimals are capped so that all digits together stay within 15: with 12 integer digits
        // at most 3 decimals are shown.
        const int decimals = std::min(decimalsOf(exact), std::max(0, kDoubleDigits - integerDigits));
        m_integerDigits = std::max(m_integerDigits, integerDigits);
        m_decimals = std::max(m_decimals, decimals);
        // Totals are bold and must not use the handles in m_decimalStyles, which are for the
        // normal font.
        if (total)
            return m_sink.writeNumber(row, c, value, m_style(SheetStyle().withFont(font).withFormat(decimalsCode(decimals))));
        // Remembering the handle by number of decimals saves building the format and searching
        // Styles for each cell.
        if (std::size_t(decimals) >= m_decimalStyles.size())
            m_decimalStyles.resize(std::size_t(decimals) + 1, -1);
        int &handle = m_decimalStyles[std::size_t(decimals)];
        if (handle < 0)
            handle = m_style(SheetStyle().withFont(font).withFormat(decimalsCode(decimals)));
        return m_sink.writeNumber(row, c, value, handle);
    }

    const ReportColumn &m_column;
    SheetSink &m_sink;
    Styles &m_style;
    std::vector<int> m_decimalStyles; // by decimals, for a column without format; -1: not asked yet
    QString m_code; // the spreadsheet's code of the list's format; empty: none
    int m_text = 0;
    int m_wrap = 0;
    int m_exact = 0;
    int m_date = 0;
    int m_dateTime = 0;
    int m_number = 0;
    double m_units = 0;
    std::optional<Decimal> m_maxMagnitude;
    bool m_negative = false;
    bool m_boldNumbers = false;
    int m_integerDigits = 0;
    int m_decimals = 0;
};

} // namespace

int pixelsFor(double units)
{
    // A digit of the sheets' default fonts is about 7.4 pixels; the cell keeps a margin.
    return int(std::ceil(units * 8 + 10));
}

double textUnits(QStringView text)
{
    double widest = 0;
    double line = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A surrogate pair is joined first, so an emoji counts as one wide character, 2 units;
        // half a pair on its own counts 1.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (c == u'\n') {
            widest = std::max(widest, line);
            line = 0;
            continue;
        }
        line += isWide(c) ? 2 : 1;
    }
    // The last line has no break after it, so it is compared here: a line of 4 units followed by
    // one of 5 gives 5.
    return std::max(widest, line);
}

bool write(const ReportContent &content, SheetSink &sink, QString &errorText)
{
    // Must come before the columns, which keep a reference to it and fetch their fixed handles
    // while they are built.
    Styles style(sink);
    const int columnCount = int(content.columns.size());
    std::vector<Column> columns;
    columns.reserve(std::size_t(columnCount));
    for (const ReportColumn &column : content.columns)
        columns.emplace_back(column, sink, style);

    int row = 0;
    // The title and filter lines go into the first column without widening it, so a long title
    // does not stretch that column.
    if (!content.title.isEmpty()) {
        if (!sink.setRowHeight(row, 20) || !sink.writeText(row, 0, content.title, style(SheetStyle().withFont(SheetStyle::Font::Title))))
            return false;
        ++row;
    }
    if (const QString filters = content.filterLine(); !filters.isEmpty()) {
        if (!sink.writeText(row, 0, filters, style(SheetStyle())))
            return false;
        ++row;
    }
    const int header = style(SheetStyle().withFont(SheetStyle::Font::Bold).withAlign(SheetStyle::Align::Centre).withBorder());
    for (int c = 0; c < columnCount; ++c) {
        columns[std::size_t(c)].widen(textUnits(content.columns[c].title) * kBold);
        if (!sink.writeText(row, c, content.columns[c].title, header))
            return false;
    }
    ++row;
    // One to three rows: the column titles, and the title and the filter line where they are
    // present.
    const int headerRows = row;

    ReportTotals totals(content.columns);
    const qsizetype count = content.rowCount();
    for (qsizetype i = 0; i < count; ++i, ++row) {
        const ReportCell *cells = content.rows->typedRow(i);
        // The sheets give a row no more height for its wrapped texts than it is given.
        int lines = 1;
        // The height follows from the text with the most lines, and the sink wants it before the
        // row's cells, so the cells are gone through twice.
        for (int c = 0; c < columnCount; ++c) {
            if (cells[c].kind == ReportCell::Kind::Text)
                lines = std::max(lines, wrappedLines(cells[c].text));
        }
        if (lines > 1 && !sink.setRowHeight(row, lines * kLineHeight))
            return false;
        for (int c = 0; c < columnCount; ++c) {
            const ReportCell &cell = cells[c];
            // Checked before the sink gets the text, so that the message can name the row and the
            // column.
            if (cell.kind == ReportCell::Kind::Text && cell.text.size() > SheetLimits::kMaxTextLength) {
                errorText = SheetLimits::textTooLong(content, i, c);
                return false;
            }
            if (!columns[std::size_t(c)].write(row, c, cell))
                return false;
        }
        // Adds the exact decimals, not the doubles sent to the sheet, so no rounding builds up in
        // the sums.
        totals.add(cells);
    }

    // The 合计 line of a list of amounts: the count where no sum goes, then the sums.
    if (content.hasTotals()) {
        const int bold = style(SheetStyle().withFont(SheetStyle::Font::Bold));
        int labelColumn = 0;
        while (labelColumn < columnCount && totals.isSummed(labelColumn))
            ++labelColumn;
        if (labelColumn < columnCount
            && !sink.writeText(row, labelColumn, ReportTotals::label(ReportTotals::Line::Whole, totals.rows()), bold))
            return false;
        for (int c = 0; c < columnCount; ++c) {
            if (totals.isSummed(c) && !columns[std::size_t(c)].writeTotal(row, c, totals.sum(c)))
                return false;
        }
    }

    // The widths are final only now, since a bold sum in the totals line may be the widest value
    // of its column.
    for (int c = 0; c < columnCount; ++c)
        sink.setColumnWidth(c, columns[std::size_t(c)].pixels());
    // Clamping keeps the frozen columns within those that exist: a setting of 5 on a list of 3
    // columns freezes 3, a negative one freezes none.
    sink.freezePanes(headerRows, std::clamp(content.repeatedColumns, 0, columnCount));
    return true;
}

} // namespace SheetRows
