/*
 * Exports small or generated lists through the ReportToExcel function of bwReport.dll and checks
 * the resulting workbook cell by cell, along with the refusals and what they leave on disk. A test
 * builds a ListGrid, may change its filter, sort, columns or action properties, and calls
 * exportTo, which writes into the fixture's own temporary folder. The file is then read back
 * through Python or LibreOffice helpers; these return a reason when they cannot deliver, which
 * mostly skips the test, so checks on the export itself stand before the reading. With title and
 * filters shown, the sheet has the title in row 0, the filters in row 1, the column titles in row
 * 2, the entries from row 3 and the 合计 line right after the last entry.
 */
#include "ReportToExcel.h"

#include "ExternalReaders.h"
#include "ListGridFixture.h"

#include "DataSet.h"
#include "Decimal.h"
#include "TColumnEh.h"
#include "TDBGridColumnsEh.h"
#include "TDBGridEh.h"
#include "GetLibProcAddress.h"
#include "CaseName.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The function is looked up by name at run time, so a missing library or a renamed export shows up
// as a null pointer, which SetUp catches, and not as a link error.
ReportToExcelFunction reportToExcel()
{
    return GetLibProcAddressAs<ReportToExcelFunction>(u"bwReport.dll"_s, u"ReportToExcel"_s);
}

QList<EntryRow> sampleEntries()
{
    // Entry i lands in sheet row 3 + i when the title is shown. The values feed expectations
    // further down: the amounts 1500000 and -1234.5 add up to 1498765.5, the fees to 12.3, and the
    // third entry's last argument makes its amount Null, so it adds nothing.
    return {
        {7, {2024, 3, 1}, u"600001"_s, u"甲债券"_s, 1, 1, 4104, 1500000, 0, 0, u""_s},
        {8, {2024, 3, 2}, u"000038"_s, u"乙股票"_s, 52, 3, 4101, -1234.5, 12.3, 1000, u"备注，含“引号”"_s},
        {9, {2024, 3, 3}, u"112100411.IB"_s, u"丙存单"_s, 3, 2, 4107, 0, 0, 0, u""_s, true},
    };
}

// The file the library wrote, read back by a reader that is not ours.
class ReportToExcelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // ASSERT in SetUp keeps the test body from running, so no test calls a null function
        // pointer or writes outside a valid folder.
        ASSERT_TRUE(dir.isValid());
        ASSERT_NE(reportToExcel(), nullptr) << "bwReport.so or ReportToExcel not found";
    }

    // Goes through the same arguments an action would pass: the action carries the report
    // settings, the grid the data. The message arrives in `error`; tests that expect several
    // refusals clear it in between, so that an old message cannot pass for a new one.
    bool exportTo(ListGrid &list, const QString &file, QString &error)
    {
        return reportToExcel()(&list.action(), list.grid(), file, error);
    }

    QStringList folderEntries() const
    {
        // Hidden files are listed too, so a leftover temporary file with a leading dot is noticed.
        // Directories are not listed, which lets a test create a folder without upsetting the
        // comparison. QDir sorts by name by default, so the expected lists are in that order.
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Each test has its own fixture object and so its own folder, which is deleted together with
    // its contents when the fixture goes.
    QTemporaryDir dir;
};

// The parameter is the file suffix; it is appended to the file name and so picks the workbook
// format, which makes both formats meet the same expectations.
class ReportToExcelFormats : public ReportToExcelTest, public ::testing::WithParamInterface<const char *>
{};

// Title, filters, column titles, then the rows: numbers as numbers with the list's
// format, dates as dates, codes with leading zeros as texts, coded columns as labels.
TEST_P(ReportToExcelFormats, cellsKeepTheirTypesAndFormats)
{
    ListGrid list(EntryRecordset(sampleEntries()));
    const QString file = dir.filePath(u"list."_s + QLatin1String(GetParam()));
    QString error;
    ASSERT_TRUE(exportTo(list, file, error)) << error.toStdString();
    EXPECT_EQ(error, QString());

    ReadSheet sheet;
    // The export has already been asserted here, so a missing reader skips only the look into the
    // cells.
    if (const QString reason = ReadWithPython(file, sheet); !reason.isEmpty()) {
        GTEST_SKIP() << reason.toStdString();
    }
    EXPECT_EQ(sheet.sheet, u"承分销业务"_s);
    ASSERT_NE(sheet.at(0, 0), nullptr);
    EXPECT_EQ(sheet.at(0, 0)->value.toString(), u"承分销业务"_s);
    EXPECT_TRUE(sheet.at(0, 0)->bold);
    EXPECT_EQ(sheet.at(1, 0)->value.toString(), ListFilters().join(u"    "_s));
    const QStringList titles{u"日期"_s,     u"证券代码"_s, u"证券名称"_s, u"市场"_s, u"承分销"_s,
                             u"业务类型"_s, u"金额"_s,     u"费用"_s,     u"数量"_s, u"备注"_s};
    for (int c = 0; c < titles.size(); ++c) {
        ASSERT_NE(sheet.at(2, c), nullptr) << c;
        EXPECT_EQ(sheet.at(2, c)->value.toString(), titles[c]);
        EXPECT_TRUE(sheet.at(2, c)->bold);
    }

    // Row 3 is the first entry, 2024-03-01. The value is compared with a time of midnight because
    // the reader gives dates back as date and time.
    const SheetCell *date = sheet.at(3, 0);
    EXPECT_EQ(date->type, u"date"_s);
    EXPECT_EQ(date->value.toString(), u"2024-03-01 00:00:00"_s);
    EXPECT_EQ(date->format, u"yyyy-mm-dd"_s);
    // As a number this code would come back as 38; the text type is what keeps the four leading
    // zeros.
    EXPECT_EQ(sheet.at(4, 1)->type, u"text"_s);
    EXPECT_EQ(sheet.at(4, 1)->value.toString(), u"000038"_s);
    EXPECT_EQ(sheet.at(5, 1)->value.toString(), u"112100411.IB"_s);
    // The stored codes must not reach the sheet: market 1 reads 上海, market 52 北交所, role 3 副主承销商
    // and type 4104 确认承销收益.
    EXPECT_EQ(sheet.at(3, 3)->value.toString(), u"上海"_s);
    EXPECT_EQ(sheet.at(4, 3)->value.toString(), u"北交所"_s);
    EXPECT_EQ(sheet.at(4, 4)->value.toString(), u"副主承销商"_s);
    EXPECT_EQ(sheet.at(3, 5)->value.toString(), u"确认承销收益"_s);
    const SheetCell *amount = sheet.at(3, 6);
    EXPECT_EQ(amount->type, u"number"_s);
    EXPECT_EQ(amount->value.toDouble(), 1500000.0);
    EXPECT_EQ(amount->format, u"#,##0.00"_s);
    EXPECT_EQ(sheet.at(4, 6)->value.toDouble(), -1234.5);
    EXPECT_EQ(sheet.at(4, 7)->value.toDouble(), 12.3);
    EXPECT_EQ(sheet.at(4, 8)->type, u"number"_s);
    EXPECT_EQ(sheet.at(4, 8)->format, u"0"_s) << "a number without format shows its own decimals";
    EXPECT_EQ(sheet.at(4, 9)->value.toString(), u"备注，含“引号”"_s);
    EXPECT_EQ(sheet.at(5, 6), nullptr) << "a Null amount is an empty cell";
    EXPECT_EQ(sheet.at(3, 9), nullptr) << "a Null memo is an empty cell";
    // The 合计 line: the count, and the sums of the amounts and fees shown.
    ASSERT_NE(sheet.at(6, 0), nullptr);
    EXPECT_EQ(sheet.at(6, 0)->value.toString(), u"合计（3条）"_s);
    EXPECT_TRUE(sheet.at(6, 0)->bold);
    EXPECT_EQ(sheet.at(6, 6)->type, u"number"_s);
    // 1500000 - 1234.5 = 1498765.5; the Null amount of the third entry counts as a row in 合计（3条）
    // but adds nothing to the sum.
    EXPECT_EQ(sheet.at(6, 6)->value.toDouble(), 1498765.5);
    EXPECT_EQ(sheet.at(6, 6)->format, u"#,##0.00"_s);
    EXPECT_TRUE(sheet.at(6, 6)->bold);
    EXPECT_EQ(sheet.at(6, 7)->value.toDouble(), 12.3);
    EXPECT_EQ(sheet.at(6, 8), nullptr) << "quantities of different securities are not added";
    // Three entries fill rows 3 to 5 and the total row 6, so row 7 has to be empty: nothing
    // follows the 合计 line.
    EXPECT_EQ(sheet.at(7, 0), nullptr);
    // The title, filter and column-title rows and the date, code and name stay in view.
    EXPECT_EQ(sheet.frozenRows, 3);
    EXPECT_EQ(sheet.frozenColumns, 3);
    // The grid's 200 pixels: digits of 7 pixels.
    EXPECT_NEAR(sheet.widths.value(5), 200.0 / 7, 0.01);
}

// The suffix also serves as the test's name; GoogleTest accepts only letters, digits and
// underscores there, which both values satisfy.
INSTANTIATE_TEST_SUITE_P(Workbooks, ReportToExcelFormats, ::testing::Values("xls", "xlsx"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

// A second fixture with the same parameter, so that these tests form a suite of their own and are
// instantiated separately.
class ReportToExcelSheets : public ReportToExcelTest, public ::testing::WithParamInterface<const char *>
{};

// The 合计 line holds the number of rows shown and the exact sums of their amounts and
// fees.
TEST_P(ReportToExcelSheets, totalsAreTheExactSumsOfTheRowsShown)
{
    ListGrid list(GeneratedEntries(500));
    // The filter leaves 167 of the 500 entries. A total taken over the whole list would differ in
    // both the count and the sums.
    list.data().setFilter(u"l_cxs=2"_s);
    const QString file = dir.filePath(u"totals."_s + QLatin1String(GetParam()));
    QString error;
    ASSERT_TRUE(exportTo(list, file, error)) << error.toStdString();
    ReadSheet sheet;
    if (const QString reason = ReadWithPython(file, sheet); !reason.isEmpty()) {
        GTEST_SKIP() << reason.toStdString();
    }
    // The expected sums are added up from the list itself. rowAt turns a position among the shown
    // rows into the row that decimalAt reads; passing `r` directly would take in rows the filter
    // hides. Fields 7 and 8 of the recordset are the amount and fee, which the grid and the sheet
    // show in columns 6 and 7.
    const RecordsetPtr rs = list.data().recordset();
    const int count = int(rs->recordCount());
    ASSERT_EQ(count, 167);
    Decimal amount;
    Decimal fee;
    for (int r = 0; r < count; ++r) {
        amount = *Decimal::sum(amount, rs->decimalAt(rs->rowAt(r), 7));
        fee = *Decimal::sum(fee, rs->decimalAt(rs->rowAt(r), 8));
    }
    // Three heading rows and 167 entries put the total into row 170, counted from 0.
    const int total = 3 + count;
    ASSERT_NE(sheet.at(total, 0), nullptr);
    EXPECT_EQ(sheet.at(total, 0)->value.toString(), u"合计（167条）"_s);
    // Both sides are compared as Decimal, so the check is on the decimal digits and not on a sum
    // of doubles with its own rounding.
    EXPECT_EQ(Decimal::fromDouble(sheet.at(total, 6)->value.toDouble()), amount) << amount.toString().toStdString();
    EXPECT_EQ(Decimal::fromDouble(sheet.at(total, 7)->value.toDouble()), fee) << fee.toString().toStdString();
    EXPECT_EQ(sheet.at(total + 1, 0), nullptr);
}

// A value with more digits than a spreadsheet's number holds goes out as its text, every
// digit kept, grouped as the list's format groups it, whatever decimals that shows.
TEST_P(ReportToExcelSheets, valuesADoubleCannotHoldKeepEveryDigitAsText)
{
    QList<EntryRow> rows = sampleEntries();
    // Sixteen significant digits, more than the fifteen a double is sure to keep, so this amount
    // must go out as text. The next one has fourteen and stays a number.
    rows[0].amount = "999999999999.0003";
    rows[1].amount = "999999999999.99";
    rows[1].fee = "0.0001";
    ListGrid list(EntryRecordset(rows));
    const QString file = dir.filePath(u"digits."_s + QLatin1String(GetParam()));
    QString error;
    ASSERT_TRUE(exportTo(list, file, error)) << error.toStdString();
    // Changed only after the first export, so the same list is written under two formats: first
    // the one ListGrid sets, then one that shows up to four decimals. The text cells must be the
    // same in both files.
    list.data().fieldByName(u"en_je")->setDisplayFormat(u"#,0.00##"_s);
    const QString formatted = dir.filePath(u"formatted."_s + QLatin1String(GetParam()));
    ASSERT_TRUE(exportTo(list, formatted, error)) << error.toStdString();

    ReadSheet sheet;
    if (const QString reason = ReadWithPython(file, sheet); !reason.isEmpty()) {
        GTEST_SKIP() << reason.toStdString();
    }
    EXPECT_EQ(sheet.at(3, 6)->type, u"text"_s);
    EXPECT_EQ(sheet.at(3, 6)->value.toString(), u"999,999,999,999.0003"_s) << "the list's grouping, every decimal";
    EXPECT_EQ(sheet.at(4, 6)->type, u"number"_s);
    EXPECT_EQ(sheet.at(4, 6)->value.toDouble(), 999999999999.99);
    EXPECT_EQ(sheet.at(4, 7)->value.toDouble(), 0.0001);
    EXPECT_EQ(sheet.at(6, 6)->type, u"text"_s) << "the total has seventeen digits";
    // 999999999999.0003 + 999999999999.99 = 1999999999998.9903; the third entry's amount is Null.
    // The fee total of 0.0001 beside it still fits a double and stays a number, so the choice is
    // made cell by cell.
    EXPECT_EQ(sheet.at(6, 6)->value.toString(), u"1,999,999,999,998.9903"_s);
    EXPECT_EQ(sheet.at(6, 7)->value.toDouble(), 0.0001);

    // An assertion this time and no skip: the reader has just managed the first file, so a failure
    // now is about the second one.
    ASSERT_EQ(ReadWithPython(formatted, sheet), QString());
    EXPECT_EQ(sheet.at(3, 6)->value.toString(), u"999,999,999,999.0003"_s);
    EXPECT_EQ(sheet.at(6, 6)->value.toString(), u"1,999,999,999,998.9903"_s);
}

INSTANTIATE_TEST_SUITE_P(Workbooks, ReportToExcelSheets, ::testing::Values("xls", "xlsx"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

// A list that shows no amounts has nothing to add up: no 合计 line under it.
TEST_F(ReportToExcelTest, listWithoutAmountsHasNoTotals)
{
    ListGrid list(EntryRecordset(sampleEntries()));
    // The amount and fee are the columns that get a sum. With both hidden, the count in the 合计
    // line goes too.
    list.grid()->Columns().Items(6)->setVisible(false); // 金额
    list.grid()->Columns().Items(7)->setVisible(false); // 费用
    const QString file = dir.filePath(u"plain.xlsx"_s);
    QString error;
    ASSERT_TRUE(exportTo(list, file, error)) << error.toStdString();
    ReadSheet sheet;
    if (const QString reason = ReadWithPython(file, sheet); !reason.isEmpty()) {
        GTEST_SKIP() << reason.toStdString();
    }
    // Row 5 holds the last of the three entries, so row 6 is where a 合计 line would stand.
    EXPECT_EQ(sheet.at(5, 0)->value.toString(), u"2024-03-03 00:00:00"_s);
    EXPECT_EQ(sheet.at(6, 0), nullptr);
}

// Each column is as wide as its widest value: LibreOffice shows every digit of the
// largest amount, fee and quantity and of their totals, and no "###".
TEST_F(ReportToExcelTest, widestValuesShowWholeInLibreOffice)
{
    QList<EntryRow> rows = sampleEntries();
    // Every entry gets the widest values, and the third loses its Null, so that three amounts,
    // three fees and three quantities can be counted in the printout.
    for (EntryRow &row : rows) {
        row.amount = "999999999999.99";
        row.fee = "999999999999.99";
        row.quantity = "999999999999.99";
        row.nullAmount = false;
    }
    rows[1].memo = u"首行\n次行"_s;
    ListGrid list(EntryRecordset(rows));
    for (const char *suffix : {"xls", "xlsx"}) {
        const QString file = dir.filePath(u"widest."_s + QLatin1String(suffix));
        QString error;
        ASSERT_TRUE(exportTo(list, file, error)) << error.toStdString();
        QString printed;
        if (const QString reason = PrintWithLibreOffice(file, printed); !reason.isEmpty()) {
            GTEST_SKIP() << reason.toStdString();
        }
        EXPECT_FALSE(printed.contains(u"###"_s)) << suffix << "\n" << printed.toStdString();
        // Three amounts and three fees make six grouped values. The quantities have no display
        // format and print without separators, which is why they are counted apart.
        EXPECT_GE(printed.count(u"999,999,999,999.99"_s), 6) << suffix << "\n" << printed.toStdString();
        EXPECT_GE(printed.count(u"999999999999.99"_s), 3) << suffix;
        // 3 × 999999999999.99 = 2999999999999.97, once under the amounts and once under the fees.
        // The total is wider than any entry, so a column measured by its entries alone could show
        // "###" here.
        EXPECT_EQ(printed.count(u"2,999,999,999,999.97"_s), 2) << suffix << "\n" << printed.toStdString();
        EXPECT_TRUE(printed.contains(u"112100411.IB"_s)) << suffix;
        // The two lines of the memo are looked for one by one, since the line break need not come
        // back as the same character in the printed text.
        EXPECT_TRUE(printed.contains(u"首行"_s) && printed.contains(u"次行"_s)) << suffix;
    }
}

// The rows in the grid's order and filter, the visible columns in their order; the
// grid's cursor stays where it was.
TEST_F(ReportToExcelTest, listIsWrittenAsTheGridShowsIt)
{
    ListGrid list(GeneratedEntries(40));
    list.data().setSort(u"en_je DESC"_s);
    list.data().setFilter(u"l_cxs=2"_s);
    list.data().setRecNo(3);
    // The bookmark tells which record is current and recNo where it stands; both are compared
    // after the export, because walking through the rows could move the cursor.
    const Bookmark current = list.data().bookmark();
    TDBGridColumnsEh &columns = list.grid()->Columns();
    columns.Items(9)->setVisible(false); // 备注
    // The move pushes the columns 0 to 5 one place to the right: the date is now column 1, and 承分销
    // goes from 4 to 5, where the labels are checked below.
    columns.Move(6, 0);                  // 金额 first
    // Without the title the filter line goes as well, so the column titles are in row 0 and the
    // entries start in row 1.
    list.action().setProperty("ShowTitle", false);

    const QString file = dir.filePath(u"shown.xlsx"_s);
    QString error;
    ASSERT_TRUE(exportTo(list, file, error)) << error.toStdString();
    EXPECT_EQ(list.data().bookmark(), current);
    EXPECT_EQ(list.data().recNo(), 3);

    ReadSheet sheet;
    if (const QString reason = ReadWithPython(file, sheet); !reason.isEmpty()) {
        GTEST_SKIP() << reason.toStdString();
    }
    EXPECT_EQ(sheet.at(0, 0)->value.toString(), u"金额"_s);
    // Ten columns less the hidden one leave 0 to 8.
    EXPECT_EQ(sheet.at(0, 9), nullptr) << "the hidden column is not written";
    const RecordsetPtr rs = list.data().recordset();
    ASSERT_EQ(rs->recordCount(), 13);
    for (int r = 0; r < 13; ++r) {
        ASSERT_NE(sheet.at(1 + r, 0), nullptr) << r;
        // Reading the expected amounts through rowAt gives them in the sorted and filtered order,
        // so this comparison covers the order as well as the values.
        EXPECT_EQ(sheet.at(1 + r, 0)->value.toDouble(), rs->valueAt(rs->rowAt(r), 7).toDouble()) << r;
        EXPECT_EQ(sheet.at(1 + r, 5)->value.toString(), u"分销商"_s) << r;
    }
    // Row 14 follows the titles and 13 entries. Column 0 now holds the sum of the amounts, so the
    // count moves to the next column, the date.
    EXPECT_EQ(sheet.at(14, 1)->value.toString(), u"合计（13条）"_s) << "the count where no sum goes";
    EXPECT_EQ(sheet.at(15, 0), nullptr);
}

// A workbook that LibreOffice opens shows every cell as the grid does.
TEST_F(ReportToExcelTest, libreOfficeShowsWhatTheGridShows)
{
    ListGrid list(EntryRecordset(sampleEntries()));
    const QString xls = dir.filePath(u"list.xls"_s);
    const QString xlsx = dir.filePath(u"list.xlsx"_s);
    QString error;
    ASSERT_TRUE(exportTo(list, xls, error)) << error.toStdString();
    ASSERT_TRUE(exportTo(list, xlsx, error)) << error.toStdString();

    QList<QStringList> csv;
    // Both files are converted in one call and then held to the same expectations, so a difference
    // between the formats shows up as a failure in one round of the loop.
    if (const QString reason = ConvertWithLibreOffice({xls, xlsx}, csv); !reason.isEmpty()) {
        GTEST_SKIP() << reason.toStdString();
    }
    ASSERT_EQ(csv.size(), 2);
    for (const QStringList &lines : csv) {
        // Title, filters, column titles, three entries and the 合计 line make seven lines.
        ASSERT_EQ(lines.size(), 7) << lines.join(u'\n').toStdString();
        EXPECT_EQ(CsvFields(lines[0]).value(0), u"承分销业务"_s);
        EXPECT_EQ(CsvFields(lines[1]).value(0), ListFilters().join(u"    "_s));
        EXPECT_EQ(CsvFields(lines[2]).mid(0, 3), (QStringList{u"日期"_s, u"证券代码"_s, u"证券名称"_s}));
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(CsvFields(lines[3 + r]), list.shownRow(r)) << lines[3 + r].toStdString();
        EXPECT_EQ(CsvFields(lines[6]), (QStringList{u"合计（3条）"_s, QString(), QString(), QString(), QString(),
                                                    QString(), u"1,498,765.50"_s, u"12.30"_s, QString(), QString()}));
    }
}

// An .xls sheet holds 65,536 rows: the column titles, 65,534 entries and the 合计 line
// without a title; a longer list is refused with a reason that points to .xlsx.
TEST_F(ReportToExcelTest, xlsTakesAsManyRowsAsASheetHolds)
{
    // 1 row of column titles + 65534 entries + 1 total = 65536, exactly a full sheet. One entry
    // more, as in `over`, must be refused.
    ListGrid full(GeneratedEntries(65534));
    full.action().setProperty("ShowTitle", false);
    QString error;
    const QString fits = dir.filePath(u"fits.xls"_s);
    ASSERT_TRUE(exportTo(full, fits, error)) << error.toStdString();

    ListGrid over(GeneratedEntries(65535));
    over.action().setProperty("ShowTitle", false);
    const QString refused = dir.filePath(u"refused.xls"_s);
    EXPECT_FALSE(exportTo(over, refused, error));
    EXPECT_EQ(error, u"列表共有65535行，超出了Excel 工作簿97-2003（*.xls）一张工作表能容纳的65534行，"
                     u"请改为导出Excel 工作簿（*.xlsx）。"_s);
    EXPECT_FALSE(QFile::exists(refused));

    // With the title and the filters above them, two rows fewer.
    over.action().setProperty("ShowTitle", true);
    error.clear();
    EXPECT_FALSE(exportTo(over, refused, error));
    // 65536 rows less title, filters, column titles and total leave 65532.
    EXPECT_TRUE(error.contains(u"能容纳的65532行"_s)) << error.toStdString();
    // Only the workbook that fitted is there: neither refusal left a file, not even a hidden
    // temporary one.
    EXPECT_EQ(folderEntries(), QStringList{u"fits.xls"_s});

    ReadSheet sheet;
    if (const QString reason = ReadWithPython(fits, sheet, true); !reason.isEmpty()) {
        GTEST_SKIP() << reason.toStdString();
    }
    EXPECT_EQ(sheet.rows, 65536);
    // The last row, counted from 0, is the total: it was written and not cut off at the sheet's
    // limit.
    EXPECT_EQ(sheet.at(65535, 0)->value.toString(), u"合计（65534条）"_s);
}

struct RefusedCase
{
    // Becomes part of the test's name through caseName, hence the underscores.
    const char *name;
    QString file;   // in the test's folder
    QString reason; // %1 the file
};

class ReportToExcelRefuses : public ReportToExcelTest, public ::testing::WithParamInterface<RefusedCase>
{};

// A file the library does not write: false with the reason, and nothing left behind.
TEST_P(ReportToExcelRefuses, falseWithTheReasonAndNoFile)
{
    ListGrid list(EntryRecordset(sampleEntries()));
    // Made for every case though only "a_folder" aims at it; folderEntries lists files only, so
    // the folder does not count as something left behind.
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"folder.xlsx"_s));
    QString error;
    const QString file = dir.filePath(GetParam().file);
    EXPECT_FALSE(exportTo(list, file, error));
    QString reason = GetParam().reason;
    // QString::arg prints a warning when the text has no place marker, and the reasons about the
    // extension have none: they name just the file, without its path.
    if (reason.contains(u"%1"_s))
        reason = reason.arg(QDir::toNativeSeparators(file));
    EXPECT_EQ(error, reason);
    EXPECT_EQ(folderEntries(), QStringList());
}

// The first two cases are refused for the file name alone, the last two for what is, or is not, at
// the path.
INSTANTIATE_TEST_SUITE_P(
    Files, ReportToExcelRefuses,
    ::testing::Values(
        RefusedCase{"other_extension", u"list.csv"_s,
                    u"无法导出为“list.csv”：请选择Excel 工作簿97-2003（*.xls）或Excel 工作簿（*.xlsx）。"_s},
        RefusedCase{"no_extension", u"list"_s,
                    u"无法导出为“list”：请选择Excel 工作簿97-2003（*.xls）或Excel 工作簿（*.xlsx）。"_s},
        RefusedCase{"missing_folder", u"missing/list.xls"_s, u"无法写入文件“%1”：文件夹不存在"_s},
        RefusedCase{"a_folder", u"folder.xlsx"_s, u"无法写入文件“%1”：这是一个文件夹"_s}),
    caseName);

// A write that fails half-way leaves the former file as it was and no temporary file.
TEST_F(ReportToExcelTest, failedWriteKeepsTheFormerFile)
{
    QList<EntryRow> rows = sampleEntries();
    // One character over the 32767 that a cell takes. It sits in the second entry, which the
    // message calls 第2行: entries are counted from 1 there, without the heading rows.
    rows[1].memo = QString(32768, u'长');
    ListGrid list(EntryRecordset(rows));
    for (const char *suffix : {"xls", "xlsx"}) {
        const QString file = dir.filePath(u"list."_s + QLatin1String(suffix));
        {
            // The inner scope closes the file, so its content is on disk before the export starts.
            // It need not be a workbook, as only its bytes are compared afterwards.
            QFile former(file);
            ASSERT_TRUE(former.open(QIODevice::WriteOnly));
            former.write("former");
        }
        QString error;
        EXPECT_FALSE(exportTo(list, file, error)) << suffix;
        EXPECT_EQ(error, u"第2行“备注”列的文字超过32767个字符，无法写入工作簿。"_s);
        QFile former(file);
        ASSERT_TRUE(former.open(QIODevice::ReadOnly));
        EXPECT_EQ(former.readAll(), QByteArray("former"));
    }
    // Just the two former files: the failed exports left no temporary file beside them.
    EXPECT_EQ(folderEntries(), (QStringList{u"list.xls"_s, u"list.xlsx"_s}));
}

// A file that may not be written keeps its content; the reason is the system's, in Chinese.
TEST_F(ReportToExcelTest, readOnlyFileIsRefusedWithTheSystemsReason)
{
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may write any file: a read-only file cannot be refused here";
    }
    ListGrid list(EntryRecordset(sampleEntries()));
    const QString file = dir.filePath(u"list.xlsx"_s);
    {
        QFile former(file);
        ASSERT_TRUE(former.open(QIODevice::WriteOnly));
        former.write("former");
    }
    // Only the file is made read-only, while its folder stays writable. On Unix a rename over such
    // a file would succeed, since that depends on the folder's permissions, so this also checks
    // that a protected file is not simply replaced.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadUser);
    QString error;
    EXPECT_FALSE(exportTo(list, file, error));
    EXPECT_EQ(error, u"无法写入文件“%1”：没有写入的权限"_s.arg(file));
    QFile former(file);
    ASSERT_TRUE(former.open(QIODevice::ReadOnly));
    EXPECT_EQ(former.readAll(), QByteArray("former"));
}

// A new file gets the permissions of a new file, not those of the temporary one.
TEST_F(ReportToExcelTest, newFileHasTheUsualPermissions)
{
    ListGrid list(EntryRecordset(sampleEntries()));
    const QString file = dir.filePath(u"list.xlsx"_s);
    QString error;
    ASSERT_TRUE(exportTo(list, file, error)) << error.toStdString();
    // umask can be read only by setting it, so it is set to 0 and put back at once. It belongs to
    // the whole process: a file created between the two calls would get wider permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const QFile::Permissions p = QFile::permissions(file);
    // A bit set in the mask takes the permission away. With 022 group and others may both read,
    // with 077 neither; a file left with a temporary file's usual owner-only access would fail
    // under 022.
    EXPECT_EQ(p.testFlag(QFile::ReadGroup), !(mask & 040));
    EXPECT_EQ(p.testFlag(QFile::ReadOther), !(mask & 04));
}

TEST_F(ReportToExcelTest, viewThatIsNoOpenGridIsRefused)
{
    ListGrid list(EntryRecordset(sampleEntries()));
    QString error;
    const QString file = dir.filePath(u"list.xlsx"_s);
    EXPECT_FALSE(reportToExcel()(&list.action(), nullptr, file, error));
    EXPECT_EQ(error, u"没有指定要输出的数据表格。"_s);
    error.clear();
    // A valid widget, but not a grid: the reason must differ from the one for no widget at all.
    EXPECT_FALSE(reportToExcel()(&list.action(), &list.window(), file, error));
    EXPECT_EQ(error, u"要输出的控件不是数据表格。"_s);
    error.clear();
    // Closing comes last, as the earlier calls need the list open so that the view alone is at
    // fault.
    list.data().close();
    EXPECT_FALSE(exportTo(list, file, error));
    EXPECT_EQ(error, u"列表尚未加载，没有可以输出的数据。"_s);
    EXPECT_EQ(folderEntries(), QStringList());
}

// Spreadsheets count the days before 1 March 1900 one off: such a date goes out as the
// text the grid shows, so that no reader shows another day.
TEST_F(ReportToExcelTest, datesBeforeMarch1900AreWrittenAsShown)
{
    QList<EntryRow> rows = sampleEntries();
    // The two dates sit on either side of the limit. Excel counts a 29 February 1900 that never
    // was, so day 59 is 28 February there but 27 February for a program that counts from 30
    // December 1899; from 1 March, day 61, both agree.
    rows[0].date = QDate(1900, 2, 28);
    rows[1].date = QDate(1900, 3, 1);
    ListGrid list(EntryRecordset(rows));
    for (const char *suffix : {"xls", "xlsx"}) {
        const QString file = dir.filePath(u"early."_s + QLatin1String(suffix));
        QString error;
        ASSERT_TRUE(exportTo(list, file, error)) << error.toStdString();
        ReadSheet sheet;
        if (const QString reason = ReadWithPython(file, sheet); !reason.isEmpty()) {
            GTEST_SKIP() << reason.toStdString();
        }
        EXPECT_EQ(sheet.at(3, 0)->type, u"text"_s) << suffix;
        EXPECT_EQ(sheet.at(3, 0)->value.toString(), u"1900-02-28"_s);
        EXPECT_EQ(sheet.at(4, 0)->type, u"date"_s);
        EXPECT_EQ(sheet.at(4, 0)->value.toString(), u"1900-03-01 00:00:00"_s);
    }
}

// An open list without rows gives the titles alone.
TEST_F(ReportToExcelTest, emptyListGivesTheTitles)
{
    ListGrid list(EntryRecordset({}));
    const QString file = dir.filePath(u"empty.xls"_s);
    QString error;
    ASSERT_TRUE(exportTo(list, file, error)) << error.toStdString();
    ReadSheet sheet;
    if (const QString reason = ReadWithPython(file, sheet); !reason.isEmpty()) {
        GTEST_SKIP() << reason.toStdString();
    }
    // Title, filters, column titles and the 合计 line, which is written for an empty list too, with
    // a count of 0 and sums of 0.
    EXPECT_EQ(sheet.rows, 4);
    EXPECT_EQ(sheet.at(2, 9)->value.toString(), u"备注"_s);
    EXPECT_EQ(sheet.at(3, 0)->value.toString(), u"合计（0条）"_s);
    EXPECT_EQ(sheet.at(3, 6)->value.toDouble(), 0.0);
}

} // namespace
