#include "XlsReportWriter.h"

#include "Biff8Workbook.h"
#include "ExcelNumberFormat.h"
#include "ReportTarget.h"

#include <QList>

#include <cmath>

using namespace Qt::StringLiterals;

namespace XlsReportWriter {

const SheetLimits::Format &format()
{
    static const SheetLimits::Format f{u"Excel 工作簿97-2003（*.xls）"_s, Biff8Workbook::kMaxRows,
                                       Biff8Workbook::kMaxColumns, true};
    return f;
}

bool write(const ReportContent &content, const QString &fileName, QString &errorText)
{
    if (const QString reason = SheetLimits::tooLarge(content, format()); !reason.isEmpty()) {
        errorText = reason;
        return false;
    }

    Biff8Workbook book(SheetLimits::sheetName(content.sheetName));
    const int titleFont = book.addFont({u"Arial"_s, 14, true});
    const int boldFont = book.addFont({u"Arial"_s, 10, true});
    const int titleFormat = book.addCellFormat({titleFont, 0, Biff8Workbook::Align::General, false});
    const int headerFormat = book.addCellFormat({boldFont, 0, Biff8Workbook::Align::Centre, true});
    const int dateFormat = book.addCellFormat({0, book.addNumberFormat(QString::fromUtf16(ExcelNumberFormat::kDate))});
    const int dateTimeFormat =
        book.addCellFormat({0, book.addNumberFormat(QString::fromUtf16(ExcelNumberFormat::kDateTime))});

    const int columns = int(content.columns.size());
    QList<int> numberFormats;
    for (int c = 0; c < columns; ++c) {
        const ReportColumn &column = content.columns[c];
        const QString code = ExcelNumberFormat::fromDisplayFormat(column.numberFormat);
        numberFormats.append(code.isEmpty() ? Biff8Workbook::kDefaultFormat
                                            : book.addCellFormat({0, book.addNumberFormat(code)}));
        book.setColumnWidth(c, column.width);
    }

    int row = 0;
    if (!content.title.isEmpty()) {
        book.setRowHeight(row, 20);
        book.addText(row++, 0, content.title, titleFormat);
    }
    if (const QString filters = content.filterLine(); !filters.isEmpty())
        book.addText(row++, 0, filters);
    for (int c = 0; c < columns; ++c)
        book.addText(row, c, content.columns[c].title, headerFormat);
    ++row;

    const qsizetype count = content.rows ? content.rows->count() : 0;
    for (qsizetype i = 0; i < count; ++i, ++row) {
        const ReportCell *cells = content.rows->typedRow(i);
        for (int c = 0; c < columns; ++c) {
            const ReportCell &cell = cells[c];
            switch (cell.kind) {
            case ReportCell::Kind::Empty: break;
            case ReportCell::Kind::Text:
                if (cell.text.size() > SheetLimits::kMaxTextLength) {
                    errorText = SheetLimits::textTooLong(content, i, c);
                    return false;
                }
                if (!cell.text.isEmpty())
                    book.addText(row, c, cell.text);
                break;
            case ReportCell::Kind::Number: book.addNumber(row, c, cell.number, numberFormats[c]); break;
            case ReportCell::Kind::Date:
                book.addNumber(row, c, cell.number,
                               std::floor(cell.number) == cell.number ? dateFormat : dateTimeFormat);
                break;
            case ReportCell::Kind::Boolean: book.addBoolean(row, c, cell.number != 0); break;
            }
        }
    }

    ReportTarget target(fileName);
    if (!target.open(errorText))
        return false;
    QString reason;
    if (!book.save(target.temporaryPath(), reason)) {
        errorText = ReportTarget::writeError(fileName, reason);
        return false;
    }
    return target.commit(errorText);
}

} // namespace XlsReportWriter
