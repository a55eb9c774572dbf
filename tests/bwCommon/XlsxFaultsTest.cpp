// Ways real .xlsx files differ from what spreadsheet programs write on request, each
// on its own in a package the test writes, by hand or with libxlsxwriter.
#include "PackageWriter.h"
#include "QtPrinters.h"
#include "WorkbookReading.h"
#include "CaseName.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

using namespace Qt::StringLiterals;
using namespace WorkbookReading;

namespace {

struct XlsxCase
{
    const char *name;
    QByteArray rows;
    QByteArray sharedStrings; // <si> items; none when empty
    QList<QByteArray> styles; // number format codes by style index
    bool strict;
    QList<QStringList> records;
};

// A failing case shows its name, not its bytes.
void PrintTo(const XlsxCase &c, std::ostream *os)
{
    *os << c.name;
}

QString writePackage(const QTemporaryDir &dir, const XlsxCase &c)
{
    const QString file = dir.filePath(u"case.xlsx"_s);
    const QByteArray shared =
        c.sharedStrings.isEmpty() ? QByteArray() : PackageWriter::sharedStrings(c.sharedStrings, c.strict);
    const QByteArray styles = c.styles.isEmpty() ? QByteArray() : PackageWriter::styles(c.styles, c.strict);
    EXPECT_TRUE(PackageWriter::write(
        file, PackageWriter::workbook(PackageWriter::part({}, PackageWriter::sheet(c.rows, c.strict)),
                                      PackageWriter::part({}, shared), styles, c.strict)));
    return file;
}

class XlsxFault : public testing::TestWithParam<XlsxCase>
{
protected:
    QTemporaryDir m_dir;
};

TEST_P(XlsxFault, readsAsTheDataAllow)
{
    const QString file = writePackage(m_dir, GetParam());
    EXPECT_EQ(readError(file), u"(read without error)"_s);
    EXPECT_EQ(rows(*recordset(file)), GetParam().records);
}

INSTANTIATE_TEST_SUITE_P(
    Packages, XlsxFault,
    testing::Values(
        // <v/> in a shared-string cell: no string, an empty cell; the rest reads.
        XlsxCase{"emptySharedStringValue",
                 "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v/></c>"
                 "<c r=\"C1\" t=\"s\"><v>1</v></c></row>"
                 "<row r=\"2\"><c r=\"A2\" t=\"s\"><v></v></c><c r=\"B2\" t=\"s\"><v>2</v></c></row>",
                 "<si><t>Name</t></si><si><t>Status</t></si><si><t>Berlin</t></si>",
                 {},
                 false,
                 {{u"T:Name"_s, u"null"_s, u"T:Status"_s}, {u"null"_s, u"T:Berlin"_s, u"null"_s}}},
        // Strict Open XML stores elapsed times as ISO durations, counted from day 0
        // as serials are, and day 0 itself as 1899-12-31.
        XlsxCase{"strictDurations",
                 "<row r=\"1\"><c r=\"A1\" s=\"1\" t=\"d\"><v>PT24H0M0.000S</v></c>"
                 "<c r=\"B1\" s=\"1\" t=\"d\"><v>PT36H0M0.000S</v></c>"
                 "<c r=\"C1\" s=\"1\" t=\"d\"><v>PT0H0M0.000S</v></c>"
                 "<c r=\"D1\" s=\"2\" t=\"d\"><v>1899-12-31</v></c>"
                 "<c r=\"E1\" s=\"1\" t=\"d\"><v>PT1464H0M0.000S</v></c></row>",
                 {},
                 {QByteArray(), "[h]:mm", "m/d/yyyy\\ h:mm:ss"},
                 true,
                 {{u"D:1900-01-01 00:00:00"_s, u"D:1900-01-01 12:00:00"_s, u"D:1899-12-30 00:00:00"_s,
                   u"D:1899-12-30 00:00:00"_s, u"D:1900-03-01 00:00:00"_s}}},
        // A time of day as ISO text, as Excel's ISO text of day 0, and as a serial
        // under a time format, always on 1899-12-30; without a format it is a number.
        XlsxCase{"timeOfDayOnDayZero",
                 "<row r=\"1\"><c r=\"A1\" t=\"d\"><v>10:30:00</v></c>"
                 "<c r=\"B1\" t=\"d\"><v>1899-12-31T10:30:00</v></c>"
                 "<c r=\"C1\" s=\"1\"><v>0.4375</v></c><c r=\"D1\" s=\"2\"><v>0.4375</v></c></row>",
                 {},
                 {QByteArray(), "h:mm", QByteArray()},
                 false,
                 {{u"D:1899-12-30 10:30:00"_s, u"D:1899-12-30 10:30:00"_s, u"D:1899-12-30 10:30:00"_s, u"N:0.4375"_s}}},
        // A serial past 9999-12-31 under a date format, and a number that is none.
        XlsxCase{"noDateAndNoNumberAreEmptyCells",
                 "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>1.0E12</v></c><c r=\"B1\"><v>NaN</v></c>"
                 "<c r=\"C1\" s=\"1\"><v>41701</v></c><c r=\"D1\"><v>1E400</v></c></row>",
                 {},
                 {QByteArray(), "yyyy-mm-dd"},
                 false,
                 {{u"null"_s, u"null"_s, u"D:2014-03-03 00:00:00"_s, u"null"_s}}},
        // An inline-string cell that also carries <v>, before or after the string.
        XlsxCase{"inlineStringWinsOverValue",
                 "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><v>1.0</v><is><r><t>1.</t></r></is></c>"
                 "<c r=\"B1\" t=\"inlineStr\"><is><t>RQ</t></is><v>7</v></c></row>",
                 {},
                 {},
                 false,
                 {{u"T:1."_s, u"T:RQ"_s}}},
        XlsxCase{"lowerCaseReferences",
                 "<row r=\"1\"><c r=\"a1\" t=\"s\"><v>0</v></c><c r=\"c1\"><v>3</v></c></row>"
                 "<row r=\"2\"><c r=\"b2\" t=\"s\"><v>1</v></c><c r=\"Ab2\"><v>4</v></c></row>",
                 "<si><t>A1</t></si><si><t>B2</t></si>",
                 {},
                 false,
                 {WorkbookReading::row({u"T:A1"_s, u"null"_s, u"N:3"_s}, 28),
                  WorkbookReading::row({u"null"_s, u"T:B2"_s}, 27) << u"N:4"_s}},
        // Rows and cells in any order go to their places: the sheet is read to its end.
        XlsxCase{"lastRowWrittenFirst",
                 "<row r=\"65536\"><c r=\"A65536\"><v>9</v></c></row>"
                 "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
                 "<row r=\"2\"><c r=\"A2\"><v>1</v></c></row><row r=\"3\"><c r=\"A3\"><v>2</v></c></row>",
                 "<si><t>Top</t></si>",
                 {},
                 false,
                 {{u"T:Top"_s}, {u"N:1"_s}, {u"N:2"_s}}},
        XlsxCase{"rowsInReverseAndOnePastTheRangeBetween",
                 "<row r=\"3\"><c r=\"A3\"><v>2</v></c></row><row r=\"70000\"><c r=\"A70000\"><v>9</v></c></row>"
                 "<row r=\"2\"><c r=\"A2\"><v>1</v></c></row><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>",
                 "<si><t>Top</t></si>",
                 {},
                 false,
                 {{u"T:Top"_s}, {u"N:1"_s}, {u"N:2"_s}}},
        XlsxCase{"cellsOfARowInReverse",
                 "<row r=\"1\"><c r=\"C1\"><v>3</v></c><c r=\"B1\"><v>2</v></c><c r=\"A1\"><v>1</v></c></row>",
                 {},
                 {},
                 false,
                 {{u"N:1"_s, u"N:2"_s, u"N:3"_s}}},
        // A row that gives no number takes its first cell's; the next row follows it.
        XlsxCase{"rowNumberedByItsCell",
                 "<row><c r=\"A2\"><v>1</v></c><c><v>2</v></c></row><row><c><v>3</v></c></row>",
                 {},
                 {},
                 false,
                 {{u"null"_s, u"null"_s}, {u"N:1"_s, u"N:2"_s}, {u"N:3"_s, u"null"_s}}}),
    caseName);

struct RefusedCase
{
    const char *name;
    QByteArray rows;
    QString message;
};

void PrintTo(const RefusedCase &c, std::ostream *os)
{
    *os << c.name;
}

class XlsxRefused : public testing::TestWithParam<RefusedCase>
{
protected:
    QTemporaryDir m_dir;
};

// Where the file contradicts itself about a cell's place, no reading of it is the
// right one: the message names the sheet and the cell.
TEST_P(XlsxRefused, namesTheSheetAndTheCell)
{
    const QString file = writePackage(m_dir, XlsxCase{GetParam().name, GetParam().rows, {}, {}, false, {}});
    EXPECT_EQ(readError(file), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Packages, XlsxRefused,
    testing::Values(
        RefusedCase{"cellOutsideItsRow",
                    "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\"><c r=\"A7\"><v>2</v></c></row>",
                    u"工作表“Sheet1”中的单元格A7写在第2行之内，与它自己的行号不符，文件无法读取。"_s},
        RefusedCase{"cellOfThePreviousRow",
                    "<row r=\"5\"><c r=\"B5\"><v>1</v></c><c r=\"C4\"><v>2</v></c></row>",
                    u"工作表“Sheet1”中的单元格C4写在第5行之内，与它自己的行号不符，文件无法读取。"_s},
        RefusedCase{"rowWrittenTwice",
                    "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\"><c r=\"B2\"><v>2</v></c></row>"
                    "<row r=\"2\"><c r=\"B2\"><v>3</v></c></row>",
                    u"工作表“Sheet1”中的单元格B2出现了不止一次，无法确定它的内容，文件无法读取。"_s},
        RefusedCase{"cellWrittenTwiceInItsRow",
                    "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"A1\"><v>2</v></c></row>",
                    u"工作表“Sheet1”中的单元格A1出现了不止一次，无法确定它的内容，文件无法读取。"_s}),
    caseName);

class XlsxSheet : public testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

// One stray cell far to the right (IU40000, the query's last column): the import's
// query reads it, with one field per column up to it, and costs the cells only.
TEST_F(XlsxSheet, strayFarCellKeepsTheImportQueryCheap)
{
    const QString file = path(u"stray.xlsx"_s);
    lxw_workbook *wb = workbook_new(QFile::encodeName(file).constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    worksheet_write_string(ws, 0, 0, "标题", nullptr);
    worksheet_write_number(ws, 1, 0, 1, nullptr);
    worksheet_write_string(ws, 39999, 254, "远处", nullptr);
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);

    const RecordsetPtr rs = recordset(file);
    ASSERT_EQ(rs->recordCount(), 40000);
    ASSERT_EQ(rs->fieldCount(), 255);
    EXPECT_EQ(rs->valueAt(rs->rowAt(0), 0), QVariant(u"标题"_s));
    EXPECT_EQ(rs->valueAt(rs->rowAt(39999), 254), QVariant(u"远处"_s));
    EXPECT_TRUE(rs->isNullAt(rs->rowAt(20000), 254));
    EXPECT_LT(rs->storageBytes(), 1024 * 1024);

    // Rows past a field's last value are Null to sorting, filtering and clones alike.
    rs->setSort(u"F255 DESC"_s);
    EXPECT_EQ(rs->valueAt(rs->rowAt(0), 254), QVariant(u"远处"_s));
    EXPECT_TRUE(rs->isNullAt(rs->rowAt(1), 254));
    rs->setFilter(u"F1=1"_s);
    ASSERT_EQ(rs->recordCount(), 1);
    EXPECT_EQ(rs->valueAt(rs->rowAt(0), 0), QVariant(1.0));
    rs->setFilter(u"F255='远处'"_s);
    EXPECT_EQ(rs->recordCount(), 1);
    const RecordsetPtr copy = rs->clone();
    EXPECT_EQ(copy->recordCount(), 40000);
    EXPECT_TRUE(copy->isNullAt(copy->rowAt(39999), 100));
}

// A time alone, 0.5 shown as h:mm, is noon of the framework's day 0.
TEST_F(XlsxSheet, timeOnlyCellIsOnDayZero)
{
    const QString file = path(u"time.xlsx"_s);
    lxw_workbook *wb = workbook_new(QFile::encodeName(file).constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    lxw_format *time = workbook_add_format(wb);
    format_set_num_format(time, "h:mm");
    worksheet_write_number(ws, 0, 0, 0.5, time);
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    EXPECT_EQ(rows(*recordset(file)), QList<QStringList>{{u"D:1899-12-30 12:00:00"_s}});
}

struct Refusal
{
    const char *name;
    QByteArray sheet;
    QString text; // %1: the file
};

class XlsxRefusal : public XlsxSheet, public ::testing::WithParamInterface<Refusal>
{};

// What a refusal says is in the user's words: no parser's English description, and a
// document type declaration named as what it is.
TEST_P(XlsxRefusal, saysWhyInChinese)
{
    const Refusal &r = GetParam();
    const QString file = path(u"refused.xlsx"_s);
    ASSERT_TRUE(PackageWriter::write(file, PackageWriter::workbook(PackageWriter::part({}, r.sheet))));
    const QString text = readError(file);
    EXPECT_EQ(text, r.text.arg(file)) << r.sheet.constData();
    EXPECT_FALSE(QString(text).remove(file).contains(QRegularExpression(u"\\b[a-z]{3,}\\b"_s))) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, XlsxRefusal,
    ::testing::ValuesIn(std::vector<Refusal>{
        {"documentTypeDeclaration",
         "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY e \"x\">]><worksheet><sheetData/></worksheet>",
         u"文件“%1”含有文档类型声明（DOCTYPE），Excel工作簿中不应有此内容，为安全起见不予读取。"_s},
        {"unclosedCell", "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></row></sheetData></worksheet>",
         u"文件“%1”已损坏或不完整，无法读取。"_s},
        {"truncatedDocument", "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>",
         u"文件“%1”已损坏或不完整，无法读取。"_s},
        {"unknownCellType", "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"x\"/></row></sheetData></worksheet>",
         u"文件“%1”已损坏或不完整，无法读取。"_s},
        {"notUtf8", "\xEF\xBB\xBF<worksheet>\xFF\xFE</worksheet>", u"文件“%1”已损坏或不完整，无法读取。"_s},
    }),
    caseName);

} // namespace
