/*
 * Writes the result of an import check to .xlsx files, either as a plain list of failures or as a
 * copy of the checked sheet with a column of messages and the bad rows filled. Both functions work
 * through Writer, which must be opened first, collects the first error of the cell writes and puts
 * the file in place only when finish() succeeds. Sheet rows in the failures count from 1, rows and
 * columns in libxlsxwriter from 0.
 */
#include "ImportCheckReport.h"

#include "DateTime.h"
#include "Decimal.h"
#include "ReportTarget.h"
#include "XlsxReportWriter.h"

#include <QFile>
#include <QHash>

#include <xlsxwriter.h>

#include <cerrno>
#include <list>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct WorkbookDiscarder
{
    // Runs only for a workbook that was not closed, as workbook_close() frees the workbook itself.
    void operator()(lxw_workbook *book) const { lxw_workbook_free(book); }
};

// A workbook being written under the target's temporary name; closed, and put in the
// target's place, by finish().
class Writer
{
public:
    explicit Writer(const QString &fileName)
        : m_target(fileName)
    {
    }

    bool open(QString &errorText)
    {
        if (!m_target.open(errorText))
            return false;
        m_book.reset(workbook_new(QFile::encodeName(m_target.writePath()).constData()));
        if (!m_book) {
            // Creation gives null without a status, so the failure is reported as lack of memory.
            errorText = ReportTarget::writeError(m_target.fileName(), ReportTarget::systemReason(ENOMEM));
            return false;
        }
        // Cleared so that finish() does not report an errno left over from before the writing.
        errno = 0;
        return true;
    }

    lxw_workbook *book() const { return m_book.get(); }

    // The text as libxlsxwriter takes it, kept until the workbook is closed.
    const char *utf8(QStringView text) { return m_texts.emplace_back(text.toUtf8()).constData(); }

    // Keeps the first error. Callers go on writing after one, and finish() reports it.
    void check(lxw_error error)
    {
        if (m_status == LXW_NO_ERROR)
            m_status = error;
    }

    // After a failed write the workbook is not closed: the destructor of m_book discards it and
    // the target is not committed. Otherwise release() gives the workbook up before the close,
    // which frees it even on failure.
    bool finish(QString &errorText)
    {
        lxw_error status = m_status;
        if (status == LXW_NO_ERROR)
            status = workbook_close(m_book.release());
        if (status != LXW_NO_ERROR) {
            errorText = ReportTarget::writeError(
                m_target.fileName(), m_target.failureReason(errno, XlsxReportWriter::libraryReason(status)));
            return false;
        }
        return m_target.commit(errorText);
    }

private:
    ReportTarget m_target;
    std::unique_ptr<lxw_workbook, WorkbookDiscarder> m_book;
    // A list, because adding to it leaves the earlier elements where they are, and the pointers
    // handed out by utf8() must stay valid.
    std::list<QByteArray> m_texts;
    lxw_error m_status = LXW_NO_ERROR;
};

// Letters count from A = 1 without a zero, hence the c - 1 in both steps. Column 25 gives "Z".
// Column 26 starts with c = 27: 26 % 26 gives "A", c becomes 1 and gives another "A", so the
// result is "AA". A negative column gives an empty text.
QString columnLetters(int column)
{
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters;
}

// The format belongs to the workbook and is freed with it. A null `numberFormat` leaves the
// general number format.
lxw_format *newFormat(lxw_workbook *book, bool filled, const char *numberFormat)
{
    lxw_format *format = workbook_add_format(book);
    if (filled) {
        format_set_pattern(format, LXW_PATTERN_SOLID);
        format_set_bg_color(format, 0xFFC7CE);
    }
    if (numberFormat)
        format_set_num_format(format, numberFormat);
    return format;
}

} // namespace

QString ImportCheckColumnText(const UnderwriteImportFailure &failure)
{
    // A negative column marks a failure that belongs to no single column. Column 2 gives "C",
    // followed by its title if it has one.
    if (failure.column < 0)
        return QString();
    const QStringView title = UnderwriteImport::ColumnTitle(failure.column);
    return title.isEmpty() ? columnLetters(failure.column) : columnLetters(failure.column) + u' ' + title;
}

bool WriteImportCheckList(const QString &fileName, const QString &checkedFile,
                          const QList<UnderwriteImportFailure> &failures, QString &errorText)
{
    Writer out(fileName);
    if (!out.open(errorText))
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(out.book(), out.utf8(u"检查结果"));
    lxw_format *bold = workbook_add_format(out.book());
    format_set_bold(bold);
    worksheet_set_column(sheet, 0, 0, 8, nullptr);
    worksheet_set_column(sheet, 1, 1, 14, nullptr);
    worksheet_set_column(sheet, 2, 2, 70, nullptr);
    out.check(worksheet_write_string(
        sheet, 0, 0, out.utf8(u"文件“%1”：%2行有错误"_s.arg(checkedFile).arg(failures.size())), nullptr));
    const char16_t *titles[] = {u"行", u"列", u"说明"};
    for (lxw_col_t c = 0; c < 3; ++c)
        out.check(worksheet_write_string(sheet, 1, c, out.utf8(titles[c]), bold));
    // Row 0 holds the summary and row 1 the titles.
    lxw_row_t row = 2;
    for (const UnderwriteImportFailure &failure : failures) {
        if (failure.row > 0)
            out.check(worksheet_write_number(sheet, row, 0, failure.row, nullptr));
        out.check(worksheet_write_string(sheet, row, 1, out.utf8(ImportCheckColumnText(failure)), nullptr));
        out.check(worksheet_write_string(sheet, row, 2, out.utf8(failure.text), nullptr));
        ++row;
    }
    return out.finish(errorText);
}

bool WriteImportCheckReport(const QString &fileName, const Recordset &workbook,
                            const QList<UnderwriteImportFailure> &failures, QString &errorText)
{
    QHash<int, QString> messages; // by sheet row
    for (const UnderwriteImportFailure &failure : failures) {
        // The first message of a sheet row is kept and later ones for that row are dropped.
        // Failures without a row have no place in the sheet and are left out here, while the list
        // export shows them.
        if (failure.row > 0 && !messages.contains(failure.row))
            messages.insert(failure.row, failure.text);
    }

    // The column of messages: after the sheet's last, or the one a former check wrote.
    int results = workbook.fieldCount();
    if (workbook.recordCount() > 0 && results > 0) {
        const Bookmark title = workbook.rowAt(0);
        // Null and type are tested before the text is read. With 8 columns whose last title is the
        // check's own, `results` becomes 7, so the old messages are not copied and new ones take
        // their place. Otherwise it stays 8 and a column is added.
        if (!workbook.isNullAt(title, results - 1) && workbook.cellTypeAt(title, results - 1) == FieldType::Text
            && workbook.textAt(title, results - 1) == QStringView(kImportCheckColumnTitle))
            --results;
    }

    Writer out(fileName);
    if (!out.open(errorText))
        return false;
    lxw_workbook *book = out.book();
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    // By fill, then by what the cell holds: nothing, a date, a date with its time.
    lxw_format *formats[2][3];
    for (int filled = 0; filled < 2; ++filled) {
        // An unfilled ordinary cell needs no format, so null stands for the default.
        formats[filled][0] = filled ? newFormat(book, true, nullptr) : nullptr;
        formats[filled][1] = newFormat(book, filled, "yyyy-mm-dd");
        formats[filled][2] = newFormat(book, filled, "yyyy-mm-dd hh:mm:ss");
    }
    lxw_format *titleFormat = workbook_add_format(book);
    format_set_bold(titleFormat);
    worksheet_set_column(sheet, lxw_col_t(results), lxw_col_t(results), 60, nullptr);

    const qsizetype rows = workbook.recordCount();
    for (qsizetype i = 0; i < rows; ++i) {
        const Bookmark record = workbook.rowAt(i);
        const lxw_row_t row = lxw_row_t(i);
        // Record 0 is sheet row 1: a failure with row 5 belongs to record 4.
        const auto message = messages.constFind(int(i) + 1);
        const bool bad = message != messages.cend();
        for (int c = 0; c < results; ++c) {
            const lxw_col_t col = lxw_col_t(c);
            if (workbook.isNullAt(record, c)) {
                // Empty cells of a bad row are written as blanks, so that the fill runs through
                // without gaps.
                if (bad)
                    out.check(worksheet_write_blank(sheet, row, col, formats[1][0]));
                continue;
            }
            // `bad` indexes the formats directly: false picks the plain set, true the filled one.
            switch (workbook.cellTypeAt(record, c)) {
            case FieldType::Text:
                out.check(
                    worksheet_write_string(sheet, row, col, out.utf8(workbook.textAt(record, c)), formats[bad][0]));
                break;
            case FieldType::Double:
                out.check(worksheet_write_number(sheet, row, col, workbook.numberAt(record, c), formats[bad][0]));
                break;
            case FieldType::Integer:
            case FieldType::BigInt:
            case FieldType::Currency:
            case FieldType::Numeric:
                // A cell in an .xlsx holds its number as a double, so exact decimals are converted
                // here.
                out.check(
                    worksheet_write_number(sheet, row, col, workbook.decimalAt(record, c).toDouble(), formats[bad][0]));
                break;
            case FieldType::DateTime: {
                const DateTime at = workbook.valueAt(record, c).value<DateTime>();
                // The date is stored as a number of days, and it is the format that makes it show
                // as a date.
                out.check(worksheet_write_number(sheet, row, col, at.days(), formats[bad][at.hasTime() ? 2 : 1]));
                break;
            }
            case FieldType::Boolean:
                out.check(
                    worksheet_write_boolean(sheet, row, col, workbook.valueAt(record, c).toBool(), formats[bad][0]));
                break;
            case FieldType::Variant:
                out.check(worksheet_write_string(sheet, row, col, out.utf8(workbook.valueAt(record, c).toString()),
                                                 formats[bad][0]));
                break;
            }
        }
        const lxw_col_t col = lxw_col_t(results);
        // The first record is the title row, so its cell takes the column's title. Below it only
        // bad rows get a message, and the others leave the cell empty.
        if (i == 0)
            out.check(worksheet_write_string(sheet, row, col, out.utf8(kImportCheckColumnTitle), titleFormat));
        else if (bad)
            out.check(worksheet_write_string(sheet, row, col, out.utf8(*message), formats[1][0]));
    }
    return out.finish(errorText);
}
