/*
 * Builds a report's sheet as a BIFF8 workbook and saves it in two stages. SheetRows::write drives
 * a Sink, which passes styles, cells and layout on to one Biff8Workbook; only when that has
 * succeeded is a ReportTarget opened and the book saved to its write path. The commit comes last,
 * so a failure at an earlier step returns false with nothing committed. The style numbers the Sink
 * hands out are the book's own cell format numbers and come back unchanged with each cell.
 */
#include "XlsReportWriter.h"

#include "Biff8Workbook.h"
#include "ReportTarget.h"
#include "SheetRows.h"

using namespace Qt::StringLiterals;

namespace XlsReportWriter {

namespace {

class Sink final : public SheetSink
{
public:
    explicit Sink(Biff8Workbook &book)
        : m_book(book)
        , m_titleFont(book.addFont({u"Arial"_s, 14, true}))
        , m_boldFont(book.addFont({u"Arial"_s, 10, true}))
    {
    }

    int addStyle(const SheetStyle &style) override
    {
        // A style equal to a default-made SheetStyle adds nothing to the book; its cells share the
        // book's default format.
        if (style == SheetStyle())
            return Biff8Workbook::kDefaultFormat;
        Biff8Workbook::CellFormat f;
        if (style.font == SheetStyle::Font::Title)
            f.font = m_titleFont;
        else if (style.font == SheetStyle::Font::Bold)
            f.font = m_boldFont;
        f.numberFormat = m_book.addNumberFormat(style.numberFormat);
        // The cast carries the bare number across, so both Align enums must keep their values in
        // the same order.
        f.align = Biff8Workbook::Align(int(style.align));
        f.border = style.border;
        f.wrap = style.wrap;
        return m_book.addCellFormat(f);
    }

    bool setRowHeight(int row, double points) override
    {
        // No result is taken from the book, so the row and cell methods here answer true; a false
        // from SheetRows::write therefore does not stem from this sink.
        m_book.setRowHeight(row, points);
        return true;
    }
    bool writeText(int row, int column, QStringView text, int style) override
    {
        // An empty text makes no cell at all, so its style, a border included, is not written
        // either.
        if (!text.isEmpty())
            m_book.addText(row, column, text, style);
        return true;
    }
    bool writeNumber(int row, int column, double value, int style) override
    {
        m_book.addNumber(row, column, value, style);
        return true;
    }
    bool writeBoolean(int row, int column, bool value, int style) override
    {
        m_book.addBoolean(row, column, value, style);
        return true;
    }
    void setColumnWidth(int column, int pixels) override { m_book.setColumnWidth(column, pixels); }
    void freezePanes(int rows, int columns) override { m_book.freezePanes(rows, columns); }

private:
    Biff8Workbook &m_book;
    int m_titleFont;
    int m_boldFont;
};

} // namespace

const SheetLimits::Format &format()
{
    static const SheetLimits::Format f{u"Excel 工作簿97-2003（*.xls）"_s, Biff8Workbook::kMaxRows,
                                       Biff8Workbook::kMaxColumns, true};
    return f;
}

bool write(const ReportContent &content, const QString &fileName, QString &errorText)
{
    // The size is checked before the book is built or the target opened, so a report too large for
    // the format costs nothing.
    if (const QString reason = SheetLimits::tooLarge(content, format()); !reason.isEmpty()) {
        errorText = reason;
        return false;
    }

    Biff8Workbook book(SheetLimits::sheetName(content.sheetName));
    Sink sink(book);
    if (!SheetRows::write(content, sink, errorText))
        return false;

    ReportTarget target(fileName);
    if (!target.open(errorText))
        return false;
    QString reason;
    int system = 0;
    if (!book.save(target.writePath(), reason, &system)) {
        errorText = ReportTarget::writeError(fileName,
                                             target.failureReason(system, u"工作簿没有写完（%1）"_s.arg(reason)));
        return false;
    }
    return target.commit(errorText);
}

} // namespace XlsReportWriter
