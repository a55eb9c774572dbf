/*
 * Writes a report through libxlsxwriter. The target is opened first, because the library takes its
 * path when the workbook is made; SheetRows::write then sends styles and cells through a Sink into
 * the single worksheet, workbook_close produces the file and commit finishes it. In constant
 * memory mode a row is flushed once a later one begins, so cells must arrive in row order. The
 * Sink keeps the first library error, which write turns into words with libraryReason.
 */
#include "XlsxReportWriter.h"

#include "ReportTarget.h"
#include "SheetRows.h"

#include <QFile>
#include <QList>
#include <QStringEncoder>

#include <xlsxwriter.h>

#include <cerrno>
#include <memory>

using namespace Qt::StringLiterals;

namespace XlsxReportWriter {

namespace {

// A text as the library takes it: UTF-8, ended by a zero, in a buffer used again.
class Utf8
{
public:
    // The pointer leads into the shared buffer, so it holds only until the next call on the same
    // object or the object's end.
    const char *operator()(QStringView text)
    {
        const qsizetype need = m_encoder.requiredSpace(text.size()) + 1;
        // The buffer grows but is never shrunk, so after a long text the shorter ones need no new
        // allocation; the zero put after each text hides what an earlier one left behind it.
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

class Sink final : public SheetSink
{
public:
    Sink(lxw_workbook *book, lxw_worksheet *sheet)
        : m_book(book)
        , m_sheet(sheet)
    {
    }

    lxw_error status() const { return m_status; }

    int addStyle(const SheetStyle &style) override
    {
        // A null format means the library's default. It still takes a place in the list, so that
        // the number returned matches the index: a default style added first gets 0, the next
        // style 1.
        if (style == SheetStyle()) {
            m_formats.append(nullptr);
            return int(m_formats.size()) - 1;
        }
        lxw_format *f = workbook_add_format(m_book);
        // A title passes here too, so it is bold as well as 14 points high.
        if (style.font != SheetStyle::Font::Normal)
            format_set_bold(f);
        if (style.font == SheetStyle::Font::Title)
            format_set_font_size(f, 14);
        if (!style.numberFormat.isEmpty())
            format_set_num_format(f, m_utf8(style.numberFormat));
        switch (style.align) {
        case SheetStyle::Align::General: break;
        case SheetStyle::Align::Left: format_set_align(f, LXW_ALIGN_LEFT); break;
        case SheetStyle::Align::Centre: format_set_align(f, LXW_ALIGN_CENTER); break;
        case SheetStyle::Align::Right: format_set_align(f, LXW_ALIGN_RIGHT); break;
        }
        if (style.border)
            format_set_border(f, LXW_BORDER_THIN);
        if (style.wrap) {
            format_set_text_wrap(f);
            // The library keeps horizontal and vertical alignment apart, so this second call
            // leaves the alignment chosen in the switch as it is.
            format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
        }
        // The workbook owns the format and frees it with itself; the list only borrows the
        // pointer.
        m_formats.append(f);
        return int(m_formats.size()) - 1;
    }

    bool setRowHeight(int row, double points) override
    {
        return check(worksheet_set_row(m_sheet, lxw_row_t(row), points, nullptr));
    }
    bool writeText(int row, int column, QStringView text, int style) override
    {
        // This answers true even after an earlier error, which then shows at the next cell written
        // or through status().
        if (text.isEmpty())
            return true;
        // The style is used directly as an index, so it must be a number that addStyle of this
        // same sink returned.
        return check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), m_utf8(text), m_formats[style]));
    }
    bool writeNumber(int row, int column, double value, int style) override
    {
        return check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, m_formats[style]));
    }
    bool writeBoolean(int row, int column, bool value, int style) override
    {
        return check(worksheet_write_boolean(m_sheet, lxw_row_t(row), lxw_col_t(column), value, m_formats[style]));
    }
    void setColumnWidth(int column, int pixels) override
    {
        // The method has no answer to give, so a failure here is only kept in m_status, where
        // later checks and write find it.
        check(worksheet_set_column_pixels(m_sheet, lxw_col_t(column), lxw_col_t(column), lxw_col_t(pixels), nullptr));
    }
    void freezePanes(int rows, int columns) override
    {
        worksheet_freeze_panes(m_sheet, lxw_row_t(rows), lxw_col_t(columns));
    }

private:
    // Keeps the first error and, once there is one, answers false even for calls that succeed.
    // Results 0, 3, 0, 5 answer true, false, false, false and leave m_status at 3, so the reason
    // reported is the original one and not a consequence of it.
    bool check(lxw_error e)
    {
        if (e != LXW_NO_ERROR && m_status == LXW_NO_ERROR)
            m_status = e;
        return m_status == LXW_NO_ERROR;
    }

    lxw_workbook *m_book;   // Not owned.
    lxw_worksheet *m_sheet; // Not owned.
    QList<lxw_format *> m_formats;
    Utf8 m_utf8;
    lxw_error m_status = LXW_NO_ERROR;
};

} // namespace

QString libraryReason(int error)
{
    // The zip errors share one text, since the difference tells a user nothing to act on; a code
    // not listed is shown as its number.
    switch (lxw_error(error)) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED: return ReportTarget::systemReason(ENOMEM);
    case LXW_ERROR_CREATING_XLSX_FILE: return u"无法创建文件"_s;
    case LXW_ERROR_CREATING_TMPFILE: return u"无法创建临时文件"_s;
    case LXW_ERROR_READING_TMPFILE: return u"无法读取临时文件"_s;
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_FILE_ADD: return u"工作簿的压缩数据没有写完"_s;
    default: break;
    }
    return u"工作簿没有写完（libxlsxwriter错误%1）"_s.arg(int(error));
}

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
    // The other options stay zero from the initializer. With this one the library holds only the
    // current row in memory and puts finished rows in a temporary file.
    options.constant_memory = LXW_TRUE;
    const QByteArray path = QFile::encodeName(target.writePath());
    std::unique_ptr<lxw_workbook, WorkbookDiscarder> owned(workbook_new_opt(path.constData(), &options));
    lxw_workbook *book = owned.get();
    if (!book) {
        errorText = ReportTarget::writeError(fileName, ReportTarget::systemReason(ENOMEM));
        return false;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(book, utf8(SheetLimits::sheetName(content.sheetName)));
    Sink sink(book, sheet);
    // Cleared so that a system error passed to failureReason below cannot be one left over from
    // before the rows were written.
    errno = 0;
    const bool written = SheetRows::write(content, sink, errorText);
    if (!errorText.isEmpty())
        return false;
    if (!written || sink.status() != LXW_NO_ERROR) {
        errorText = ReportTarget::writeError(fileName, target.failureReason(errno, libraryReason(sink.status())));
        return false;
    }

    // workbook_close frees the workbook whether or not it succeeds, so ownership is given up
    // first; otherwise the discarder would free it a second time.
    const lxw_error closed = workbook_close(owned.release());
    if (closed != LXW_NO_ERROR) {
        errorText = ReportTarget::writeError(fileName, target.failureReason(errno, libraryReason(closed)));
        return false;
    }
    return target.commit(errorText);
}

} // namespace XlsxReportWriter
