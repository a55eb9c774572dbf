/*
 * Reads workbooks saved by several programs, then damaged, encrypted and foreign files, and
 * compares cells as tagged text and failures as exact messages. Fixtures come from the source
 * tree, while BadInput builds its files in a temporary directory. Titles, FirstEntry and
 * SecondEntry are the expected rows shared by the import-layout tests, so a change to one of them
 * affects several fixtures. Counts are asserted before records are indexed, because a short read
 * would otherwise be indexed past its end.
 */
#include "BiffWriter.h"
#include "QtPrinters.h"
#include "WorkbookReading.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using namespace WorkbookReading;

QStringList row(std::initializer_list<QString> leading, int fields = 15)
{
    // The qualification is needed: a plain `row` would find this function first and call itself
    // without end.
    return WorkbookReading::row(leading, fields);
}

const QStringList Titles = {u"T:发生日期"_s, u"T:到账日期"_s,   u"T:证券代码"_s,     u"T:证券名称"_s,
                            u"T:市场"_s,     u"T:承销"_s,       u"T:类型"_s,         u"T:途径"_s,
                            u"T:交收方式"_s, u"T:金额（元）"_s, u"T:手续费（元）"_s, u"T:数量(张/股)"_s,
                            u"T:交易对手"_s, u"T:本方账号"_s,   u"T:备注"_s};

// Blanks are data: a text of three spaces stays a text rather than becoming null, and leading and
// trailing spaces are kept.
const QStringList FirstEntry = {u"D:2014-03-03 00:00:00"_s,
                                u"D:2014-03-05 10:30:00"_s,
                                u"T:110227"_s,
                                u"T:国电转债"_s,
                                u"T:上海"_s,
                                u"T:主承销商"_s,
                                u"T:承销缴款"_s,
                                u"T:网下"_s,
                                u"T:见券付款"_s,
                                u"N:1234567.89"_s,
                                u"N:0.25"_s,
                                u"N:1000"_s,
                                u"T:星河证券"_s,
                                u"T:   "_s,
                                u"T: 备注 含空格 "_s};

// The date here is a text cell and must not be turned into a date, just as 000001 must keep its
// zeros. Cells without content show as "null".
const QStringList SecondEntry = {
    u"T:2014-03-04"_s, u"null"_s,       u"T:000001"_s, u"T:安和银行"_s, u"T:深圳"_s,
    u"T:分销商"_s,     u"T:分销卖出"_s, u"null"_s,     u"null"_s,       u"N:-100.5"_s,
    u"null"_s,         u"N:3"_s,        u"null"_s,     u"T:6001"_s,     u"T:memo & <x> \"q\""_s};

struct ProgramFile
{
    const char *name;
    const char16_t *textFormula; // the stored value of the formula in E7
};

// The import layout as LibreOffice wrote it as .xlsx and as .xls, and as Gnumeric
// wrote LibreOffice's .xlsx again as .xls.
class SpreadsheetProgramWorkbook : public testing::TestWithParam<ProgramFile>
{};

TEST_P(SpreadsheetProgramWorkbook, everySheetRowOfTheFirstWorksheetTitleIncluded)
{
    const SheetCells cells = read(fixture(QString::fromLatin1(GetParam().name)));
    // Empty rows between filled ones count as records, so the record index is always the sheet row
    // less one; only the rows after the last filled one are dropped.
    ASSERT_EQ(cells.recordCount(), 7);
    ASSERT_EQ(cells.fieldCount(), 15);
    EXPECT_EQ(record(cells, 0), Titles);
    EXPECT_EQ(record(cells, 1), FirstEntry);
    EXPECT_EQ(record(cells, 2), row({}));
    EXPECT_EQ(record(cells, 3), SecondEntry);
    EXPECT_EQ(record(cells, 4), row({}));
    EXPECT_EQ(record(cells, 5), row({}));
    // A Chinese date format, a plain number, a Boolean that LibreOffice keeps as the
    // number 1, a number and a text formula, rich text runs joined.
    EXPECT_EQ(record(cells, 6),
              row({u"D:2014-03-07 00:00:00"_s, u"N:41706"_s, u"N:1"_s, u"N:20"_s,
                   QString::fromUtf16(GetParam().textFormula), u"null"_s, u"null"_s, u"null"_s, u"null"_s, u"N:10"_s,
                   u"null"_s, u"null"_s, u"null"_s, u"null"_s, u"T:富文本 end"_s}));
}

TEST_P(SpreadsheetProgramWorkbook, rangeAndNamedSheet)
{
    const QString file = fixture(QString::fromLatin1(GetParam().name));
    // Records and fields count from the corner of the range: record 0 is sheet row 2 and field 0
    // is column C, which makes this fields 2 to 4 of FirstEntry.
    const SheetCells part = read(file, u"select * from [承分销$C2:E4]"_s);
    ASSERT_EQ(part.recordCount(), 3);
    ASSERT_EQ(part.fieldCount(), 3);
    EXPECT_EQ(record(part, 0), (QStringList{u"T:110227"_s, u"T:国电转债"_s, u"T:上海"_s}));
    EXPECT_EQ(record(part, 1), row({}, 3));
    EXPECT_EQ(record(part, 2), (QStringList{u"T:000001"_s, u"T:安和银行"_s, u"T:深圳"_s}));

    // Records begin at the range's first row even when it is empty; fields end at the
    // last column that holds a cell.
    const SheetCells fromEmpty = read(file, u"select * from [$A3:B4]"_s);
    // Row 4 has a cell in A and none in B, so the range B reaches into yields one field, not two.
    ASSERT_EQ(fromEmpty.recordCount(), 2);
    ASSERT_EQ(fromEmpty.fieldCount(), 1);
    EXPECT_EQ(record(fromEmpty, 0), row({}, 1));
    EXPECT_EQ(record(fromEmpty, 1), QStringList{u"T:2014-03-04"_s});

    const SheetCells second = read(file, u"select * from [其他$]"_s);
    ASSERT_EQ(second.recordCount(), 1);
    EXPECT_EQ(record(second, 0), (QStringList{u"T:第二张表"_s, u"N:2"_s}));

    // A valid range without cells is an empty result, not an error.
    const SheetCells nothing = read(file, u"select * from [$Q1:Z100]"_s);
    EXPECT_EQ(nothing.recordCount(), 0);
    EXPECT_EQ(nothing.fieldCount(), 0);

    EXPECT_EQ(readError(file, u"select * from [没有$A1:B2]"_s), u"工作簿中没有名为“没有”的工作表。"_s);
}

// LibreOffice 7.4 stores 0 as the value of a text formula in .xls, without the STRING record.
INSTANTIATE_TEST_SUITE_P(Programs, SpreadsheetProgramWorkbook,
                         testing::Values(ProgramFile{"libreoffice_import.xlsx", u"T:北交所"},
                                         ProgramFile{"libreoffice_import.xls", u"N:0"},
                                         ProgramFile{"gnumeric_import.xls", u"T:北交所"}));

TEST(WorkbookReader, inlineStringsAndAFirstSheetThatIsNotTheFirstPart)
{
    const SheetCells cells = read(fixture(u"openpyxl_inline.xlsx"_s));
    ASSERT_EQ(cells.recordCount(), 6);
    ASSERT_EQ(cells.fieldCount(), 15);
    EXPECT_EQ(record(cells, 0), Titles);
    EXPECT_EQ(record(cells, 1), FirstEntry);
    EXPECT_EQ(record(cells, 2), row({}));
    EXPECT_EQ(record(cells, 3), SecondEntry);
    EXPECT_EQ(record(cells, 4), row({}));
    // This writer stores a real Boolean, so the cell keeps its kind instead of arriving as a
    // number.
    EXPECT_EQ(record(cells, 5), row({u"null"_s, u"null"_s, u"null"_s, u"null"_s, u"B:false"_s}));
    EXPECT_EQ(record(read(fixture(u"openpyxl_inline.xlsx"_s), u"select * from [说明$]"_s), 0),
              QStringList{u"T:不是第一张表"_s});
}

TEST(WorkbookReader, dateCellsAndDateSystems)
{
    EXPECT_EQ(record(read(fixture(u"openpyxl_isodates.xlsx"_s)), 0),
              (QStringList{u"D:2014-03-03 10:30:00"_s, u"D:1999-12-31 00:00:00"_s}));
    // The 1904 system starts 1462 days later, so 2014-03-03 is 40239 there and 41701 in the
    // default one. Only date cells may be shifted: the plain 5.5 has to come through unchanged.
    for (const QString &name : {u"openpyxl_1904.xlsx"_s, u"xlwt_1904.xls"_s})
        EXPECT_EQ(record(read(fixture(name)), 0),
                  (QStringList{u"D:2014-03-03 00:00:00"_s, u"N:5.5"_s, u"B:true"_s, u"B:false"_s}))
            << name.toStdString();
}

TEST(WorkbookReader, chartSheetsAreNotWorksheets)
{
    // The default query names no sheet and must pass over the chart sheet to the first one with
    // cells. Asking for the chart by name fails like any unknown name.
    const SheetCells cells = read(fixture(u"openpyxl_chartfirst.xlsx"_s));
    ASSERT_EQ(cells.recordCount(), 3);
    EXPECT_EQ(record(cells, 2), QStringList{u"N:3"_s});
    EXPECT_EQ(readError(fixture(u"openpyxl_chartfirst.xlsx"_s), u"select * from [Chart$]"_s),
              u"工作簿中没有名为“Chart”的工作表。"_s);
}

// Rebuilds the text of row `i` in the long-string fixtures and has to match them exactly. Odd rows
// hold Chinese text, even rows Latin only, so neighbouring strings differ in whether their
// characters need two bytes or one. Row 7 gives "第007条 ... ABC-7" with 42 repeated characters in
// the middle.
QString sstText(int i)
{
    if (i % 2) {
        QString repeated;
        for (int k = 0; k < 6; ++k)
            repeated += u"承分销业务数据"_s;
        return u"第%1条 %2 ABC-%3"_s.arg(i, 3, 10, QChar(u'0')).arg(repeated).arg(i);
    }
    return u"Latin text number %1 %2"_s.arg(i, 3, 10, QChar(u'0')).arg(u"abcdefghij"_s.repeated(7));
}

// 400 long strings take several CONTINUE records, strings split across them.
TEST(WorkbookReader, sharedStringsAcrossContinueRecords)
{
    for (const QString &name : {u"libreoffice_long_sst.xls"_s, u"xlwt_long_sst.xls"_s}) {
        const SheetCells cells = read(fixture(name));
        ASSERT_EQ(cells.recordCount(), 400) << name.toStdString();
        // The number beside each text is its row index, so a string table that slips by one entry
        // shows up at the first row affected.
        for (int i = 0; i < 400; ++i)
            ASSERT_EQ(record(cells, i), (QStringList{u"T:"_s + sstText(i), u"N:"_s + QString::number(i)}))
                << name.toStdString() << " row " << i;
    }
}

// The sheet claims A1:XFD1048576 and holds its first and last cell: read whole, the
// records reach the last cell, while the record set holds little more than the cells.
TEST(WorkbookReader, hugeClaimedDimensionCostsOnlyItsCells)
{
    const QString file = fixture(u"openpyxl_huge_dimension.xlsx"_s);
    // The default query ends at IU65535, which leaves the far cell at XFD1048576 outside and only
    // A1 to read.
    const SheetCells cells = read(file);
    ASSERT_EQ(cells.recordCount(), 1);
    EXPECT_EQ(record(cells, 0), QStringList{u"N:1"_s});

    const RecordsetPtr whole = recordset(file, u"select * from [$]"_s);
    ASSERT_EQ(whole->recordCount(), 1048576);
    ASSERT_EQ(whole->fieldCount(), 16384);
    EXPECT_EQ(whole->valueAt(whole->rowAt(0), 0), QVariant(1.0));
    EXPECT_TRUE(whole->isNullAt(whole->rowAt(0), 16383));
    EXPECT_TRUE(whole->isNullAt(whole->rowAt(1048575), 0));
    EXPECT_EQ(whole->valueAt(whole->rowAt(1048575), 16383), QVariant(2.0));
    // The box has 1048576 * 16384 cells, about 17 thousand million; even one byte for each would
    // take 16 GiB, so this limit fails as soon as storage follows the box.
    EXPECT_LT(whole->storageBytes(), 16 * 1024 * 1024);
}

class BadInput : public testing::Test
{
protected:
    // Only forms the name and creates nothing, which the missing-file check relies on.
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Replaces an earlier file of the same name, so loops can reuse one. The QFile closes on
    // return, which puts the bytes on disk before a reader opens the path. The check is an EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    QString write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    }
    static QByteArray contents(const QString &file)
    {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    QTemporaryDir m_dir;
};

TEST_F(BadInput, notAWorkbook)
{
    // The .xlsx suffix must not count: plain text and an empty file are both judged by their
    // content.
    for (const QByteArray &bytes : {QByteArray("发生日期,到账日期\n2014-03-03,\n"), QByteArray()}) {
        const QString file = write(u"表.xlsx"_s, bytes);
        EXPECT_EQ(readError(file), u"文件“"_s + file + u"”不是Excel工作簿。"_s);
    }
    EXPECT_EQ(readError(path(u"missing.xls"_s)), u"无法打开文件“"_s + path(u"missing.xls"_s) + u"”。"_s);
    // A directory exists but cannot be read as a file, so it gets the same message as a missing
    // one.
    EXPECT_EQ(readError(m_dir.path()), u"无法打开文件“"_s + m_dir.path() + u"”。"_s);
}

TEST_F(BadInput, truncatedOrDamaged)
{
    for (const char *name : {"libreoffice_import.xlsx", "libreoffice_import.xls", "libreoffice_long_sst.xls"}) {
        const QByteArray whole = contents(fixture(QString::fromLatin1(name)));
        // Nine bytes still hold the signature, 8 bytes for a compound file and 4 for a zip. The
        // file is therefore recognised and must be called damaged, not "not a workbook".
        for (qsizetype cut : {qsizetype(9), whole.size() / 3, whole.size() / 2}) {
            const QString file = write(QString::fromLatin1(name), whole.left(cut));
            EXPECT_EQ(readError(file), u"文件“"_s + file + u"”已损坏或不完整，无法读取。"_s) << name << " " << cut;
        }
    }
    // The central directory cut off.
    const QByteArray xlsx = contents(fixture(u"libreoffice_import.xlsx"_s));
    QString file = write(u"cut.xlsx"_s, xlsx.left(xlsx.size() - 100));
    EXPECT_EQ(readError(file), u"文件“"_s + file + u"”已损坏或不完整，无法读取。"_s);

    // Compressed bytes of the first sheet changed: the checks of the package catch it.
    QByteArray damaged = xlsx;
    // A zip entry's name stands in its local header, ahead of the compressed data, and again in
    // the central directory at the end. The first match is the one wanted, and the offset of 100
    // steps past the name into the data.
    const qsizetype sheet = damaged.indexOf("xl/worksheets/sheet1.xml");
    // A failed search gives -1, and the loop would then change bytes from offset 99 on, somewhere
    // else in the package.
    ASSERT_GT(sheet, 0);
    // Inverting makes sure that each of the 60 bytes really changes, whatever it held.
    for (qsizetype i = sheet + 100; i < sheet + 160; ++i)
        damaged[i] = char(~damaged[i]);
    file = write(u"damaged.xlsx"_s, damaged);
    EXPECT_EQ(readError(file), u"文件“"_s + file + u"”已损坏或不完整，无法读取。"_s);
}

TEST_F(BadInput, passwordProtected)
{
    const QString ooxml = path(u"encrypted.xlsx"_s);
    // An encrypted .xlsx is not a zip but a compound file with these two streams. Their contents
    // are filler here, so the message has to come without decoding them.
    ASSERT_TRUE(BiffWriter::writeCompoundFile(
        ooxml, {{"EncryptionInfo", QByteArray(64, '\x04')}, {"EncryptedPackage", QByteArray(512, 'x')}}));
    EXPECT_EQ(readError(ooxml), u"文件“"_s + ooxml + u"”受密码保护，请先取消密码后再读取。"_s);

    // BOF of the globals, then FILEPASS: everything after it is encrypted.
    QByteArray bof("\x00\x06\x05\x00\x00\x00\x00\x00\x00\x00\x00\x00\x06\x00\x00\x00", 16);
    const QString xls = path(u"encrypted.xls"_s);
    ASSERT_TRUE(BiffWriter::writeCompoundFile(
        xls, {{"Workbook", BiffWriter::record(0x0809, bof) + BiffWriter::record(0x002F, QByteArray(54, '\x01'))
                               + QByteArray(4096, '\0')}}));
    EXPECT_EQ(readError(xls), u"文件“"_s + xls + u"”受密码保护，请先取消密码后再读取。"_s);
}

TEST_F(BadInput, olderFormatNoWorksheetOtherCompoundFiles)
{
    const QString biff5 = fixture(u"gnumeric_biff5.xls"_s);
    EXPECT_EQ(readError(biff5),
              u"文件“"_s + biff5 + u"”是Excel 95或更早版本的格式，请另存为Excel 97-2003或更新的格式后再读取。"_s);
    // Written straight to disk with no compound file around it, so the old format has to be
    // recognised from its first record. The length is passed because the data hold zero bytes;
    // without it the array would end after \x02.
    const QString biff2 = write(u"biff2.xls"_s, BiffWriter::record(0x0009, QByteArray("\x02\x00\x10\x00", 4)));
    EXPECT_EQ(readError(biff2),
              u"文件“"_s + biff2 + u"”是Excel 95或更早版本的格式，请另存为Excel 97-2003或更新的格式后再读取。"_s);

    const QString charts = fixture(u"openpyxl_no_worksheet.xlsx"_s);
    EXPECT_EQ(readError(charts), u"工作簿“"_s + charts + u"”中没有工作表。"_s);

    // An intact compound file without a workbook stream is some other document, so the message
    // must not call it damaged.
    const QString document = path(u"document.xls"_s);
    ASSERT_TRUE(BiffWriter::writeCompoundFile(document, {{"WordDocument", QByteArray(4096, 'w')}}));
    EXPECT_EQ(readError(document), u"文件“"_s + document + u"”不是Excel工作簿。"_s);
}

} // namespace
