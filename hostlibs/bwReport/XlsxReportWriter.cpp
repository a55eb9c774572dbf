#include "XlsxReportWriter.h"

#include "ExcelNumberFormat.h"
#include "ReportTarget.h"

#include <QFile>
#include <QList>
#include <QStringEncoder>

#include <xlsxwriter.h>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace XlsxReportWriter {

namespace {

// A text as the library takes it: UTF-8, ended by a zero, in a buffer used again.
class Utf8
{
public:
    const char *operator()(QStringView text)
    {
        const qsizetype need = m_encoder.requiredSpace(text.size()) + 1;
        if (m_buffer.size() < need)
            m_buffer.resize(need);
        char *end = m_encoder.appendToBuffer(m_buffer.data(), text);
        *end = '\0';
        return m_buffer.constData();
    }

private:
    QStringEncoder m_encoder{QStringEncoder::Utf8};
    QByteArray m_buffer;
};

// A workbook given up on is freed without writing anything.
struct WorkbookDiscarder
{
    void operator()(lxw_workbook *book) const { lxw_workbook_free(book); }
};

lxw_format *numberFormat(lxw_workbook *book, const char *code)
{
    lxw_format *f = workbook_add_format(book);
    format_set_num_format(f, code);
    return f;
}

} // namespace

const SheetLimits::Format &format()
{
    static const SheetLimits::Format f{u"Excel 工作簿（*.xlsx）"_s, LXW_ROW_MAX, LXW_COL_MAX, false};
    return f;
}

bool write(const ReportContent &content, const QString &fileName, QString &errorText)
{
    if (const QString reason = SheetLimits::tooLarge(content, format()); !reason.isEmpty()) {
        errorText = reason;
        return false;
    }
    ReportTarget target(fileName);
    if (!target.open(errorText))
        return false;

    Utf8 utf8;
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    const QByteArray path = QFile::encodeName(target.temporaryPath());
    std::unique_ptr<lxw_workbook, WorkbookDiscarder> owned(workbook_new_opt(path.constData(), &options));
    lxw_workbook *book = owned.get();
    if (!book) {
        errorText = ReportTarget::writeError(fileName, u"内存不足"_s);
        return false;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(book, utf8(SheetLimits::sheetName(content.sheetName)));

    lxw_format *title = workbook_add_format(book);
    format_set_bold(title);
    format_set_font_size(title, 14);
    lxw_format *header = workbook_add_format(book);
    format_set_bold(header);
    format_set_align(header, LXW_ALIGN_CENTER);
    format_set_border(header, LXW_BORDER_THIN);
    lxw_format *date = numberFormat(book, "yyyy-mm-dd");
    lxw_format *dateTime = numberFormat(book, "yyyy-mm-dd hh:mm:ss");

    const int columns = int(content.columns.size());
    QList<lxw_format *> numbers;
    for (int c = 0; c < columns; ++c) {
        const ReportColumn &column = content.columns[c];
        const QString code = ExcelNumberFormat::fromDisplayFormat(column.numberFormat);
        numbers.append(code.isEmpty() ? nullptr : numberFormat(book, utf8(code)));
        worksheet_set_column_pixels(sheet, lxw_col_t(c), lxw_col_t(c), column.width, nullptr);
    }

    lxw_row_t row = 0;
    lxw_error status = LXW_NO_ERROR;
    const auto check = [&status](lxw_error e) {
        if (e != LXW_NO_ERROR && status == LXW_NO_ERROR)
            status = e;
    };
    if (!content.title.isEmpty()) {
        check(worksheet_set_row(sheet, row, 20, nullptr));
        check(worksheet_write_string(sheet, row++, 0, utf8(content.title), title));
    }
    if (const QString filters = content.filterLine(); !filters.isEmpty())
        check(worksheet_write_string(sheet, row++, 0, utf8(filters), nullptr));
    for (int c = 0; c < columns; ++c)
        check(worksheet_write_string(sheet, row, lxw_col_t(c), utf8(content.columns[c].title), header));
    ++row;

    const qsizetype count = content.rows ? content.rows->count() : 0;
    for (qsizetype i = 0; i < count && status == LXW_NO_ERROR; ++i, ++row) {
        const ReportCell *cells = content.rows->typedRow(i);
        for (int c = 0; c < columns; ++c) {
            const ReportCell &cell = cells[c];
            const lxw_col_t col = lxw_col_t(c);
            switch (cell.kind) {
            case ReportCell::Kind::Empty: break;
            case ReportCell::Kind::Text:
                if (cell.text.size() > SheetLimits::kMaxTextLength) {
                    errorText = SheetLimits::textTooLong(content, i, c);
                    return false;
                }
                if (!cell.text.isEmpty())
                    check(worksheet_write_string(sheet, row, col, utf8(cell.text), nullptr));
                break;
            case ReportCell::Kind::Number:
                check(worksheet_write_number(sheet, row, col, cell.number, numbers[c]));
                break;
            case ReportCell::Kind::Date:
                check(worksheet_write_number(sheet, row, col, cell.number,
                                             std::floor(cell.number) == cell.number ? date : dateTime));
                break;
            case ReportCell::Kind::Boolean:
                check(worksheet_write_boolean(sheet, row, col, cell.number != 0, nullptr));
                break;
            }
        }
    }
    if (status != LXW_NO_ERROR) {
        errorText = ReportTarget::writeError(fileName, QString::fromUtf8(lxw_strerror(status)));
        return false;
    }

    const lxw_error closed = workbook_close(owned.release());
    if (closed != LXW_NO_ERROR) {
        const int system = errno;
        QString reason = QString::fromUtf8(lxw_strerror(closed));
        if (closed == LXW_ERROR_CREATING_XLSX_FILE || closed == LXW_ERROR_CREATING_TMPFILE)
            reason = qt_error_string(system);
        errorText = ReportTarget::writeError(fileName, reason);
        return false;
    }
    return target.commit(errorText);
}

} // namespace XlsxReportWriter
