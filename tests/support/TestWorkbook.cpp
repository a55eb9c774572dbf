/*
 * Turns lists of QVariant rows into real .xlsx files through libxlsxwriter, and supplies
 * ready-made rows for import tests. The public writers end in one internal function, which asks a
 * callback for one row at a time, so a large sheet need not be held in memory as rows. The type
 * held by each value picks the kind of cell. The folder class numbers its files and turns a failed
 * write into a test failure.
 */
#include "TestWorkbook.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTime>

#include <gtest/gtest.h>

#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

namespace {

// The cell formats belong to the workbook that made them and are freed when it closes, so one set
// serves one workbook only.
struct Formats
{
    lxw_format *date;
    lxw_format *dateTime;
    lxw_format *time;
};

// An invalid date leaves year, month and day at zero, so the value carries a time alone.
// Milliseconds go into the fraction of the seconds: 5 s and 250 ms become 5.25.
lxw_datetime toLxw(QDate date, QTime time)
{
    lxw_datetime value{};
    if (date.isValid()) {
        value.year = date.year();
        value.month = date.month();
        value.day = date.day();
    }
    value.hour = time.hour();
    value.min = time.minute();
    value.sec = time.second() + time.msec() / 1000.0;
    return value;
}

void writeCell(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t column, const QVariant &value, const Formats &formats)
{
    // Nothing is written for a null, yet the caller still moves on by a column, so later values
    // keep their places.
    if (!value.isValid() || value.isNull())
        return;
    lxw_datetime when{};
    switch (value.metaType().id()) {
    case QMetaType::QString:
        worksheet_write_string(sheet, row, column, value.toString().toUtf8().constData(), nullptr);
        break;
    case QMetaType::Bool: worksheet_write_boolean(sheet, row, column, value.toBool(), nullptr); break;
    case QMetaType::QDate:
        when = toLxw(value.toDate(), QTime(0, 0));
        worksheet_write_datetime(sheet, row, column, &when, formats.date);
        break;
    case QMetaType::QDateTime:
        when = toLxw(value.toDateTime().date(), value.toDateTime().time());
        worksheet_write_datetime(sheet, row, column, &when, formats.dateTime);
        break;
    case QMetaType::QTime:
        when = toLxw(QDate(), value.toTime());
        worksheet_write_datetime(sheet, row, column, &when, formats.time);
        break;
    default: worksheet_write_number(sheet, row, column, value.toDouble(), nullptr); break;
    }
}

bool write(const QString &path, int rowCount, const std::function<TestRow(int)> &rowAt, bool emptySheetFirst)
{
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    if (!book)
        return false;
    if (emptySheetFirst)
        workbook_add_worksheet(book, "空白");
    // Sheets appear in the order they are added, so the blank one has to be added before this one.
    lxw_worksheet *sheet = workbook_add_worksheet(book, "承分销");
    Formats formats{workbook_add_format(book), workbook_add_format(book), workbook_add_format(book)};
    format_set_num_format(formats.date, "yyyy-mm-dd");
    format_set_num_format(formats.dateTime, "yyyy-mm-dd hh:mm:ss");
    format_set_num_format(formats.time, "hh:mm:ss");
    for (int r = 0; r < rowCount; ++r) {
        const TestRow row = rowAt(r);
        for (qsizetype c = 0; c < row.size(); ++c)
            writeCell(sheet, lxw_row_t(r), lxw_col_t(c), row[c], formats);
    }
    // Closing is what writes the file to disk and frees the workbook, so a path that cannot be
    // written shows up here.
    return workbook_close(book) == LXW_NO_ERROR;
}

} // namespace

bool WriteTestWorkbook(const QString &path, const QList<TestRow> &rows, bool emptySheetFirst)
{
    return write(
        path, int(rows.size()), [&](int r) { return rows[r]; }, emptySheetFirst);
}

bool WriteTestWorkbook(const QString &path, int rowCount, const std::function<TestRow(int row)> &rowAt)
{
    return write(path, rowCount, rowAt, false);
}

TestRow ImportTitleRow()
{
    return {u"发生日期"_s,     u"到账日期"_s,    u"证券代码"_s, u"证券名称"_s, u"市场"_s,
            u"承销"_s,         u"类型"_s,        u"途径"_s,     u"交收方式"_s, u"金额（元）"_s,
            u"手续费（元）"_s, u"数量(张/股)"_s, u"交易对手"_s, u"本方账号"_s, u"备注"_s};
}

TestRow ImportEntryRow(const std::map<int, QVariant> &changes)
{
    TestRow r = {QDate(2019, 5, 6),
                 QVariant(),
                 u"600000"_s,
                 u"岚屿科技"_s,
                 u"上海"_s,
                 u"主承销商"_s,
                 u"承销缴款"_s,
                 u"网下"_s,
                 u"券款对付"_s,
                 2500.0,
                 0.0,
                 100.0,
                 u"岚屿证券股份有限公司"_s,
                 u"B881001001"_s,
                 u"命令行导入"_s};
    // A change replaces the value at its index, so columns must lie in 0 to 14: {9, 0.0} sets the
    // amount to zero.
    for (const auto &[column, value] : changes)
        r[column] = value;
    return r;
}

QList<TestRow> ImportSheet(const QList<TestRow> &rows)
{
    return QList<TestRow>{ImportTitleRow()} + rows;
}

QString TestWorkbookFolder::write(const QList<TestRow> &rows, bool emptySheetFirst)
{
    // The counter goes up before the write, so the first file is workbook1.xlsx and a failed write
    // does not give its name to the next.
    const QString file = m_dir.filePath(u"workbook%1.xlsx"_s.arg(++m_files));
    if (!m_dir.isValid() || !WriteTestWorkbook(file, rows, emptySheetFirst)) {
        ADD_FAILURE() << "could not write " << file.toStdString();
        return QString();
    }
    return file;
}
