// Ways real .xls files differ from what spreadsheet programs write on request, each
// on its own in a workbook the test writes record by record.
#include "BiffWriter.h"
#include "QtPrinters.h"
#include "WorkbookReading.h"
#include "CaseName.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace WorkbookReading;

namespace {

// Cell formats 16 and up of the workbooks below: 16 a date, 17 a time of day, 18 a
// date in the format of FORMAT 164.
constexpr int DateXf = 16;
constexpr int TimeXf = 17;
constexpr int CustomDateXf = 18;

QByteArray globals(const QStringList &strings, const QByteArray &more = {})
{
    return BiffWriter::cellFormats({14, 20, 164}) + more + BiffWriter::sst(strings);
}

QByteArray workbook(const QStringList &strings, const QByteArray &sheet, const QByteArray &moreGlobals = {})
{
    return BiffWriter::workbookStream(globals(strings, moreGlobals), {{u"Sheet1"_s, sheet}});
}

struct XlsCase
{
    const char *name;
    std::function<QByteArray()> stream;
    QString query;
    QList<QStringList> records;
    QByteArray streamName = "Workbook";
};

// A failing case shows its name, not its bytes.
void PrintTo(const XlsCase &c, std::ostream *os)
{
    *os << c.name;
}

class XlsFault : public testing::TestWithParam<XlsCase>
{
protected:
    QTemporaryDir m_dir;
};

TEST_P(XlsFault, readsAsTheDataAllow)
{
    const XlsCase &c = GetParam();
    const QString file = m_dir.filePath(u"case.xls"_s);
    ASSERT_TRUE(BiffWriter::writeWorkbook(file, c.stream(), c.streamName));
    EXPECT_EQ(readError(file, c.query), u"(read without error)"_s);
    const RecordsetPtr rs = recordset(file, c.query);
    EXPECT_EQ(rows(*rs), c.records);
}

using namespace BiffWriter;

INSTANTIATE_TEST_SUITE_P(
    Records, XlsFault,
    testing::Values(
        // A chart embedded in the sheet brings its own BOF ... EOF with cached numbers
        // and labels; none of them are the sheet's cells, whatever they hold.
        XlsCase{"embeddedChartRecordsAreNotCells",
                [] {
                    const QByteArray chart = bof(0x0020) + number(0, 0, 15, 1) + number(1, 1, 15, 1.75)
                                             + label(2, 2, 15, u"series"_s) + bof(0x0020) + number(3, 3, 15, 9) + eof()
                                             + number(0, 2, 15, std::nan("")) + eof();
                    return workbook({u"HEADER TEXT A1"_s, u"LABEL A3"_s},
                                    labelSst(0, 0, 15, 0) + chart + labelSst(2, 0, 15, 1));
                },
                defaultQuery(),
                {{u"T:HEADER TEXT A1"_s}, {u"null"_s}, {u"T:LABEL A3"_s}}},
        XlsCase{"streamNamedBookInCapitals",
                [] { return workbook({u"在BOOK流中"_s}, labelSst(0, 0, 15, 0)); },
                defaultQuery(),
                {{u"T:在BOOK流中"_s}},
                "BOOK"},
        XlsCase{"notANumberIsAnEmptyCell",
                [] {
                    return workbook({}, number(0, 0, 15, std::numeric_limits<double>::quiet_NaN()) + number(0, 1, 15, 2)
                                            + number(1, 0, 15, 3));
                },
                defaultQuery(),
                {{u"null"_s, u"N:2"_s}, {u"N:3"_s, u"null"_s}}},
        XlsCase{"dateSerialOutOfRangeIsAnEmptyCell",
                [] { return workbook({}, number(0, 0, DateXf, 1.0e12) + number(0, 1, DateXf, 41701)); },
                defaultQuery(),
                {{u"null"_s, u"D:2014-03-03 00:00:00"_s}}},
        XlsCase{"timeOfDayOnDayZero",
                [] { return workbook({}, number(0, 0, TimeXf, 0.5) + number(0, 1, DateXf, 0)); },
                defaultQuery(),
                {{u"D:1899-12-30 12:00:00"_s, u"D:1899-12-30 00:00:00"_s}}},
        // LABEL with an empty text and no option byte, as some writers leave it.
        XlsCase{"labelWithoutItsOptionByte",
                [] {
                    return workbook({},
                                    record(0x0204, QByteArray("\0\0\0\0\x0F\0\0\0", 8)) + label(0, 1, 15, u"AAA"_s));
                },
                defaultQuery(),
                {{u"T:"_s, u"T:AAA"_s}}},
        // A format code whose count claims one character more than the record holds.
        XlsCase{"formatCodeOneCharacterShort",
                [] {
                    QByteArray cut = format(164, u"yyyy-mm-dd"_s);
                    cut[6] = char(11); // the count
                    return workbook({}, number(0, 0, CustomDateXf, 41701), cut);
                },
                defaultQuery(),
                {{u"D:2014-03-03 00:00:00"_s}}},
        // DIMENSIONS of 16 bytes, COLINFO of 11, as older writers make them.
        XlsCase{"shortDimensionsAndColumnInfo",
                [] {
                    return workbook({u"x"_s}, record(0x0200, QByteArray(16, '\0'))
                                                  + record(0x007D, QByteArray("\0\0\0\0\x70\x07\0\0\0\0\0", 11))
                                                  + labelSst(0, 0, 15, 0));
                },
                defaultQuery(),
                {{u"T:x"_s}}},
        // The last string of the table says more characters than its records hold,
        // an empty CONTINUE after it: the string reads as far as it goes.
        XlsCase{"stringCutShortBeforeAnEmptyContinue",
                [] {
                    QByteArray data("\x02\0\0\0\x02\0\0\0", 8);
                    data += unicodeString(u"first"_s);
                    data += QByteArray("\x0A\0\0ABCD", 7); // ten characters claimed, four there
                    const QByteArray table = record(0x00FC, data) + record(0x003C, {});
                    return BiffWriter::workbookStream(cellFormats({}) + table,
                                                      {{u"Sheet1"_s, labelSst(0, 0, 15, 0) + labelSst(0, 1, 15, 1)}});
                },
                defaultQuery(),
                {{u"T:first"_s, u"T:ABCD"_s}}},
        // A string split over a CONTINUE with an empty CONTINUE between the parts.
        XlsCase{"emptyContinueInsideAString",
                [] {
                    QByteArray data("\x01\0\0\0\x01\0\0\0", 8);
                    data += QByteArray("\x06\0\0ABC", 6);
                    const QByteArray table =
                        record(0x00FC, data) + record(0x003C, {}) + record(0x003C, QByteArray("\0DEF", 4));
                    return BiffWriter::workbookStream(cellFormats({}) + table, {{u"Sheet1"_s, labelSst(0, 0, 15, 0)}});
                },
                defaultQuery(),
                {{u"T:ABCDEF"_s}}},
        XlsCase{"oldFormulaRecord",
                [] {
                    return workbook({u"Sum"_s}, labelSst(0, 0, 15, 0) + formula(0x0006, 1, 0, 15, 1)
                                                    + formula(0x0406, 2, 0, 15, 3)
                                                    + formula(0x0406, 3, 0, DateXf, 39814));
                },
                defaultQuery(),
                {{u"T:Sum"_s}, {u"N:1"_s}, {u"N:3"_s}, {u"D:2009-01-01 00:00:00"_s}}},
        // Cells past the query's rows are not read; those before still count.
        XlsCase{"rangeEndsWhereTheQuerySays",
                [] {
                    return workbook({u"Top"_s, u"Bottom"_s}, labelSst(0, 0, 15, 0) + labelSst(65535, 0, 15, 1));
                },
                defaultQuery(),
                {{u"T:Top"_s}}},
        // Cells in any order go to their places: the sheet is read to its end.
        XlsCase{"lastRowWrittenFirst",
                [] {
                    return workbook({u"Past"_s, u"Top"_s}, labelSst(65535, 0, 15, 0) + labelSst(0, 0, 15, 1)
                                                               + number(1, 0, 15, 1) + number(2, 0, 15, 2));
                },
                defaultQuery(),
                {{u"T:Top"_s}, {u"N:1"_s}, {u"N:2"_s}}},
        XlsCase{"rowsInReverse",
                [] {
                    return workbook({u"Top"_s}, number(2, 0, 15, 2) + number(1, 0, 15, 1) + labelSst(0, 0, 15, 0));
                },
                defaultQuery(),
                {{u"T:Top"_s}, {u"N:1"_s}, {u"N:2"_s}}},
        XlsCase{"cellsOfARowInReverse",
                [] { return workbook({}, number(0, 2, 15, 3) + number(0, 1, 15, 2) + number(0, 0, 15, 1)); },
                defaultQuery(),
                {{u"N:1"_s, u"N:2"_s, u"N:3"_s}}}),
    caseName);

class XlsSheet : public testing::Test
{
protected:
    QString write(const QByteArray &stream)
    {
        const QString file = m_dir.filePath(u"sheet.xls"_s);
        EXPECT_TRUE(BiffWriter::writeWorkbook(file, stream));
        return file;
    }
    QTemporaryDir m_dir;
};

// Two records for one cell: the file does not say which holds its value.
TEST_F(XlsSheet, aCellWrittenTwiceIsRefusedByName)
{
    const QString file = write(BiffWriter::workbookStream(
        globals({u"Top"_s}), {{u"一月"_s, labelSst(0, 0, 15, 0) + number(4, 1, 15, 1) + number(1, 0, 15, 2)
                                             + number(4, 1, 15, 3)}}));
    EXPECT_EQ(readError(file), u"工作表“一月”中的单元格B5出现了不止一次，无法确定它的内容，文件无法读取。"_s);
}

// A whole sheet whose last cells are at row 65536: the records end there, and a sheet
// of four cells is cheap however far apart they are.
TEST_F(XlsSheet, wholeSheetEndsAtItsLastRowInclusive)
{
    const QString file = write(workbook({u"Top Left"_s, u"Top Right"_s, u"Bottom Left"_s, u"Bottom Right"_s},
                                        labelSst(0, 0, 15, 0) + labelSst(0, 255, 15, 1) + labelSst(65535, 0, 15, 2)
                                            + labelSst(65535, 255, 15, 3)));
    for (const QString &query : {u"select * from [$]"_s, u"select * from [Sheet1$]"_s}) {
        const RecordsetPtr rs = recordset(file, query);
        ASSERT_EQ(rs->recordCount(), 65536) << query.toStdString();
        ASSERT_EQ(rs->fieldCount(), 256);
        EXPECT_EQ(rs->valueAt(rs->rowAt(0), 255), QVariant(u"Top Right"_s));
        EXPECT_EQ(rs->valueAt(rs->rowAt(65535), 0), QVariant(u"Bottom Left"_s));
        EXPECT_EQ(rs->valueAt(rs->rowAt(65535), 255), QVariant(u"Bottom Right"_s));
        EXPECT_TRUE(rs->isNullAt(rs->rowAt(30000), 100));
        EXPECT_LT(rs->storageBytes(), 2 * 1024 * 1024);
    }
}

// One stray cell far to the right: the import's query reads it, one field per column
// up to it, and the record set costs the cells, not the box around them.
TEST_F(XlsSheet, strayFarCellKeepsTheImportQueryCheap)
{
    const QString file = write(workbook({u"标题"_s, u"数据"_s, u"远处"_s},
                                        labelSst(0, 0, 15, 0) + labelSst(1, 0, 15, 1) + labelSst(39999, 254, 15, 2)));
    const RecordsetPtr rs = recordset(file);
    ASSERT_EQ(rs->recordCount(), 40000);
    ASSERT_EQ(rs->fieldCount(), 255);
    EXPECT_EQ(rs->valueAt(rs->rowAt(1), 0), QVariant(u"数据"_s));
    EXPECT_EQ(rs->valueAt(rs->rowAt(39999), 254), QVariant(u"远处"_s));
    EXPECT_TRUE(rs->isNullAt(rs->rowAt(39999), 0));
    EXPECT_LT(rs->storageBytes(), 1024 * 1024);
}

// Reads `file` with the process's stderr going to a file, and answers what was written.
QByteArray stderrOfRead(const QString &file, const QString &logPath)
{
    fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    FILE *log = fopen(QFile::encodeName(logPath).constData(), "w");
    dup2(fileno(log), STDERR_FILENO);
    readError(file);
    fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    fclose(log);
    QFile written(logPath);
    written.open(QIODevice::ReadOnly);
    return written.readAll();
}

// A compound file cut short makes libgsf complain on stderr before it fails; the
// reader's own text says it all.
TEST_F(XlsSheet, truncatedFileLeavesStderrAlone)
{
    QFile whole(fixture(u"libreoffice_long_sst.xls"_s));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    for (qsizetype cut : {qsizetype(3000), qsizetype(23000), bytes.size() / 2}) {
        const QString file = m_dir.filePath(u"cut.xls"_s);
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes.left(cut));
        out.close();
        EXPECT_EQ(stderrOfRead(file, m_dir.filePath(u"stderr.txt"_s)), QByteArray()) << cut;
        EXPECT_EQ(readError(file), u"文件“"_s + file + u"”已损坏或不完整，无法读取。"_s) << cut;
    }
    // The directory claims the workbook stream longer than its blocks: libgsf warns
    // twice, once without a domain of its own, and the stream cannot be opened.
    QFile small(fixture(u"libreoffice_import.xls"_s));
    ASSERT_TRUE(small.open(QIODevice::ReadOnly));
    QByteArray claimed = small.readAll();
    const qsizetype entry = claimed.indexOf(QByteArray("W\0o\0r\0k\0b\0o\0o\0k\0", 16));
    ASSERT_GT(entry, 0);
    claimed[entry + 120] = char(0xA0); // 4000 bytes where 57 small blocks hold 3648
    claimed[entry + 121] = char(0x0F);
    const QString file = m_dir.filePath(u"claimed.xls"_s);
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(claimed);
    out.close();
    EXPECT_EQ(stderrOfRead(file, m_dir.filePath(u"stderr.txt"_s)), QByteArray());
    EXPECT_EQ(readError(file), u"文件“"_s + file + u"”已损坏或不完整，无法读取。"_s);
}

} // namespace
