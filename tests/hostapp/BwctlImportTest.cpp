// bwctl import, run as a separate process on demo databases in a temporary folder:
// the check of every row, the import of a full sheet in one transaction, and imports
// killed on their way, on SQLite and on PostgreSQL, which must leave all or nothing.
#include "BiffWriter.h"
#include "BwctlRun.h"
#include "ExternalReaders.h"
#include "PackageWriter.h"
#include "TemporaryPostgres.h"
#include "TestWorkbook.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

using namespace Qt::StringLiterals;

void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

constexpr int kFullSheetRows = 65534;
constexpr int kMinutes = 60000;

// The full sheet: 65,534 data rows under the title, one item each, over 700 securities.
const QString &fullSheet()
{
    static QTemporaryDir dir;
    static const QString file = [] {
        const QString path = dir.filePath(u"full.xlsx"_s);
        static const QStringList types = {u"承销缴款"_s, u"分销卖出"_s, u"确认承销收益"_s, u"承销转入"_s};
        const bool written = WriteTestWorkbook(path, kFullSheetRows + 1, [](int r) -> TestRow {
            if (r == 0)
                return ImportTitleRow();
            const int i = r - 1;
            return ImportEntryRow({{0, QDate(2019, 1, 1).addDays(i % 365)},
                          {2, QString::number(600000 + i % 700)},
                          {6, types[i % types.size()]},
                          {9, 1000.0 + i * 0.25},
                          {10, double(i % 50)},
                          {12, i % 2 ? QVariant(u"岚屿证券股份有限公司"_s) : QVariant()},
                          {14, u"整表导入%1"_s.arg(i)}});
        });
        return written ? path : QString();
    }();
    return file;
}

// A row of the sheet as a program that writes its rows in any order puts it: the row's
// number (1-based) and its cells' texts and numbers (Null: no cell).
struct PlacedRow
{
    int sheetRow;
    TestRow cells;
};

// The import's rows 2 to 21 (dates as text, which the import reads as dates) under the
// title, written with a stray cell of row 65536 among them, after the tenth: the reader
// must read on past it. The cell lies in column IV, beside the columns the import reads,
// so that it is no value below them.
QList<PlacedRow> rowsAroundAStrayLastRow()
{
    QList<PlacedRow> rows{{1, ImportTitleRow()}};
    for (int i = 0; i < 20; ++i) {
        TestRow r = ImportEntryRow({{0, u"2019-05-%1"_s.arg(i + 1, 2, 10, QChar(u'0'))}, {14, u"乱序%1"_s.arg(i + 2)}});
        rows.append({i + 2, r});
        if (i == 9) {
            TestRow stray(256);
            stray[255] = u"远处"_s;
            rows.append({65536, stray});
        }
    }
    return rows;
}

QString columnLetters(int column)
{
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters;
}

// The rows, in the order given, as the first sheet of an .xlsx written by hand.
bool writeHandMadeXlsx(const QString &path, const QList<PlacedRow> &rows)
{
    QByteArray xml;
    for (const PlacedRow &row : rows) {
        xml += "<row r=\"" + QByteArray::number(row.sheetRow) + "\">";
        for (int c = 0; c < row.cells.size(); ++c) {
            const QVariant &v = row.cells[c];
            if (v.isNull())
                continue;
            const QByteArray ref = (columnLetters(c) + QString::number(row.sheetRow)).toLatin1();
            if (v.typeId() == QMetaType::QString)
                xml += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + v.toString().toHtmlEscaped().toUtf8()
                       + "</t></is></c>";
            else
                xml += "<c r=\"" + ref + "\"><v>" + QByteArray::number(v.toDouble(), 'g', 17) + "</v></c>";
        }
        xml += "</row>";
    }
    return PackageWriter::write(path, PackageWriter::workbook(PackageWriter::part({}, PackageWriter::sheet(xml))));
}

// The same as an .xls written record by record.
bool writeHandMadeXls(const QString &path, const QList<PlacedRow> &rows)
{
    QByteArray records;
    for (const PlacedRow &row : rows) {
        for (int c = 0; c < row.cells.size(); ++c) {
            const QVariant &v = row.cells[c];
            if (v.isNull())
                continue;
            records += v.typeId() == QMetaType::QString ? BiffWriter::label(row.sheetRow - 1, c, 15, v.toString())
                                                       : BiffWriter::number(row.sheetRow - 1, c, 15, v.toDouble());
        }
    }
    return BiffWriter::writeWorkbook(
        path, BiffWriter::workbookStream(BiffWriter::cellFormats({}), {{u"Sheet1"_s, records}}));
}

class BwctlImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_database = m_dir.filePath(u"book.sqlite"_s);
        const Outcome init = bwctl({u"init-db"_s, u"--demo"_s, u"--database"_s, url(), u"--user"_s, u"admin"_s});
        ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
    }

    QString url() const { return u"sqlite:"_s + m_database; }

    QStringList importArgs(const QString &file, const QStringList &more = {}) const
    {
        return QStringList{u"import"_s, u"--book"_s, u"1001"_s, file} + more
               + QStringList{u"--database"_s, url(), u"--user"_s, u"admin"_s};
    }

    QString workbook(const QList<TestRow> &rows) { return m_workbooks.write(ImportSheet(rows)); }

    // One value of a query on the database, read with a connection of the test's own.
    QVariant scalar(const QString &sql) const
    {
        QVariant value;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"check"_s);
            db.setDatabaseName(m_database);
            if (!db.open()) {
                ADD_FAILURE() << db.lastError().text().toStdString();
            } else {
                QSqlQuery q(db);
                if (q.exec(sql) && q.next())
                    value = q.value(0);
                else
                    ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
            }
        }
        QSqlDatabase::removeDatabase(u"check"_s);
        return value;
    }

    int entries(const QString &where = u"1 = 1"_s) const
    {
        return scalar(u"SELECT COUNT(*) FROM underwrite_trades WHERE l_ztbh = 1001 AND "_s + where).toInt();
    }

    QTemporaryDir m_dir;
    QString m_database;
    TestWorkbookFolder m_workbooks;
};

TEST_F(BwctlImport, checkListsEveryBadRowWithItsTextAndSendsNothing)
{
    const QString file = workbook({
        ImportEntryRow(),
        ImportEntryRow({{6, u"承销"_s}}),
        ImportEntryRow(),
        ImportEntryRow({{3, QVariant()}}),
        ImportEntryRow({{2, u"810001"_s}, {3, u"北交定转01"_s}, {4, u"北交所"_s}, {7, u"上交所"_s}}),
        ImportEntryRow({{9, u"abc"_s}}),
        ImportEntryRow(),
        ImportEntryRow({{0, u"坏日期"_s}}),
        ImportEntryRow(),
        // What the service refuses, the rows before and after good.
        ImportEntryRow({{14, QString(401, u'备')}}),
        ImportEntryRow(),
        ImportEntryRow({{0, QVariant()}}),
        ImportEntryRow({{1, QDate(2019, 5, 9)}, {3, QString(101, u'名')}}),
    });
    const int before = entries();
    const Outcome check = bwctl(importArgs(file, {u"--check"_s}));
    EXPECT_EQ(check.exitCode, 1) << check.err.toStdString();
    EXPECT_EQ(check.out, u"第3行[类型]列不正确，请先检查[类型]列内容\n"
                         "第5行[证券名称]列为空，请检查[证券名称]\n"
                         "第6行[途径]列不正确，北交所目前只支持网下分销\n"
                         "第7行：无法将文本类型的值“abc”转换为浮点数\n"
                         "第9行[发生日期]列不正确，请检查[发生日期]列内容\n"
                         "第11行[备注]列不正确：备注不能超过400个字符\n"
                         "第14行[证券名称]列不正确：证券名称不能超过100个字符\n"_s);
    EXPECT_TRUE(check.err.contains(u"检查完成：7行有错误"_s)) << check.err.toStdString();
    EXPECT_EQ(entries(), before);

    const Outcome good = bwctl(importArgs(workbook({ImportEntryRow(), ImportEntryRow()}), {u"--check"_s}));
    EXPECT_EQ(good.exitCode, 0) << good.err.toStdString();
    EXPECT_EQ(good.out, QString());
    EXPECT_EQ(entries(), before);
}

// A message that quotes a cell holding a line break still takes one line of its own.
TEST_F(BwctlImport, checkPrintsEachBadRowOnOneLine)
{
    const QString file = workbook({ImportEntryRow({{9, u"1\n000"_s}}), ImportEntryRow({{9, u"2\r\n0\t0"_s}})});
    const Outcome check = bwctl(importArgs(file, {u"--check"_s}));
    EXPECT_EQ(check.exitCode, 1) << check.err.toStdString();
    EXPECT_EQ(check.out, u"第2行：无法将文本类型的值“1 000”转换为浮点数\n"
                         "第3行：无法将文本类型的值“2  0 0”转换为浮点数\n"_s);
}

TEST_F(BwctlImport, checkReportWritesTheWorkbookBackWithEachRowsMessageAndTheBadRowsFilled)
{
    if (const QString missing = PythonReadersMissing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    const QString file = workbook({
        ImportEntryRow(),
        ImportEntryRow({{6, u"承销"_s}}),
        ImportEntryRow({{0, QVariant()}}),
        ImportEntryRow({{14, QString(401, u'备')}}),
        ImportEntryRow({{9, 1234567.89}, {1, QDate(2019, 5, 8)}}),
    });
    const QString report = m_dir.filePath(u"检查结果.xlsx"_s);
    const int before = entries();
    const Outcome check = bwctl(importArgs(file, {u"--check"_s, u"--report"_s, report}));
    EXPECT_EQ(check.exitCode, 1) << check.err.toStdString();
    const QString typeMessage = u"第3行[类型]列不正确，请先检查[类型]列内容"_s;
    const QString memoMessage = u"第5行[备注]列不正确：备注不能超过400个字符"_s;
    EXPECT_EQ(check.out, typeMessage + u'\n' + memoMessage + u'\n');
    EXPECT_TRUE(check.err.contains(u"检查结果已写入“%1”"_s.arg(report))) << check.err.toStdString();
    EXPECT_EQ(entries(), before);

    ReadSheet sheet;
    ASSERT_EQ(ReadWithPython(report, sheet), QString());
    // The title row gains the column; every cell keeps its value and kind.
    const SheetCell *title = sheet.at(0, 15);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->value.toString(), u"检查结果"_s);
    EXPECT_EQ(sheet.at(0, 9)->value.toString(), u"金额（元）"_s);
    EXPECT_EQ(sheet.at(1, 0)->type, u"date"_s);
    EXPECT_EQ(sheet.at(1, 0)->value.toString(), u"2019-05-06 00:00:00"_s);
    EXPECT_EQ(sheet.at(5, 9)->type, u"number"_s);
    EXPECT_EQ(sheet.at(5, 9)->value.toDouble(), 1234567.89);
    EXPECT_EQ(sheet.at(4, 14)->value.toString(), QString(401, u'备'));
    EXPECT_EQ(sheet.at(3, 0), nullptr) << "an empty cell stays empty";
    // The messages on their rows, the good rows without one; the bad rows filled.
    for (int row = 1; row <= 5; ++row) {
        const SheetCell *result = sheet.at(row, 15);
        const QString expected = row == 2 ? typeMessage : row == 4 ? memoMessage : QString();
        EXPECT_EQ(result ? result->value.toString() : QString(), expected) << "row " << row + 1;
        const SheetCell *code = sheet.at(row, 2);
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(code->fill, expected.isEmpty() ? QString() : u"FFFFC7CE"_s) << "row " << row + 1;
    }

    // The report checked again: its results column is written over, not added to.
    const QString again = m_dir.filePath(u"再次检查.xlsx"_s);
    const Outcome second = bwctl(importArgs(report, {u"--check"_s, u"--report"_s, again}));
    EXPECT_EQ(second.out, check.out);
    ReadSheet reread;
    ASSERT_EQ(ReadWithPython(again, reread), QString());
    EXPECT_EQ(reread.at(0, 15)->value.toString(), u"检查结果"_s);
    EXPECT_EQ(reread.at(0, 16), nullptr);
    EXPECT_EQ(reread.at(2, 15)->value.toString(), typeMessage);
}

TEST_F(BwctlImport, aReportOnlyComesWithACheckAndNeverOverTheFileChecked)
{
    const QString file = workbook({ImportEntryRow()});
    const struct
    {
        QStringList more;
        QString reason;
    } cases[] = {
        {{u"--report"_s, m_dir.filePath(u"r.xlsx"_s)}, u"--report只能与--check一起使用"_s},
        {{u"--check"_s, u"--report"_s, m_dir.filePath(u"r.xls"_s)},
         u"检查结果文件“%1”应为.xlsx文件"_s.arg(m_dir.filePath(u"r.xls"_s))},
        {{u"--check"_s, u"--report"_s, file}, u"检查结果不能写入被检查的文件本身"_s},
    };
    for (const auto &c : cases) {
        const Outcome run = bwctl(importArgs(file, c.more));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.startsWith(u"bwctl import："_s + c.reason + u'\n')) << run.err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(u"r.xlsx"_s)));
}

TEST_F(BwctlImport, moneyIsDecimalTextOrANumberAndLandsDigitForDigit)
{
    const Outcome check = bwctl(importArgs(workbook({
                                               ImportEntryRow({{9, u"$10"_s}}),
                                               ImportEntryRow({{10, u"0x10"_s}}),
                                               ImportEntryRow({{11, u"$100"_s}}),
                                               ImportEntryRow({{9, 0.00005}}),
                                           }),
                                           {u"--check"_s}));
    EXPECT_EQ(check.exitCode, 1) << check.err.toStdString();
    EXPECT_EQ(check.out, u"第2行：无法将文本类型的值“$10”转换为浮点数\n"
                         "第3行：无法将文本类型的值“0x10”转换为浮点数\n"
                         "第4行：无法将文本类型的值“$100”转换为浮点数\n"
                         "第5行[金额]列的小数不能超过四位，请检查[金额]列内容\n"_s);

    const int before = entries();
    const Outcome imported =
        bwctl(importArgs(workbook({ImportEntryRow({{9, 0.003}, {11, 1234567.891}}),
                                   ImportEntryRow({{9, u"999999999999.9899"_s}, {10, u" 0.0001 "_s}, {11, u"12.5"_s}})}),
                         {u"--yes"_s}));
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    EXPECT_EQ(entries(), before + 2);
    // Ten-thousandths, as the database keeps them.
    EXPECT_EQ(scalar(u"SELECT GROUP_CONCAT(en_je || '/' || en_fy || '/' || l_sl, ' ') FROM (SELECT * FROM "
                     "underwrite_trades ORDER BY L_ID DESC LIMIT 2)"_s)
                  .toString(),
              u"9999999999999899/1/125000 30/0/12345678910"_s);
}

TEST_F(BwctlImport, itsOptionsStandBeforeTheCommandToo)
{
    const QString file = workbook({ImportEntryRow(), ImportEntryRow({{6, u"承销"_s}})});
    const int before = entries();
    const Outcome check =
        bwctl({u"--check"_s, u"--book=1001"_s, u"--user"_s, u"admin"_s, u"import"_s, file, u"--database"_s, url()});
    EXPECT_EQ(check.exitCode, 1) << check.err.toStdString();
    EXPECT_EQ(check.out, u"第3行[类型]列不正确，请先检查[类型]列内容\n"_s);
    EXPECT_EQ(entries(), before);

    const Outcome imported = bwctl({u"--yes"_s, u"--database"_s, url(), u"import"_s, u"--book"_s, u"1001"_s,
                                    workbook({ImportEntryRow()}), u"--user=admin"_s});
    EXPECT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    EXPECT_EQ(imported.out, u"已导入1条承分销数据\n"_s);
    EXPECT_EQ(entries(), before + 1);
}

TEST_F(BwctlImport, importStopsAtTheFirstBadRowAsTheScreenDoes)
{
    const int before = entries();
    const Outcome run =
        bwctl(importArgs(workbook({ImportEntryRow(), ImportEntryRow({{5, u"承销商"_s}}), ImportEntryRow({{6, u"承销"_s}})}), {u"--yes"_s}));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, QString());
    EXPECT_TRUE(run.err.contains(u"导入承分销数据：第3行[承分销]列不正确，请检查[承分销]列内容\n"_s))
        << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(u"第4行"_s));
    EXPECT_EQ(entries(), before);
}

TEST_F(BwctlImport, anItemTheServiceRefusesIsNamedByItsSheetRow)
{
    const int before = entries();
    const Outcome run = bwctl(importArgs(
        workbook({ImportEntryRow(), ImportEntryRow({{0, QVariant()}}), ImportEntryRow({{1, QDate(2019, 5, 9)}, {14, QString(401, u'备')}})}),
        {u"--yes"_s}));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, QString());
    EXPECT_TRUE(run.err.contains(u"导入承分销数据：第4行[备注]列不正确：备注不能超过400个字符\n"_s))
        << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(u"条导入数据"_s)) << run.err.toStdString();
    EXPECT_EQ(entries(), before);
}

// A sheet whose rows come out of order, a stray cell of the last row among them, is
// read whole: the check finds every row good and the import lands all twenty.
TEST_F(BwctlImport, rowsOutOfOrderAreAllCheckedAndImported)
{
    for (const QString &suffix : {u"xlsx"_s, u"xls"_s}) {
        const QString file = m_dir.filePath(u"乱序."_s + suffix);
        const QList<PlacedRow> rows = rowsAroundAStrayLastRow();
        ASSERT_TRUE(suffix == u"xlsx"_s ? writeHandMadeXlsx(file, rows) : writeHandMadeXls(file, rows));
        const int before = entries();
        const int lastRowBefore = entries(u"vc_memo = '乱序21'"_s);

        const Outcome check = bwctl(importArgs(file, {u"--check"_s}));
        EXPECT_EQ(check.exitCode, 0) << check.err.toStdString();
        EXPECT_EQ(check.out, QString()) << suffix.toStdString();
        EXPECT_TRUE(check.err.contains(u"检查完成：0行有错误"_s)) << check.err.toStdString();

        // The .xls holds the rows the .xlsx held.
        const Outcome run = bwctl(importArgs(file, {u"--yes"_s, u"--again"_s}));
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, u"已导入20条承分销数据\n"_s) << suffix.toStdString();
        EXPECT_EQ(entries(), before + 20) << suffix.toStdString();
        EXPECT_EQ(entries(u"vc_memo = '乱序21'"_s), lastRowBefore + 1) << suffix.toStdString();
    }
}

// Entries below row 65535, which the import does not read, stop the check and the
// import with the first such row, before anything is sent: an .xlsx goes on to
// 1,048,576 rows, an .xls holds one row more than the import reads.
TEST_F(BwctlImport, entriesBelowTheRowsItReadsStopCheckAndImport)
{
    struct Below
    {
        const char *suffix;
        int firstRow;
        QList<int> entryRows; // below the rows 2 and 3
    };
    for (const Below &b : {Below{"xlsx", 65536, {65536}}, Below{"xlsx", 70000, {70000, 70001}},
                           Below{"xls", 65536, {65536}}}) {
        const QString suffix = QString::fromLatin1(b.suffix);
        const QString file = m_dir.filePath(u"下方%1."_s.arg(b.firstRow) + suffix);
        QList<PlacedRow> rows{{1, ImportTitleRow()}, {2, ImportEntryRow()}, {3, ImportEntryRow()}};
        for (int row : b.entryRows)
            rows.append({row, ImportEntryRow({{14, u"第%1行"_s.arg(row)}})});
        ASSERT_TRUE(suffix == u"xlsx"_s ? writeHandMadeXlsx(file, rows) : writeHandMadeXls(file, rows));
        const int before = entries();
        const QString message = u"bwctl import：工作表“Sheet1”第%1行起还有数据，超出了读取的区域A1:IU65535。"
                                "一次只能导入第2行至第65535行，文件没有导入；请把数据分成几个文件分别导入。\n"_s.arg(b.firstRow);

        const QString report = m_dir.filePath(u"检查结果.xlsx"_s);
        const Outcome check = bwctl(importArgs(file, {u"--check"_s, u"--report"_s, report}));
        EXPECT_EQ(check.exitCode, 1) << suffix.toStdString();
        EXPECT_EQ(check.out, QString());
        EXPECT_EQ(check.err, message);
        EXPECT_FALSE(QFileInfo::exists(report));

        const Outcome run = bwctl(importArgs(file, {u"--yes"_s, u"--again"_s}));
        EXPECT_EQ(run.exitCode, 1) << suffix.toStdString();
        EXPECT_EQ(run.out, QString());
        EXPECT_EQ(run.err, message);
        EXPECT_EQ(entries(), before) << suffix.toStdString();
    }
}

// read-workbook prints the range it reads and, when the sheet goes on below it, says
// from which row on standard error and exits 2, so that a script sees it by the code.
TEST(BwctlReadWorkbook, printsTheRangeAndTellsTheFirstRowBelowIt)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"长表.xlsx"_s);
    ASSERT_TRUE(writeHandMadeXlsx(file, {{1, {u"标题"_s, u"乙"_s}}, {2, {1.0, 2.0}}, {3, {3.0}}, {70000, {QVariant(), 4.0}}}));
    struct Read
    {
        QStringList query;
        int exitCode;
        qsizetype lines; // of standard output: the field names and a line a record
        QString err;
    };
    for (const Read &r : {
             Read{{}, 2, 4,
                  u"bwctl read-workbook：工作表“Sheet1”第70000行起还有数据，超出了读取的区域A1:IU65535。\n"_s},
             Read{{u"--query"_s, u"select * from [$A1:A2]"_s}, 2, 3,
                  u"bwctl read-workbook：工作表“Sheet1”第3行起还有数据，超出了读取的区域A1:A2。\n"_s},
             Read{{u"--query"_s, u"select * from [$A1:A3]"_s}, 0, 4, QString()},
             Read{{u"--query"_s, u"select * from [$]"_s}, 0, 70001, QString()},
         }) {
        const Outcome run = bwctl(QStringList{u"read-workbook"_s, file} + r.query);
        EXPECT_EQ(run.exitCode, r.exitCode) << r.query.join(u' ').toStdString();
        EXPECT_EQ(run.err, r.err);
        EXPECT_EQ(run.out.count(u'\n'), r.lines) << r.query.join(u' ').toStdString();
        EXPECT_TRUE(run.out.startsWith(u"F1"_s)) << run.out.left(200).toStdString();
    }
}

// A sheet that holds a cell twice says nothing of which value is meant: the check and
// the import refuse it with the cell's name, and nothing is stored.
TEST_F(BwctlImport, cellWrittenTwiceStopsCheckAndImportByName)
{
    for (const QString &suffix : {u"xlsx"_s, u"xls"_s}) {
        const QString file = m_dir.filePath(u"重复."_s + suffix);
        QList<PlacedRow> rows = rowsAroundAStrayLastRow();
        rows.append({5, ImportEntryRow({{9, 9999.0}})});
        ASSERT_TRUE(suffix == u"xlsx"_s ? writeHandMadeXlsx(file, rows) : writeHandMadeXls(file, rows));
        const int before = entries();
        const QString message = u"工作表“Sheet1”中的单元格A5出现了不止一次，无法确定它的内容，文件无法读取。"_s;
        for (const QString &mode : {u"--check"_s, u"--yes"_s}) {
            const Outcome run = bwctl(importArgs(file, {mode}));
            EXPECT_EQ(run.exitCode, 1) << mode.toStdString();
            EXPECT_TRUE(run.err.contains(message)) << run.err.toStdString();
        }
        EXPECT_EQ(entries(), before) << suffix.toStdString();
    }
}

TEST_F(BwctlImport, alreadyImportedDayNeedsYes)
{
    // Entries of the account date, today.
    const QDate today = QDate::currentDate();
    const QString file = workbook({ImportEntryRow({{0, today}})});
    const Outcome first = bwctl(importArgs(file, {u"--yes"_s}));
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_EQ(first.out, u"已导入1条承分销数据\n"_s);
    // The batch record names the file the entries came from.
    EXPECT_EQ(scalar(u"SELECT vc_file FROM import_batches ORDER BY L_ID DESC"_s).toString(),
              QFileInfo(file).fileName());
    const int before = entries();

    // Other rows of the same day.
    const QString other = workbook({ImportEntryRow({{0, today}, {14, u"另一笔"_s}})});
    const Outcome refused = bwctl(importArgs(other));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, u"bwctl import：当前日期已经存在承分销数据，确认是否导入？（加 --yes 仍然导入）\n"_s);
    EXPECT_EQ(entries(), before);

    const Outcome again = bwctl(importArgs(other, {u"--yes"_s}));
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(entries(), before + 1);
}

TEST_F(BwctlImport, theSameRowsAgainNeedAgainAndARevokedBatchDoesNotCount)
{
    // The demo book holds entries of the account date: --yes answers that question.
    const QString file = workbook({ImportEntryRow(), ImportEntryRow({{1, QDate(2019, 5, 8)}})});
    const Outcome first = bwctl(importArgs(file, {u"--yes"_s}));
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    const int before = entries();
    const QString batch = scalar(u"SELECT MAX(L_ID) FROM import_batches"_s).toString();
    const QString time = scalar(u"SELECT d_imported FROM import_batches WHERE L_ID = "_s + batch).toString();

    // The same rows from a copy under another name; --yes answers only the day's question.
    const QString copy = m_dir.filePath(u"三月 副本.xlsx"_s);
    ASSERT_TRUE(QFile::copy(file, copy));
    const QString question = u"该文件的内容已于%1由admin导入（导入批次%2，文件“%3”，3条），是否再次导入？"_s.arg(
        time, batch, QFileInfo(file).fileName());
    const Outcome refused = bwctl(importArgs(copy, {u"--yes"_s}));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.out, QString());
    EXPECT_TRUE(refused.err.endsWith(u"bwctl import："_s + question + u"（加 --again 仍然导入）\n"_s))
        << refused.err.toStdString();
    EXPECT_EQ(entries(), before);

    const Outcome again = bwctl(importArgs(copy, {u"--yes"_s, u"--again"_s}));
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(entries(), before + 3);
    EXPECT_EQ(scalar(u"SELECT vc_file FROM import_batches ORDER BY L_ID DESC"_s).toString(), u"三月 副本.xlsx"_s);

    // Both batches revoked: the rows import again without a word.
    for (const QString &id : {batch, scalar(u"SELECT MAX(L_ID) FROM import_batches"_s).toString()}) {
        const Outcome revoked = bwctl({u"revoke-batch"_s, id, u"--database"_s, url(), u"--user"_s, u"admin"_s});
        ASSERT_EQ(revoked.exitCode, 0) << revoked.err.toStdString();
    }
    const Outcome afterRevoke = bwctl(importArgs(file, {u"--yes"_s}));
    EXPECT_EQ(afterRevoke.exitCode, 0) << afterRevoke.err.toStdString();
    EXPECT_EQ(entries(), before);
}

TEST_F(BwctlImport, refusesWhatItCannotRun)
{
    const Outcome noBook = bwctl({u"import"_s, workbook({ImportEntryRow()}), u"--database"_s, url()});
    EXPECT_EQ(noBook.exitCode, 1);
    EXPECT_TRUE(noBook.err.contains(u"缺少账套（--book N）"_s)) << noBook.err.toStdString();
    const Outcome missing = bwctl(importArgs(m_dir.filePath(u"nowhere.xlsx"_s), {u"--yes"_s}));
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(u"nowhere.xlsx"_s)) << missing.err.toStdString();
}

TEST_F(BwctlImport, fullSheetLandsInOneTransaction)
{
    ASSERT_FALSE(fullSheet().isEmpty());
    const int before = entries();
    const Outcome run = bwctl(importArgs(fullSheet(), {u"--yes"_s}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, u"已导入65534条承分销数据\n"_s);
    EXPECT_EQ(entries(), before + kFullSheetRows);
    const QString imported = u"vc_memo LIKE '整表导入%'"_s;
    EXPECT_EQ(entries(imported), kFullSheetRows);
    // Written at one moment by one call: one transaction.
    EXPECT_EQ(scalar(u"SELECT COUNT(DISTINCT d_created) FROM underwrite_trades WHERE "_s + imported).toInt(), 1);
    EXPECT_EQ(entries(imported + u" AND vc_jyds = '100001'"_s), kFullSheetRows / 2);
}

// An import killed (SIGKILL) at random moments, many times, on SQLite and on
// PostgreSQL: each time the database holds all of the batch (its entries and its
// record) or none of it, and passes its own check.
enum class Backend { Sqlite, Postgres };

std::string backendName(const ::testing::TestParamInfo<Backend> &info)
{
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

constexpr int kKillSheetRows = 5000;
// The random trials stop at whichever comes first.
constexpr int kMaxTrials = 12;
constexpr qint64 kTrialBudgetMs = 30000;

// 5,000 data rows under the title, one item each.
const QString &killSheet()
{
    static QTemporaryDir dir;
    static const QString file = [] {
        const QString path = dir.filePath(u"kill.xlsx"_s);
        const bool written = WriteTestWorkbook(path, kKillSheetRows + 1, [](int r) -> TestRow {
            if (r == 0)
                return ImportTitleRow();
            return ImportEntryRow({{2, QString::number(600000 + r % 700)}, {9, 1000.0 + r}, {14, u"中断导入%1"_s.arg(r)}});
        });
        return written ? path : QString();
    }();
    return file;
}

// What the database holds of the imports: entries, batches, and the last batch.
struct Stored
{
    qint64 entries = -1;
    qint64 batches = -1;
    qint64 lastCount = -1;   // l_count of the newest batch
    qint64 lastEntries = -1; // entries stamped with it

    bool operator==(const Stored &) const = default;
};

void PrintTo(const Stored &s, std::ostream *os)
{
    *os << "{entries " << s.entries << ", batches " << s.batches << ", last batch " << s.lastCount << " items, "
        << s.lastEntries << " entries}";
}

class ImportKilled : public ::testing::TestWithParam<Backend>
{
protected:
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        if (GetParam() == Backend::Postgres) {
            if (!server) {
                server = new TemporaryPostgres;
                serverError = server->start(u"bwkill"_s);
            }
            // test.sh installs the server, so a missing one is a fault of the set-up.
            ASSERT_EQ(serverError, QString()) << "no PostgreSQL server to test against";
            m_url = server->url();
        } else {
            m_url = u"sqlite:"_s + m_dir.filePath(u"book.sqlite"_s);
        }
        // As a new team does: whoever makes the database works in it, as the role the
        // server authenticated (SQLite: the login name).
        const Outcome init = bwctl({u"init-db"_s, u"--demo"_s, u"--database"_s, m_url});
        ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
    }

    QStringList importArgs(const QString &file) const
    {
        // The same sheet again and again, on purpose.
        return {u"import"_s, u"--book"_s, u"1001"_s, file, u"--yes"_s, u"--again"_s, u"--database"_s, m_url};
    }

    // A connection of the test's own, opened for each look.
    template <typename Look>
    void look(Look &&what) const
    {
        {
            QSqlDatabase db;
            if (GetParam() == Backend::Sqlite) {
                db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"probe"_s);
                db.setDatabaseName(m_url.mid(7));
            } else {
                db = QSqlDatabase::addDatabase(u"QPSQL"_s, u"probe"_s);
                db.setHostName(u"127.0.0.1"_s);
                db.setPort(server->port());
                db.setUserName(u"bw"_s);
                db.setDatabaseName(u"bwkill"_s);
            }
            if (db.open())
                what(db);
            else
                ADD_FAILURE() << db.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase(u"probe"_s);
    }

    static QVariant value(QSqlDatabase &db, const QString &sql)
    {
        QSqlQuery q(db);
        if (q.exec(sql) && q.next())
            return q.value(0);
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return QVariant();
    }

    Stored stored() const
    {
        Stored s;
        look([&s](QSqlDatabase &db) {
            s.entries = value(db, u"SELECT COUNT(*) FROM underwrite_trades"_s).toLongLong();
            s.batches = value(db, u"SELECT COUNT(*) FROM import_batches"_s).toLongLong();
            const qint64 last = value(db, u"SELECT COALESCE(MAX(L_ID), 0) FROM import_batches"_s).toLongLong();
            s.lastCount = value(db, u"SELECT COALESCE(MAX(l_count), 0) FROM import_batches WHERE L_ID = %1"_s.arg(last))
                              .toLongLong();
            s.lastEntries =
                value(db, u"SELECT COUNT(*) FROM underwrite_trades WHERE l_batch = %1"_s.arg(last)).toLongLong();
        });
        return s;
    }

    // The database's own check: SQLite's integrity check; on PostgreSQL, once the
    // killed client's server process has gone, no lock left behind and a write on
    // what the import locked goes through at once. "ok", or what is wrong.
    QString check() const
    {
        QString verdict;
        look([this, &verdict](QSqlDatabase &db) {
            if (GetParam() == Backend::Sqlite) {
                verdict = value(db, u"PRAGMA integrity_check"_s).toString();
                return;
            }
            const QString others = u"SELECT COUNT(*) FROM pg_stat_activity WHERE backend_type = 'client backend' "
                                   "AND pid <> pg_backend_pid()"_s;
            QElapsedTimer waited;
            waited.start();
            while (value(db, others).toInt() > 0 && waited.elapsed() < kMinutes)
                QThread::msleep(20);
            if (const int left = value(db, others).toInt(); left > 0) {
                verdict = u"%1 server processes of clients left"_s.arg(left);
                return;
            }
            if (const int locks = value(db, u"SELECT COUNT(*) FROM pg_locks WHERE pid <> pg_backend_pid()"_s).toInt();
                locks > 0) {
                verdict = u"%1 locks left"_s.arg(locks);
                return;
            }
            QSqlQuery q(db);
            if (!q.exec(u"SET lock_timeout = '2s'"_s)
                || !q.exec(u"UPDATE account_books SET vc_ztmc = vc_ztmc WHERE l_ztbh = 1001"_s)) {
                verdict = q.lastError().text();
                return;
            }
            verdict = u"ok"_s;
        });
        return verdict;
    }

    // Whether a trial left all of one more batch or none of it.
    static bool allOrNone(const Stored &before, const Stored &after, qint64 items, bool &all)
    {
        all = after.batches == before.batches + 1;
        if (all)
            return after.lastCount == items && after.lastEntries == items && after.entries == before.entries + items;
        return after == before;
    }

    // True while the import's transaction is writing its rows: on SQLite its pages in
    // the write-ahead log, on PostgreSQL its COPY running.
    bool writing(qint64 walBefore) const
    {
        if (GetParam() == Backend::Sqlite)
            return QFileInfo(m_url.mid(7) + u"-wal"_s).size() > walBefore;
        bool copying = false;
        look([&copying](QSqlDatabase &db) {
            copying = value(db, u"SELECT COUNT(*) FROM pg_stat_activity WHERE state = 'active' "
                                "AND query LIKE 'COPY pg_temp.bw_copy_rows%'"_s)
                          .toInt()
                      > 0;
        });
        return copying;
    }

    static inline TemporaryPostgres *server = nullptr;
    static inline QString serverError;
    QTemporaryDir m_dir;
    QString m_url;
};

// Reads the standard error of a running import until the request has been sent; false
// when the process ended first or `limit` passed.
bool untilSent(QProcess &process, QByteArray &err, qint64 limit)
{
    QElapsedTimer clock;
    clock.start();
    while (!err.contains("导入承分销数据开始") && process.state() == QProcess::Running && clock.elapsed() < limit) {
        process.waitForReadyRead(5);
        err += process.readAllStandardError();
    }
    return err.contains("导入承分销数据开始");
}

TEST_P(ImportKilled, whileItsTransactionWritesLeavesNoneOfItsRows)
{
    ASSERT_FALSE(fullSheet().isEmpty());
    const Stored before = stored();
    const qint64 walBefore = QFileInfo(m_url.mid(7) + u"-wal"_s).size();

    QProcess process;
    process.start(bwctlPath(), importArgs(fullSheet()));
    ASSERT_TRUE(process.waitForStarted());
    QByteArray err;
    ASSERT_TRUE(untilSent(process, err, 10 * kMinutes)) << err.toStdString();
    while (!writing(walBefore) && process.state() == QProcess::Running)
        QThread::usleep(200);
    ASSERT_EQ(process.state(), QProcess::Running) << "the import ended before it could be killed";
    process.kill(); // SIGKILL
    ASSERT_TRUE(process.waitForFinished(kMinutes));
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);

    EXPECT_EQ(check(), u"ok"_s);
    EXPECT_EQ(stored(), before);
}

TEST_P(ImportKilled, atRandomMomentsLeavesAllOrNoneOfTheBatch)
{
    ASSERT_FALSE(killSheet().isEmpty());
    // An import that runs its course: how long reading and sending take.
    const Stored start = stored();
    QElapsedTimer clock;
    clock.start();
    QProcess uncut;
    uncut.start(bwctlPath(), importArgs(killSheet()));
    ASSERT_TRUE(uncut.waitForStarted());
    QByteArray err;
    ASSERT_TRUE(untilSent(uncut, err, 10 * kMinutes)) << err.toStdString();
    const qint64 sent = clock.elapsed();
    ASSERT_TRUE(uncut.waitForFinished(10 * kMinutes));
    const qint64 done = clock.elapsed();
    ASSERT_EQ(uncut.exitCode(), 0) << QByteArray(err + uncut.readAllStandardError()).toStdString();
    bool all = false;
    EXPECT_TRUE(allOrNone(start, stored(), kKillSheetRows, all) && all) << "the uncut import stored its batch";

    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    int trials = 0;
    int consistent = 0;
    int stoppedBeforeSending = 0;
    int stoppedWhileImporting = 0;
    int keptAll = 0;
    QElapsedTimer budget;
    budget.start();
    while (trials < kMaxTrials && budget.elapsed() < kTrialBudgetMs) {
        ++trials;
        const Stored before = stored();
        // One trial in four while the workbook is read and checked; the others between
        // the moment the request is sent and the time the uncut import took to end.
        const bool early = trials % 4 == 0;
        const qint64 delay = random.bounded((early ? sent : done - sent) + 1);
        QProcess process;
        process.start(bwctlPath(), importArgs(killSheet()));
        ASSERT_TRUE(process.waitForStarted());
        QElapsedTimer since;
        since.start();
        QByteArray trialErr;
        if (!early && untilSent(process, trialErr, 10 * kMinutes))
            since.restart();
        while (since.elapsed() < delay && process.state() == QProcess::Running)
            process.waitForFinished(1);
        const bool killed = process.state() == QProcess::Running;
        if (killed) {
            process.kill(); // SIGKILL
            ASSERT_TRUE(process.waitForFinished(kMinutes));
        }
        stoppedBeforeSending += killed && early;
        stoppedWhileImporting += killed && !early;

        const QString verdict = check();
        const Stored after = stored();
        const bool whole = allOrNone(before, after, kKillSheetRows, all);
        EXPECT_EQ(verdict, u"ok"_s) << "trial " << trials << ", seed " << seed;
        EXPECT_TRUE(whole) << "trial " << trials << " (killed after " << delay << " ms), seed " << seed << ": before "
                           << ::testing::PrintToString(before) << ", after " << ::testing::PrintToString(after);
        consistent += whole && verdict == u"ok"_s;
        keptAll += whole && all;
        // A process that ended on its own before the kill stored everything.
        if (!killed) {
            EXPECT_TRUE(all) << "trial " << trials << ", seed " << seed;
        }
    }
    EXPECT_GE(trials, 4);
    EXPECT_EQ(consistent, trials);
    const QString summary =
        u"%1: %2 trials killed at random (seed %3; reading %4 ms, sent to done %5 ms), %6 consistent: %7 killed "
        "while reading, %8 killed after sending, %9 ended on their own; %10 stored the whole batch, the rest none"_s
            .arg(QString::fromStdString(backendName({GetParam(), 0})))
            .arg(trials)
            .arg(seed)
            .arg(sent)
            .arg(done - sent)
            .arg(consistent)
            .arg(stoppedBeforeSending)
            .arg(stoppedWhileImporting)
            .arg(trials - stoppedBeforeSending - stoppedWhileImporting)
            .arg(keptAll);
    std::printf("%s\n", summary.toUtf8().constData());
    RecordProperty("summary", summary.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Backends, ImportKilled, ::testing::Values(Backend::Sqlite, Backend::Postgres), backendName);
} // namespace
