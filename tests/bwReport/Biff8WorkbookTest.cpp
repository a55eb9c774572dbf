#include "Biff8Workbook.h"
#include "SheetLimits.h"

#include "ExternalReaders.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

quint32 u32At(const QByteArray &bytes, qsizetype at)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | quint8(bytes[at + i]);
    return v;
}

quint16 u16At(const QByteArray &bytes, qsizetype at)
{
    return quint16(quint8(bytes[at]) | (quint8(bytes[at + 1]) << 8));
}

// Texts of every length up to 60, Latin and Chinese in turn, so that headers, one-byte
// and two-byte characters all meet the end of a record somewhere.
QString variedText(int i)
{
    QString text = u"%1:"_s.arg(i);
    const int length = i % 60;
    for (int k = 0; k < length; ++k)
        text += i % 2 ? QChar(u'甲' + (k + i) % 50) : QChar(u'a' + (k + i) % 26);
    return text;
}

class Biff8WorkbookTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
};

// A character outside the basic plane is two UTF-16 units; a record never ends between
// them, so that a memo of emoji reads back whole wherever the records end.
TEST_F(Biff8WorkbookTest, charactersOfTwoUnitsStayWholeAcrossRecords)
{
    Biff8Workbook book(u"表情"_s);
    QStringList texts;
    for (int i = 0; i < 40; ++i) {
        QString text = QString(i, u'甲');
        for (int k = 0; k < 700 + 37 * i; ++k)
            text += QString::fromUcs4(U"\U0001F600\U0001F4B0\U00020BB7").mid(2 * (k % 3), 2);
        texts.append(text);
        book.addText(i, 0, text);
    }
    const QString file = dir.filePath(u"emoji.xls"_s);
    QString error;
    ASSERT_TRUE(book.save(file, error)) << error.toStdString();
    ReadSheet sheet;
    if (const QString reason = ReadWithPython(file, sheet); !reason.isEmpty()) {
        if (!PythonReadersMissing().isEmpty()) {
            GTEST_SKIP() << reason.toStdString();
        }
        FAIL() << reason.toStdString();
    }
    ASSERT_EQ(sheet.rows, 40);
    for (int i = 0; i < 40; ++i) {
        ASSERT_NE(sheet.at(i, 0), nullptr) << i;
        EXPECT_EQ(sheet.at(i, 0)->value.toString(), texts[i]) << i;
    }
}

// A title too long for a sheet's name is cut at 31 units, never inside a character.
TEST(SheetLimits, sheetNamesAreCutBetweenCharacters)
{
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    EXPECT_EQ(SheetLimits::sheetName(QString(30, u'甲') + emoji + u"乙"_s), QString(30, u'甲'));
    EXPECT_EQ(SheetLimits::sheetName(QString(29, u'甲') + emoji + u"乙"_s), QString(29, u'甲') + emoji);
    EXPECT_EQ(SheetLimits::sheetName(u"承分销业务:2024/03"_s), u"承分销业务_2024_03"_s);
    EXPECT_EQ(SheetLimits::sheetName(u"  "_s), u"Sheet1"_s);
}

// The strings run over many continued records; a reader that is not ours gets every one
// back, with the numbers, dates, Booleans, formats and widths.
TEST_F(Biff8WorkbookTest, workbookReadsBackInAReaderThatIsNotOurs)
{
    Biff8Workbook book(u"承分销业务"_s);
    const int bold = book.addFont({u"Arial"_s, 10, true});
    const int header = book.addCellFormat({bold, 0, Biff8Workbook::Align::Centre, true});
    const int amount = book.addCellFormat({0, book.addNumberFormat(u"#,##0.00"_s)});
    const int date = book.addCellFormat({0, book.addNumberFormat(u"yyyy-mm-dd"_s)});
    EXPECT_EQ(book.addNumberFormat(u"#,##0.00"_s), book.addNumberFormat(u"#,##0.00"_s));
    book.setColumnWidth(0, 80);
    book.setColumnWidth(1, 200);

    book.addText(0, 0, u"证券代码"_s, header);
    book.addText(0, 1, u"备注"_s, header);
    const QString longText = QString(12000, u'长'); // longer than a record
    book.addText(1, 0, u"000038"_s);
    book.addText(1, 1, longText);
    book.addNumber(2, 0, 1500000, amount);
    book.addNumber(2, 1, 45352, date); // 2024-03-01
    book.addBoolean(2, 2, true);
    constexpr int kTexts = 3000;
    for (int i = 0; i < kTexts; ++i)
        book.addText(3 + i, 0, variedText(i));
    for (int i = 0; i < kTexts; ++i)
        book.addText(3 + i, 1, u"重复"_s); // one shared string

    const QString file = dir.filePath(u"book.xls"_s);
    QString error;
    ASSERT_TRUE(book.save(file, error)) << error.toStdString();

    ReadSheet sheet;
    if (const QString reason = ReadWithPython(file, sheet); !reason.isEmpty()) {
        GTEST_SKIP() << reason.toStdString();
    }
    EXPECT_EQ(sheet.sheet, u"承分销业务"_s);
    EXPECT_EQ(sheet.rows, 3 + kTexts);
    ASSERT_NE(sheet.at(0, 0), nullptr);
    EXPECT_EQ(sheet.at(0, 0)->value.toString(), u"证券代码"_s);
    EXPECT_TRUE(sheet.at(0, 0)->bold);
    EXPECT_EQ(sheet.at(1, 0)->type, u"text"_s);
    EXPECT_EQ(sheet.at(1, 0)->value.toString(), u"000038"_s);
    EXPECT_EQ(sheet.at(1, 1)->value.toString(), longText);
    EXPECT_EQ(sheet.at(2, 0)->type, u"number"_s);
    EXPECT_EQ(sheet.at(2, 0)->value.toDouble(), 1500000.0);
    EXPECT_EQ(sheet.at(2, 0)->format, u"#,##0.00"_s);
    EXPECT_EQ(sheet.at(2, 1)->type, u"date"_s);
    EXPECT_EQ(sheet.at(2, 1)->value.toString(), u"2024-03-01 00:00:00"_s);
    EXPECT_EQ(sheet.at(2, 2)->type, u"boolean"_s);
    EXPECT_EQ(sheet.at(2, 2)->value.toBool(), true);
    for (int i = 0; i < kTexts; ++i) {
        const SheetCell *cell = sheet.at(3 + i, 0);
        ASSERT_NE(cell, nullptr) << "row " << 3 + i;
        ASSERT_EQ(cell->value.toString(), variedText(i)) << "row " << 3 + i;
        ASSERT_EQ(sheet.at(3 + i, 1)->value.toString(), u"重复"_s);
    }
    // Digits of 7 pixels.
    EXPECT_NEAR(sheet.widths.value(0), 80.0 / 7, 0.01);
    EXPECT_NEAR(sheet.widths.value(1), 200.0 / 7, 0.01);
}

// The shared string table counts every use and every distinct text once.
TEST_F(Biff8WorkbookTest, sharedStringsHoldEachTextOnce)
{
    Biff8Workbook book(u"Sheet1"_s);
    book.addText(0, 0, u"甲"_s);
    book.addText(0, 1, u"乙"_s);
    book.addText(1, 0, u"甲"_s);
    book.addText(1, 1, u"甲"_s);
    const QByteArray stream = book.workbookStream();
    qsizetype at = 0;
    while (at + 4 <= stream.size() && u16At(stream, at) != 0x00FC)
        at += 4 + u16At(stream, at + 2);
    ASSERT_LT(at + 12, stream.size()) << "no shared string table";
    EXPECT_EQ(u32At(stream, at + 4), 4u);
    EXPECT_EQ(u32At(stream, at + 8), 2u);
}

// Numbers go in the short form where it holds them exactly, else in full; either way a
// reader gets the same double back.
TEST_F(Biff8WorkbookTest, numbersComeBackExactly)
{
    const QList<double> values{0,   1,    -1,     536870911, 536870912, -536870912,  1000.25, 12.3, -1234.5,
                               0.1, 1e15, 1e-300, 3.0e10,    0.5,       99999999.99, 0.01,    -0.0, 123456789.12};
    Biff8Workbook book(u"Sheet1"_s);
    for (int i = 0; i < values.size(); ++i)
        book.addNumber(i, 0, values[i]);
    int shortForm = 0;
    const QByteArray stream = book.workbookStream();
    for (qsizetype at = 0; at + 4 <= stream.size(); at += 4 + u16At(stream, at + 2))
        shortForm += u16At(stream, at) == 0x027E;
    EXPECT_GE(shortForm, 10) << "whole numbers and amounts take the short form";
    EXPECT_LT(shortForm, values.size()) << "0.1, 1e-300 and -0 do not";

    const QString file = dir.filePath(u"numbers.xls"_s);
    QString error;
    ASSERT_TRUE(book.save(file, error)) << error.toStdString();
    ReadSheet sheet;
    if (const QString reason = ReadWithPython(file, sheet); !reason.isEmpty()) {
        GTEST_SKIP() << reason.toStdString();
    }
    for (int i = 0; i < values.size(); ++i) {
        ASSERT_NE(sheet.at(i, 0), nullptr) << i;
        EXPECT_EQ(sheet.at(i, 0)->type, u"number"_s);
        EXPECT_EQ(sheet.at(i, 0)->value.toDouble(), values[i]) << i;
    }
}

TEST_F(Biff8WorkbookTest, savingIntoAMissingFolderFailsWithTheReason)
{
    Biff8Workbook book(u"Sheet1"_s);
    book.addNumber(0, 0, 1);
    QString error;
    EXPECT_FALSE(book.save(dir.filePath(u"missing/book.xls"_s), error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QDir(dir.filePath(u"missing"_s)).exists());
}

} // namespace
