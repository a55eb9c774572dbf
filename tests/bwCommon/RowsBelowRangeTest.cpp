// A sheet that goes on below the range of the query: the reader reads the range and
// tells the first row below it that holds a value in the range's columns, in the same
// walk, whatever the order of the rows; cells without a value do not count.
#include "BiffWriter.h"
#include "PackageWriter.h"
#include "QtPrinters.h"
#include "WorkbookReading.h"
#include "CaseName.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using namespace WorkbookReading;

namespace {

// One sheet, one query and what reading it should tell. The file is described by a function and
// not written at once, because the cases are built before any test, and its temporary folder,
// exists.
struct BelowCase
{
    const char *name;
    std::function<bool(const QString &file)> write;
    int firstRowBelow;      // the sheet's row (1-based), 0 for none
    // Empty rows above the last value in the range count as well, so a lone value in row 65535
    // gives 65535 records.
    int records;            // what the range reads
    // Stands last so that a case may leave it out and get the reader's default query.
    QString query = defaultQuery();
};

// A failing case shows its name, not its bytes.
void PrintTo(const BelowCase &c, std::ostream *os)
{
    *os << c.name;
}

// Wraps the rows in a complete package. Style index 0 is General and 1 is "0.00", so a cell with
// s="1" carries a format even when it holds no value.
bool xlsx(const QString &file, const QByteArray &rows, const QByteArray &sharedStrings = {})
{
    // The names stay empty because workbook() sets them. Without shared strings an empty part is
    // passed on, and workbook() then leaves out both the part and its relationship.
    return PackageWriter::write(
        file, PackageWriter::workbook(
                  PackageWriter::part({}, PackageWriter::sheet(rows)),
                  PackageWriter::part({}, sharedStrings.isEmpty() ? QByteArray()
                                                                   : PackageWriter::sharedStrings(sharedStrings)),
                  PackageWriter::styles({QByteArray(), QByteArray("0.00")})));
}

// Two rows in range: the title and one entry.
const QByteArray Top = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>日期</t></is></c></row>"
                       "<row r=\"2\"><c r=\"A2\"><v>1</v></c></row>";

std::function<bool(const QString &)> sheet(const QByteArray &rows, const QByteArray &sharedStrings = {})
{
    // Captures by value: the byte arrays passed in are often temporaries, gone long before the
    // test calls the function.
    return [=](const QString &file) { return xlsx(file, rows, sharedStrings); };
}

// Low byte first, as BIFF stores its numbers. The largest value, 65535, is the zero-based index of
// row 65536, the last row of an .xls sheet.
QByteArray put16(int v)
{
    return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF);
}

// The six bytes that open a cell record: row, column and cell format index, the first two counted
// from 0. Records of several cells use only the first four bytes, through left(4), because each
// cell there brings its own format index.
QByteArray cellHead(int row, int column)
{
    return put16(row) + put16(column) + put16(15);
}

// A FORMULA whose result is a text (kind 0, its text in the STRING record after it)
// or an empty text (kind 3); the formula itself is empty.
QByteArray textFormula(int row, int column, int kind)
{
    // The result field takes 8 bytes: the kind, five zeros and 0xFFFF. The last two mark it as
    // something other than a number; without them a reader would take the 8 bytes for a double.
    const QByteArray result = QByteArray(1, char(kind)) + QByteArray(5, '\0') + put16(0xFFFF);
    // After the result come the flags, four unused bytes and the length of the formula, 0 here.
    // For kind 0 the caller must put the STRING record directly behind this one, as the text
    // belongs to the formula before it.
    return BiffWriter::record(0x0006, cellHead(row, column) + result + put16(0) + QByteArray(4, '\0') + put16(0));
}

// The counterpart of sheet() for .xls: the case's records follow two fixed rows, which is why
// these cases expect 2 records.
std::function<bool(const QString &)> xls(const QByteArray &records)
{
    return [=](const QString &file) {
        // The title uses shared text 0; text 1 is there for the case that puts a shared text into
        // row 65536. Changing the order of the list in sst() would change both.
        const QByteArray top = BiffWriter::labelSst(0, 0, 15, 0) + BiffWriter::number(1, 0, 15, 1);
        return BiffWriter::writeWorkbook(
            file, BiffWriter::workbookStream(BiffWriter::cellFormats({}) + BiffWriter::sst({u"日期"_s, u"远处"_s}),
                                             {{u"Sheet1"_s, top + records}}));
    };
}

// Each case gets a new fixture object and with it a folder of its own, so all cases can use the
// same file name; the folder goes away with the object.
class RowsBelowRange : public testing::TestWithParam<BelowCase>
{
protected:
    QTemporaryDir m_dir;
};

TEST_P(RowsBelowRange, firstRowHoldingAValueIsTold)
{
    const BelowCase &c = GetParam();
    // The name has no extension, and the .xlsx and .xls cases share it, so the reader has to tell
    // the format from the content.
    const QString file = m_dir.filePath(u"below"_s);
    // A file that could not be written stops the case here, before a reading error could hide the
    // cause.
    ASSERT_TRUE(c.write(file));
    const SheetCells cells = read(file, c.query);
    // The reader counts rows from 0, the cases from 1: index 65535 is row 65536. An expected 0
    // therefore asks for -1, the answer when no row below holds a value.
    EXPECT_EQ(cells.firstRowBelow() + 1, c.firstRowBelow);
    // Checked together with the row, because values below the range must not add records or take
    // any away.
    EXPECT_EQ(cells.recordCount(), c.records);
}

// The cases go around the edges of the range. IU65535 is its last cell and must be read, not
// reported. With rows written in the order 70000, 65537, 1, 2, 65540 the answer is 65537, the
// lowest row below the range and not the first one met. An error value in row 65600 counts as much
// as a number, while formats, row heights and blank texts do not. The same cell A65536 is reported
// under the default query but read, as the last of 65536 records, once the query reaches it.
INSTANTIATE_TEST_SUITE_P(
    Xlsx, RowsBelowRange,
    testing::Values(
        BelowCase{"valueInTheRangesLastRow", sheet(Top + "<row r=\"65535\"><c r=\"IU65535\"><v>2</v></c></row>"), 0,
                  65535},
        BelowCase{"valueInRow65536", sheet(Top + "<row r=\"65536\"><c r=\"A65536\"><v>2</v></c></row>"), 65536, 2},
        BelowCase{"valueInRow70000AfterAGap",
                  sheet(Top + "<row r=\"70000\"><c r=\"O70000\" t=\"inlineStr\"><is><t>备注</t></is></c></row>"),
                  70000, 2},
        BelowCase{"lowerRowWrittenFirst",
                  sheet("<row r=\"70000\"><c r=\"B70000\"><v>3</v></c></row>"
                        "<row r=\"65537\"><c r=\"C65537\" t=\"s\"><v>0</v></c></row>"
                        + Top + "<row r=\"65540\"><c r=\"A65540\"><v>4</v></c></row>",
                        "<si><t>远处</t></si>"),
                  65537, 2},
        BelowCase{"lastRowOfTheSheet", sheet(Top + "<row r=\"1048576\"><c r=\"IU1048576\"><v>5</v></c></row>"),
                  1048576, 2},
        BelowCase{"aBooleanAndAnErrorCount",
                  sheet(Top + "<row r=\"65600\"><c r=\"D65600\" t=\"e\"><v>#N/A</v></c></row>"
                              "<row r=\"65700\"><c r=\"E65700\" t=\"b\"><v>0</v></c></row>"),
                  65600, 2},
        BelowCase{"formattedEmptyCellsDoNotCount",
                  sheet(Top + "<row r=\"65536\"><c r=\"A65536\" s=\"1\"/><c r=\"B65536\" s=\"1\"><v></v></c></row>"
                              "<row r=\"70000\"><c r=\"A70000\" s=\"1\" t=\"s\"><v/></c></row>"),
                  0, 2},
        BelowCase{"rowsThatOnlyCarryAHeightDoNotCount",
                  sheet(Top + "<row r=\"65536\" ht=\"30\" customHeight=\"1\"/>"
                              "<row r=\"70000\" spans=\"1:15\" ht=\"12\" customHeight=\"1\"></row>"),
                  0, 2},
        BelowCase{"emptyAndBlankTextsDoNotCount",
                  sheet(Top + "<row r=\"65536\"><c r=\"A65536\" t=\"s\"><v>0</v></c>"
                              "<c r=\"B65536\" t=\"s\"><v>1</v></c>"
                              "<c r=\"C65536\" t=\"inlineStr\"><is><t></t></is></c>"
                              "<c r=\"D65536\" t=\"str\"><f>\"\"</f><v></v></c></row>",
                        "<si><t/></si><si><t xml:space=\"preserve\">  \u3000</t></si>"),
                  0, 2},
        BelowCase{"blankTextAboveATextBelow",
                  sheet(Top + "<row r=\"65536\"><c r=\"A65536\" t=\"inlineStr\"><is><t> </t></is></c></row>"
                              "<row r=\"65540\"><c r=\"A65540\" t=\"str\"><f>A1</f><v>日期</v></c></row>"),
                  65540, 2},
        // Beside the range's columns a value counts in none of its rows, so it does
        // not below them either.
        BelowCase{"valuesBesideTheColumnsDoNotCount",
                  sheet(Top + "<row r=\"70000\"><c r=\"IV70000\"><v>6</v></c><c r=\"XFD70000\"><v>7</v></c></row>"),
                  0, 2},
        BelowCase{"aNarrowerQueryCountsItsOwnColumns",
                  sheet(Top + "<row r=\"11\"><c r=\"D11\"><v>8</v></c></row><row r=\"12\"><c r=\"C12\"><v>9</v></c></row>"),
                  12, 2, u"select * from [$A1:C10]"_s},
        BelowCase{"aQueryReachingTheRowReadsIt",
                  sheet(Top + "<row r=\"65536\"><c r=\"A65536\"><v>2</v></c></row>"), 0, 65536,
                  u"select * from [$A1:IU65536]"_s}),
    caseName);

// An .xls sheet ends at row 65536, one row below the import's range.
INSTANTIATE_TEST_SUITE_P(
    Xls, RowsBelowRange,
    testing::Values(
        BelowCase{"numberInRow65536", xls(BiffWriter::number(65535, 3, 15, 2)), 65536, 2},
        BelowCase{"sharedTextInRow65536", xls(BiffWriter::labelSst(65535, 254, 15, 1)), 65536, 2},
        BelowCase{"labelInRow65536", xls(BiffWriter::label(65535, 14, 15, u"备注"_s)), 65536, 2},
        BelowCase{"rkCellsInRow65536",
                  xls(BiffWriter::record(0x00BD, cellHead(65535, 4).left(4) + put16(15) + QByteArray("\x02\0\0\0", 4)
                                                     + put16(15) + QByteArray("\x06\0\0\0", 4) + put16(5))),
                  65536, 2},
        BelowCase{"booleanInRow65536",
                  xls(BiffWriter::record(0x0205, cellHead(65535, 0) + QByteArray("\x01\0", 2))), 65536, 2},
        BelowCase{"formulaTextInRow65536",
                  xls(textFormula(65535, 1, 0) + BiffWriter::record(0x0207, BiffWriter::unicodeString(u"合计"_s))),
                  65536, 2},
        BelowCase{"blankCellsAndARowHeightDoNotCount",
                  xls(BiffWriter::record(0x0208, put16(65535) + put16(0) + put16(15) + put16(600) + QByteArray(8, '\0'))
                      + BiffWriter::record(0x0201, cellHead(65535, 0))
                      + BiffWriter::record(0x00BE, cellHead(65535, 1).left(4) + put16(15) + put16(15) + put16(2))),
                  0, 2},
        BelowCase{"emptyTextsDoNotCount",
                  xls(textFormula(65535, 0, 3) + textFormula(65535, 1, 0)
                      + BiffWriter::record(0x0207, BiffWriter::unicodeString(u"  "_s))
                      + BiffWriter::label(65535, 2, 15, QString())),
                  0, 2},
        BelowCase{"valueInColumnIVDoesNotCount", xls(BiffWriter::number(65535, 255, 15, 2)), 0, 2}),
    caseName);

} // namespace
