/*
 * Checks the data set that presents a recordset to controls: fields and definitions, display
 * formats, moving, locating, sorting, filtering, bookmarks and change signals. The tests build a
 * recordset row by row, hand it over with setRecordset and then read through Field objects, which
 * show whichever record is current. Most share the four rows of entries(), whose values are chosen
 * so that sorting, filtering and searching give different answers. The last tests use numbers too
 * long for a double, to prove that no step goes through one.
 */
#include "DataError.h"
#include "DataSet.h"

#include <QSignalSpy>

#include <limits>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Gives ids 10 to 13. Even rows hold 600000 and 1, odd rows AbC and 2, so a search on either
// column alone meets two rows.
RecordsetPtr entries()
{
    // The numbers after the type are size, precision and scale, and the final true hides the
    // column.
    RecordsetBuilder b({
        {u"L_ID"_s, FieldType::Integer},
        {u"vc_zqdm"_s, FieldType::Text, 10},
        {u"l_sclb"_s, FieldType::Integer},
        {u"en_je"_s, FieldType::Numeric, 19, 18, 2},
        {u"d_rq"_s, FieldType::DateTime},
        {u"ROWID"_s, FieldType::Text, 18, 0, 0, true},
    });
    // Covers grouping of thousands, a negative amount, zero, and a third decimal that must be
    // rounded for display.
    const double amounts[] = {1500000, -1234.5, 0, 20.125};
    for (int i = 0; i < 4; ++i) {
        b.addRow();
        b.setInt(0, 10 + i);
        b.setText(1, i % 2 ? u"AbC"_s : u"600000"_s);
        b.setInt(2, i % 2 + 1);
        b.setDouble(3, amounts[i]);
        // The number counts days: the last row has 45003, which is 2023-03-18.
        b.setDateTime(4, DateTime(45000 + i));
        b.setText(5, QString(u"R"_s + QString::number(i)));
    }
    return b.build();
}

} // namespace

TEST(DataSet, exposesVisibleColumnsAsFieldsAndAllAsDefinitions)
{
    DataSet ds;
    EXPECT_FALSE(ds.active());
    EXPECT_TRUE(ds.isEmpty());
    // Records are numbered from 1, so 0 stands for no record.
    EXPECT_EQ(ds.recNo(), 0);
    ds.setRecordset(entries());
    EXPECT_TRUE(ds.active());
    // Six columns are defined but ROWID is hidden, so it has a definition and no field. Names are
    // matched without regard to case.
    EXPECT_EQ(ds.fieldCount(), 5);
    EXPECT_EQ(ds.field(0)->fieldName(), u"L_ID"_s);
    EXPECT_EQ(ds.findField(u"rowid"), nullptr);
    ASSERT_NE(ds.findFieldDef(u"rowid"), nullptr);
    EXPECT_TRUE(ds.findFieldDef(u"rowid")->hidden);
    EXPECT_EQ(ds.findFieldDef(u"en_je")->scale, 2);
    EXPECT_EQ(ds.fieldByName(u"l_id")->asInteger(), 10);
    try {
        ds.fieldByName(u"rowid");
        FAIL() << "no error";
    } catch (const DataError &e) {
        EXPECT_EQ(e.message(), u"字段“rowid”不存在"_s);
    }
}

TEST(DataSet, showsDisplayFormatsAndPlainValues)
{
    DataSet ds;
    ds.setRecordset(entries());
    // The pointer is fetched once and follows the current record through the loop below.
    Field *je = ds.fieldByName(u"en_je");
    EXPECT_EQ(je->displayText(), u"1500000"_s);
    je->setDisplayFormat(u"#####,0.00"_s);
    const QStringList expected = {u"1,500,000.00"_s, u"-1,234.50"_s, u"0.00"_s, u"20.13"_s};
    QStringList shown;
    for (ds.first(); !ds.eof(); ds.next())
        shown << je->displayText();
    EXPECT_EQ(shown, expected);
    // The loop ended on the last record. The format rounds only what is shown, so asString still
    // gives 20.125.
    EXPECT_EQ(je->asString(), u"20.125"_s);
    EXPECT_EQ(ds.fieldByName(u"d_rq")->displayText(), u"2023-03-18"_s);
    // The part after the semicolon formats negative numbers and brings its own minus sign.
    je->setDisplayFormat(u",0.00;-,0.00"_s);
    ds.setRecNo(2);
    EXPECT_EQ(je->displayText(), u"-1,234.50"_s);
}

TEST(DataSet, movesLikeTheFrameworkAtTheEnds)
{
    DataSet ds;
    ds.setRecordset(entries());
    EXPECT_TRUE(ds.bof());
    EXPECT_FALSE(ds.eof());
    ds.last();
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.recNo(), 4);
    ds.next(); // stays on the last record
    EXPECT_EQ(ds.recNo(), 4);
    EXPECT_EQ(ds.fieldByName(u"L_ID")->asInteger(), 13);
    // Numbers out of range are pulled to the nearest end: 99 gives 4 and -3 gives 1.
    ds.setRecNo(99);
    EXPECT_EQ(ds.recNo(), 4);
    ds.setRecNo(-3);
    EXPECT_EQ(ds.recNo(), 1);
    ds.moveBy(2);
    EXPECT_EQ(ds.recNo(), 3);
    // From record 3 the first two calls reach 2 and 1. The third cannot move and sets bof.
    ds.prior();
    ds.prior();
    ds.prior();
    EXPECT_TRUE(ds.bof());
    EXPECT_EQ(ds.recNo(), 1);
}

TEST(DataSet, locatesOnOneOrSeveralKeyFields)
{
    DataSet ds;
    ds.setRecordset(entries());
    EXPECT_TRUE(ds.locate(u"L_ID"_s, 12, false));
    EXPECT_EQ(ds.recNo(), 3);
    // Commas and semicolons both separate key fields, and the last argument set to true ignores
    // case, so abc finds AbC.
    EXPECT_TRUE(ds.locate(u"vc_zqdm,l_sclb"_s, QVariantList{u"abc"_s, 2}, true));
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_FALSE(ds.locate(u"vc_zqdm;l_sclb"_s, QVariantList{u"abc"_s, 2}, false));
    EXPECT_EQ(ds.recNo(), 2); // not found: stays
    // Values are converted to the field's type, so the text 2 matches the integer. A text that is
    // no number, such as x below, simply finds nothing.
    EXPECT_TRUE(ds.locate(u"vc_zqdm;l_sclb"_s, QVariantList{u"AbC"_s, u"2"_s}, false));
    EXPECT_FALSE(ds.locate(u"L_ID"_s, u"x"_s, true));
    EXPECT_TRUE(ds.locate(u"L_ID"_s, QVariantList{u"13"_s}, true));
    EXPECT_EQ(ds.recNo(), 4);
    // Locate follows the current sort order.
    ds.setSort(u"L_ID DESC"_s);
    EXPECT_TRUE(ds.locate(u"vc_zqdm"_s, u"600000"_s, true));
    // Sorted downwards the ids run 13, 12, 11, 10, and 12 is the first of the two rows with
    // 600000.
    EXPECT_EQ(ds.fieldByName(u"L_ID")->asInteger(), 12);
    EXPECT_THROW(ds.locate(u"nope"_s, 1, true), DataError);
    // Two fields with a single value raise an error, as does an unknown field.
    EXPECT_THROW(ds.locate(u"L_ID,l_sclb"_s, 1, true), DataError);
}

TEST(DataSet, notifiesOnceAfterNestedDisableControls)
{
    DataSet ds;
    ds.setRecordset(entries());
    QSignalSpy data(&ds, &DataSet::dataChanged);
    QSignalSpy current(&ds, &DataSet::currentChanged);
    ds.next();
    EXPECT_EQ(current.count(), 1);
    ds.disableControls();
    ds.disableControls();
    ds.next();
    ds.setSort(u"en_je"_s);
    ds.setFilter(u"l_sclb=1"_s);
    ds.enableControls();
    // One of the two disable calls is still open, so nothing is sent yet.
    EXPECT_EQ(data.count(), 0);
    EXPECT_TRUE(ds.controlsDisabled());
    ds.enableControls();
    EXPECT_FALSE(ds.controlsDisabled());
    // The move, the sort and the filter are merged into a single dataChanged. The one
    // currentChanged dates from before the controls were disabled.
    EXPECT_EQ(data.count(), 1);
    EXPECT_EQ(current.count(), 1);
    EXPECT_EQ(ds.recordCount(), 2);
    ds.enableControls(); // unbalanced: ignored
    EXPECT_EQ(data.count(), 1);
}

TEST(DataSet, keepsBookmarksAcrossSorting)
{
    DataSet ds;
    ds.setRecordset(entries());
    ds.setRecNo(3);
    const Bookmark b = ds.bookmark();
    ds.setSort(u"en_je DESC"_s);
    ds.first();
    ds.gotoBookmark(b);
    EXPECT_EQ(ds.fieldByName(u"L_ID")->asInteger(), 12);
    EXPECT_TRUE(ds.bookmarkValid(b));
    ds.setFilter(u"l_sclb=2"_s);
    // The bookmark stands for id 12, whose l_sclb is 1, so this filter removes its record.
    EXPECT_FALSE(ds.bookmarkValid(b));
}

TEST(DataSet, showsEveryDigitOfDecimalsAndTheMillisecondsOfTimes)
{
    RecordsetBuilder b({{u"en_rate"_s, FieldType::Numeric, 19, 28, 28},
                        {u"en_je"_s, FieldType::Currency},
                        {u"d_time"_s, FieldType::DateTime}});
    b.addRow();
    // Read from text because a double would already turn this value into 1.
    b.setFromXmlText(0, u"0.9999999999999999999999999999");
    b.setFromXmlText(1, u"-922337203685477.5808");
    b.setFromXmlText(2, u"2026-03-02T09:30:00.125");
    DataSet ds;
    ds.setRecordset(b.build());
    EXPECT_EQ(ds.fieldByName(u"en_rate")->asString(), u"0.9999999999999999999999999999"_s);
    EXPECT_EQ(ds.fieldByName(u"en_rate")->displayText(), u"0.9999999999999999999999999999"_s);
    EXPECT_EQ(ds.fieldByName(u"en_je")->asString(), u"-922337203685477.5808"_s);
    EXPECT_EQ(ds.fieldByName(u"d_time")->displayText(), u"2026-03-02 09:30:00.125"_s);
    // A display format rounds the value, as it does any number.
    ds.fieldByName(u"en_rate")->setDisplayFormat(u"0.00"_s);
    EXPECT_EQ(ds.fieldByName(u"en_rate")->displayText(), u"1.00"_s);
    // Currency counts in ten-thousandths, so the smallest 64-bit integer is the
    // -922337203685477.5808 set above.
    EXPECT_TRUE(ds.locate(u"en_je"_s,
                          QVariant::fromValue(Decimal::fromCurrencyUnits(std::numeric_limits<qint64>::min())), false));
}

TEST(DataSet, showsEveryDigitOfSixtyFourBitIntegers)
{
    RecordsetBuilder b({{u"id"_s, FieldType::BigInt}});
    // The first id is 2^53 + 1, the smallest positive integer that a double cannot hold. The
    // others are the ends of the 64-bit range.
    const qint64 ids[] = {9007199254740993, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()};
    for (const qint64 id : ids) {
        b.addRow();
        b.setInt(0, id);
    }
    DataSet ds;
    ds.setRecordset(b.build());
    for (const qint64 id : ids) {
        EXPECT_EQ(ds.fieldByName(u"id"_s)->asString(), QString::number(id));
        EXPECT_EQ(ds.fieldByName(u"id"_s)->displayText(), QString::number(id));
        ds.next();
    }
}

TEST(DataSet, locatesIntegersAndDecimalsByTheirExactValue)
{
    RecordsetBuilder b({{u"id"_s, FieldType::BigInt}, {u"x"_s, FieldType::Numeric, 19, 28, 0}});
    // As doubles both ids would be equal, and so would both decimals, and a search for the second
    // would stop at the first record.
    const qint64 ids[] = {9007199254740992, 9007199254740993};
    const char16_t *xs[] = {u"1000000000000000000000000000", u"1000000000000000000000000001"};
    for (int i = 0; i < 2; ++i) {
        b.addRow();
        b.setInt(0, ids[i]);
        b.setFromXmlText(1, QStringView(xs[i]));
    }
    DataSet ds;
    ds.setRecordset(b.build());
    ASSERT_TRUE(ds.locate(u"id"_s, QVariant(qlonglong(9007199254740993)), false));
    EXPECT_EQ(ds.recNo(), 2);
    ASSERT_TRUE(ds.locate(u"x"_s, QVariant(u"1000000000000000000000000000"_s), false));
    EXPECT_EQ(ds.recNo(), 1);
    ASSERT_TRUE(ds.locate(u"id;x"_s, QVariantList{u"9007199254740993"_s, u"1000000000000000000000000001"_s}, false));
    EXPECT_EQ(ds.recNo(), 2);
    // A double stands for its shortest decimal: 1e27 is the first, never the second.
    ds.setRecNo(2);
    // Doubles near 1e27 lie far more than 1 apart, so the sum is still 1e27. Starting from record
    // 2 proves that the search really moved.
    ASSERT_TRUE(ds.locate(u"x"_s, QVariant(1e27 + 1), false));
    EXPECT_EQ(ds.recNo(), 1);
}
