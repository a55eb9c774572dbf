/*
 * Pins down how a record set behaves: cursor movement, lookup by name, filter, sort, bookmarks,
 * clones, value conversion and the wording of its errors. Many tests start from one six-row
 * fixture whose rows hold duplicates, Nulls, quotes and mixed case, and they name the expected
 * rows by id. A helper walks the set to eof and collects those ids in view order. Other tests
 * build small sets of their own to reach range ends, mixed cell kinds and long decimals. Error
 * tests compare whole messages, so rewording a message breaks them.
 */
#include "DataTestSupport.h"

#include "DataError.h"
#include "Recordset.h"
#include "Variant.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// id, code, market, name, amount, date (Nulls in name and date)
RecordsetPtr securities()
{
    // The sixth value of a field is its hidden flag: rowid sets it and a later test reads it back
    // as field(6).hidden. Setters and tests address columns by bare index in this order, so
    // inserting a column in the middle shifts them.
    RecordsetBuilder b({
        {u"l_id"_s, FieldType::Integer, 0, 0, 0, false, true},
        {u"vc_isin"_s, FieldType::Text, 20},
        {u"l_sclb"_s, FieldType::Integer},
        {u"vc_name"_s, FieldType::Text, 40},
        {u"en_je"_s, FieldType::Currency},
        {u"d_rq"_s, FieldType::DateTime},
        {u"rowid"_s, FieldType::Text, 18, 0, 0, true},
    });
    struct Row
    {
        int id;
        const char16_t *code;
        int market;
        // nullptr leaves the cell unset, which makes it Null, as in row 3.
        const char16_t *name;
        double amount;
        // A serial day number, where 45001 is 2023-03-16. The value 0 marks a missing date, as in
        // row 4, and is not stored as a day.
        int day;
    };
    // The tests lean on the overlaps: ids 1 and 3 share a code, 5 and 6 differ in it by case
    // alone, 2 and 6 share the amount 20, and 3 and 5 share a day. Changing one value shifts
    // expected lists in several tests.
    const Row rows[] = {
        {1, u"600000", 1, u"远洋银行", 100.5, 45000}, {2, u"000001", 2, u"安和银行", 20, 45002},
        {3, u"600000", 2, nullptr, 300, 45001},       {4, u"O'Neil", 3, u"O'Neil & Co", 0.25, 0},
        {5, u"abc", 52, u"北交所样本", -7, 45001},    {6, u"ABC", 1, u"Sample", 20, 45000},
    };
    for (const Row &r : rows) {
        // The setters fill the row that addRow opened last; a cell that no setter touches stays
        // Null.
        b.addRow();
        b.setInt(0, r.id);
        b.setText(1, QStringView(r.code));
        b.setInt(2, r.market);
        if (r.name)
            b.setText(3, QStringView(r.name));
        b.setDouble(4, r.amount);
        if (r.day)
            b.setDateTime(5, DateTime(r.day));
        b.setText(6, QString(u"AAAB"_s + QString::number(r.id)));
    }
    return b.build();
}

// Moves the set's own cursor and leaves it at eof, so a caller that needs a current row must
// position again. The ids come in view order, after filter and sort.
QList<int> ids(Recordset &rs)
{
    QList<int> out;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out << rs.value(0).toInt();
    return out;
}

} // namespace

TEST(Recordset, startsOnItsFirstRowAndWalksToEof)
{
    RecordsetPtr rs = securities();
    EXPECT_EQ(rs->recordCount(), 6);
    EXPECT_FALSE(rs->bof());
    EXPECT_EQ(rs->absolutePosition(), 1);
    EXPECT_EQ(rs->value(u"L_ID").toInt(), 1);
    EXPECT_EQ(ids(*rs), (QList<int>{1, 2, 3, 4, 5, 6}));
    // The walk in ids() has left the cursor past the last row, where the position reads 0 and both
    // value and moveNext raise an error. An absolute position brings it back.
    EXPECT_TRUE(rs->eof());
    EXPECT_EQ(rs->absolutePosition(), 0);
    EXPECT_THROW(rs->value(0), DataError);
    EXPECT_THROW(rs->moveNext(), DataError);
    rs->setAbsolutePosition(4);
    EXPECT_EQ(rs->value(u"vc_isin").toString(), u"O'Neil"_s);
    // Positions count from 1 to recordCount, so 7 and 0 both fall outside six rows.
    EXPECT_THROW(rs->setAbsolutePosition(7), DataError);
    EXPECT_THROW(rs->setAbsolutePosition(0), DataError);
    rs->moveLast();
    // Relative to the current row: from row 6 back two is row 4.
    rs->move(-2);
    EXPECT_EQ(rs->value(0).toInt(), 4);
}

TEST(Recordset, keepsTypedValuesAndNulls)
{
    RecordsetPtr rs = securities();
    rs->setAbsolutePosition(3);
    EXPECT_TRUE(rs->isNull(3));
    // Null comes back as an invalid QVariant, not as an empty text.
    EXPECT_FALSE(rs->value(3).isValid());
    EXPECT_EQ(rs->value(4).toDouble(), 300.0);
    EXPECT_EQ(rs->value(5).value<DateTime>().days(), 45001.0);
    EXPECT_EQ(rs->value(0).metaType().id(), QMetaType::Int);
    rs->setAbsolutePosition(4);
    EXPECT_TRUE(rs->isNull(5));
    EXPECT_EQ(rs->field(6).hidden, true);
    // Names match without regard to case. An unknown name gives -1 here, not an error.
    EXPECT_EQ(rs->fieldIndex(u"VC_NAME"), 3);
    EXPECT_EQ(rs->fieldIndex(u"nope"), -1);
}

TEST(RecordsetFilter, matchesEqualityTermsJoinedByAnd)
{
    RecordsetPtr rs = securities();
    struct Case
    {
        QString criteria;
        QList<int> expected;
    };
    // Two quotes inside a quoted value stand for one, so 'O''Neil' finds id 4. The column's type
    // decides the comparison, not the way the value is written: '2' matches market 2, and a bare
    // 600000 matches the text code.
    const Case cases[] = {
        {u"vc_isin='600000'"_s, {1, 3}},
        {u"vc_isin='600000' and l_sclb=2"_s, {3}},
        {u"l_sclb=1 AND vc_isin='600000'"_s, {1}},
        {u"vc_isin='O''Neil'"_s, {4}},
        {u"vc_name='O''Neil & Co'"_s, {4}},
        {u"vc_isin='abc'"_s, {5, 6}}, // texts ignore case
        {u"[vc_isin] = 'ABC' and l_sclb = 52"_s, {5}},
        {u"en_je=20"_s, {2, 6}},
        {u"en_je=0.25"_s, {4}},
        {u"en_je=-7"_s, {5}},
        {u"l_sclb='2'"_s, {2, 3}},     // a quoted number on a number column
        {u"vc_isin=600000"_s, {1, 3}}, // a number on a text column
        {u"d_rq='2023-03-16'"_s, {3, 5}},
        {u"vc_isin='nothing'"_s, {}},
        {u"vc_name='远洋银行'"_s, {1}},
    };
    for (const Case &c : cases) {
        rs->setFilter(c.criteria);
        EXPECT_EQ(rs->filter(), c.criteria);
        EXPECT_EQ(rs->recordCount(), c.expected.size()) << c.criteria.toStdString();
        EXPECT_EQ(ids(*rs), c.expected) << c.criteria.toStdString();
    }
    // The last walk left the cursor at eof; clearing the filter puts it back on the first row.
    rs->setFilter(QString());
    EXPECT_EQ(rs->recordCount(), 6);
    EXPECT_EQ(rs->absolutePosition(), 1);
}

TEST(RecordsetFilter, rejectsWhatItDoesNotSupportAndKeepsTheOldFilter)
{
    RecordsetPtr rs = securities();
    rs->setFilter(u"l_sclb=1"_s);
    // These fail on an unsupported operator, or, like, an unclosed quote, a missing value, a
    // dangling and, a missing name, a word against a number column, and a missing blank after and.
    const QString bad[] = {
        u"l_sclb>1"_s,
        u"l_sclb=1 or l_sclb=2"_s,
        u"vc_name like 'a%'"_s,
        u"vc_isin='open"_s,
        u"l_sclb="_s,
        u"l_sclb=1 and"_s,
        u"=1"_s,
        u"l_sclb=abc"_s,
        u"l_sclb=1 andl_id=2"_s,
    };
    for (const QString &criteria : bad) {
        EXPECT_THROW(rs->setFilter(criteria), DataError) << criteria.toStdString();
        // A refused filter must change nothing: the old text and its two rows, ids 1 and 6, stay
        // in force.
        EXPECT_EQ(rs->filter(), u"l_sclb=1"_s);
        EXPECT_EQ(rs->recordCount(), 2);
    }
    try {
        rs->setFilter(u"missing=1"_s);
        FAIL() << "no error";
    } catch (const DataError &e) {
        EXPECT_EQ(e.message(), u"字段“missing”不存在"_s);
    }
    try {
        rs->setFilter(u"l_sclb='x'"_s);
        FAIL() << "no error";
    } catch (const DataError &e) {
        EXPECT_EQ(e.message(), u"过滤条件中字段“l_sclb”的值“x”不是数字"_s);
    }
    try {
        rs->setFilter(u"l_sclb<1"_s);
        FAIL() << "no error";
    } catch (const DataError &e) {
        EXPECT_EQ(e.message(), u"不支持的过滤条件：l_sclb<1"_s);
    }
}

TEST(RecordsetSort, ordersBySeveralFieldsWithNullsFirst)
{
    RecordsetPtr rs = securities();
    // Row 4 has no date and comes first. Day 45000 gives 1 then 6 (100.5 before 20), day 45001
    // gives 3 then 5 (300 before -7), and day 45002 gives 2.
    rs->setSort(u"d_rq, en_je DESC"_s);
    EXPECT_EQ(rs->sort(), u"d_rq, en_je DESC"_s);
    EXPECT_EQ(ids(*rs), (QList<int>{4, 1, 6, 3, 5, 2}));
    rs->setSort(u"vc_name DESC"_s);
    EXPECT_EQ(ids(*rs).last(), 3); // Null name last when descending
    // Market 1 holds ids 6 and 1, market 2 holds 3 and 2; the second key runs downwards inside
    // each market.
    rs->setSort(u"l_sclb ASC, l_id DESC"_s);
    EXPECT_EQ(ids(*rs), (QList<int>{6, 1, 3, 2, 4, 5}));
    // A filter keeps the sort order.
    rs->setFilter(u"l_sclb=1"_s);
    EXPECT_EQ(ids(*rs), (QList<int>{6, 1}));
    // Dropping the sort returns to the order in which the rows were added, with the filter still
    // applied.
    rs->setSort(QString());
    EXPECT_EQ(ids(*rs), (QList<int>{1, 6}));
    EXPECT_THROW(rs->setSort(u"nope"_s), DataError);
    EXPECT_THROW(rs->setSort(u"l_id SIDEWAYS"_s), DataError);
}

TEST(RecordsetSort, keepsTheCursorOnItsRow)
{
    RecordsetPtr rs = securities();
    rs->setAbsolutePosition(2); // id 2
    // Sorting moves the row, and the cursor follows it instead of keeping its number. Ids 2 and 6
    // tie at 20 and stay in the order they were added, which fixes position 3 for id 2.
    rs->setSort(u"en_je"_s);
    EXPECT_EQ(rs->value(0).toInt(), 2);
    EXPECT_EQ(rs->absolutePosition(), 3); // -7, 0.25, 20(2), 20(6), ...
}

TEST(RecordsetBookmark, survivesSortAndFilter)
{
    RecordsetPtr rs = securities();
    rs->setAbsolutePosition(5);
    // A bookmark names the row itself, not a position, so it still finds id 5 after the view is
    // reordered or narrowed.
    const Bookmark b = rs->bookmark();
    rs->setSort(u"vc_isin DESC"_s);
    rs->moveFirst();
    rs->setBookmark(b);
    EXPECT_EQ(rs->value(0).toInt(), 5);
    rs->setFilter(u"l_sclb=52"_s);
    EXPECT_TRUE(rs->containsBookmark(b));
    rs->setBookmark(b);
    EXPECT_EQ(rs->value(0).toInt(), 5);
    // Id 5 is filtered out now: the bookmark is not contained, and going to it is an error, the
    // same as for 99, which matches no row.
    rs->setFilter(u"l_sclb=1"_s);
    EXPECT_FALSE(rs->containsBookmark(b));
    EXPECT_THROW(rs->setBookmark(b), DataError);
    EXPECT_THROW(rs->setBookmark(99), DataError);
}

TEST(RecordsetClone, sharesRowsButHasItsOwnCursorFilterAndSort)
{
    RecordsetPtr rs = securities();
    rs->setFilter(u"l_sclb=2"_s);
    rs->setSort(u"l_id DESC"_s);
    rs->moveFirst();
    rs->moveNext();
    // Filter l_sclb=2 with l_id DESC shows ids 3 and 2, and the cursor stands on 2. The clone
    // takes over none of this: it shows all six rows from the first.
    RecordsetPtr copy = rs->clone();
    EXPECT_EQ(copy->filter(), QString());
    EXPECT_EQ(copy->sort(), QString());
    EXPECT_EQ(copy->recordCount(), 6);
    EXPECT_EQ(copy->absolutePosition(), 1);
    copy->setFilter(rs->filter());
    copy->setSort(rs->sort());
    // Must come after the filter and the sort, because a position counts within the view they
    // produce; position 2 is id 2 only there.
    copy->setAbsolutePosition(rs->absolutePosition());
    EXPECT_EQ(copy->value(0).toInt(), 2);
    copy->setFilter(u"l_sclb=1"_s);
    EXPECT_EQ(rs->recordCount(), 2);
    EXPECT_EQ(rs->value(0).toInt(), 2);
    EXPECT_EQ(copy->storageBytes(), rs->storageBytes());
}

TEST(RecordsetBuilder, typesValuesOnceAndRejectsWhatDoesNotFit)
{
    RecordsetBuilder b({{u"n"_s, FieldType::Integer},
                        {u"c"_s, FieldType::Currency},
                        {u"d"_s, FieldType::DateTime},
                        {u"b"_s, FieldType::Boolean},
                        {u"x"_s, FieldType::Numeric, 19, 18, 6}});
    b.addRow();
    b.setFromXmlText(0, u"-12");
    b.setFromXmlText(1, u"2635.23");
    b.setFromXmlText(2, u"2001-09-01T10:15:30");
    b.setFromXmlText(3, u"True");
    b.setFromXmlText(4, u"0.123456");
    // A refused value leaves the cell as it was: the row still reads -12 at the end, after 1.5, x
    // and 2^40 have been turned away for column 0.
    EXPECT_THROW(b.setFromXmlText(0, u"1.5"), DataError);
    EXPECT_THROW(b.setFromXmlText(0, u"x"), DataError);
    EXPECT_THROW(b.setFromXmlText(2, u"2001-02-30T00:00:00"), DataError);
    EXPECT_THROW(b.setFromXmlText(3, u"maybe"), DataError);
    EXPECT_THROW(b.setInt(0, 1LL << 40), DataError);
    b.addRow();
    // setValue converts to the column's type, so the text 7 is stored as an integer.
    b.setValue(0, QVariant(u"7"_s));
    b.setValue(1, QVariant(895.556));
    b.setValue(2, QVariant::fromValue(DateTime(1.5)));
    RecordsetPtr rs = b.build();
    EXPECT_EQ(rs->value(0).toInt(), -12);
    EXPECT_EQ(rs->value(1).toDouble(), 2635.23);
    EXPECT_EQ(rs->value(2).value<DateTime>(), DateTime::fromParts(2001, 9, 1, 10, 15, 30));
    EXPECT_EQ(rs->value(3).toBool(), true);
    EXPECT_EQ(rs->value(4).toDouble(), 0.123456);
    rs->moveNext();
    EXPECT_EQ(rs->value(0).toInt(), 7);
    EXPECT_EQ(rs->value(1).toDouble(), 895.556);
    EXPECT_TRUE(rs->isNull(3));
    try {
        RecordsetBuilder c({{u"amount"_s, FieldType::Double}});
        c.addRow();
        // A decimal comma is not accepted in a number.
        c.setFromXmlText(0, u"12,5");
        FAIL() << "no error";
    } catch (const DataError &e) {
        EXPECT_EQ(e.message(), u"字段“amount”的值“12,5”不是有效的浮点数"_s);
    }
}

TEST(RecordsetVariant, keepsEachValueOfItsOwnKind)
{
    RecordsetBuilder b({{u"id"_s, FieldType::Integer}, {u"cell"_s, FieldType::Variant}});
    const QVariant values[] = {QVariant(u"发生日期"_s),
                               QVariant::fromValue(DateTime::fromParts(2014, 3, 3)),
                               QVariant(1234567.89),
                               QVariant(true),
                               QVariant(),
                               QVariant(u"20"_s),
                               QVariant(20)};
    int id = 0;
    for (const QVariant &v : values) {
        b.addRow();
        b.setInt(0, ++id);
        b.setValue(1, v);
    }
    RecordsetPtr rs = b.build();
    for (qsizetype i = 0; i < rs->recordCount(); ++i) {
        const Bookmark row = rs->rowAt(i);
        if (!values[i].isValid()) {
            EXPECT_TRUE(rs->isNullAt(row, 1));
            continue;
        }
        EXPECT_TRUE(Variant::sameNodeId(rs->valueAt(row, 1), values[i])) << i;
        // Whether a cell is a text has to survive storage: ids 6 and 7 hold the text 20 and the
        // number 20, and the filters below tell them apart by exactly that.
        EXPECT_EQ(rs->valueAt(row, 1).metaType() == QMetaType::fromType<QString>(),
                  values[i].metaType() == QMetaType::fromType<QString>())
            << i;
    }
    EXPECT_EQ(rs->cellTypeAt(rs->rowAt(1), 1), FieldType::DateTime);
    // textAt gives an empty view for a cell that holds a date.
    EXPECT_EQ(rs->textAt(rs->rowAt(1), 1), QStringView());
    EXPECT_EQ(rs->textAt(rs->rowAt(0), 1), u"发生日期");

    // A quoted value finds texts, a number finds numbers.
    rs->setFilter(u"cell='20'"_s);
    EXPECT_EQ(ids(*rs), QList<int>{6});
    rs->setFilter(u"cell=20"_s);
    EXPECT_EQ(ids(*rs), QList<int>{7});
    rs->setFilter(u"cell='发生日期' and id=1"_s);
    EXPECT_EQ(ids(*rs), QList<int>{1});
    rs->setFilter(QString());
    // Null, then numbers, then texts.
    rs->setSort(u"cell"_s);
    // Numbers, booleans and dates share one scale: True lies below 20, and 2014-03-03 counts as
    // day 41701, below 1234567.89.
    EXPECT_EQ(ids(*rs), (QList<int>{5, 4, 7, 2, 3, 6, 1}));
}

TEST(RecordsetBuilder, checksTheCurrencyRangeAtItsEnds)
{
    RecordsetBuilder b({{u"je"_s, FieldType::Currency}});
    b.addRow();
    // Currency is a 64-bit integer counting ten-thousandths, so its ends are 2^63-1 and -2^63
    // divided by 10000. The upper end has .5807 and the lower .5808.
    b.setFromXmlText(0, u"922337203685477.5807");
    b.addRow();
    b.setFromXmlText(0, u"-922337203685477.5808");
    b.addRow();
    b.setInt(0, 922337203685477);
    // This row receives refused values and nothing else, and so must still be Null at the end.
    b.addRow();
    // A 16-digit whole part does not fit: refused, not wrapped round to a negative amount.
    for (const QString &text : {u"1000000000000000"_s, u"922337203685477.5808"_s, u"-922337203685477.5809"_s}) {
        try {
            b.setFromXmlText(0, text);
            ADD_FAILURE() << "took " << text.toStdString();
        } catch (const DataError &e) {
            EXPECT_EQ(e.message(), u"字段“je”的值“%1”超出货币金额的范围"_s.arg(text));
        }
    }
    // One whole unit above the largest integer accepted earlier. NaN has no place in the range
    // either and is refused, not stored.
    EXPECT_THROW(b.setInt(0, 922337203685478), DataError);
    EXPECT_THROW(b.setDouble(0, 1e15), DataError);
    EXPECT_THROW(b.setDouble(0, std::nan("")), DataError);
    const RecordsetPtr rs = b.build();
    EXPECT_EQ(rs->decimalAt(rs->rowAt(0), 0).toString(), u"922337203685477.5807"_s);
    EXPECT_EQ(rs->decimalAt(rs->rowAt(1), 0).toString(), u"-922337203685477.5808"_s);
    EXPECT_EQ(rs->decimalAt(rs->rowAt(2), 0).toString(), u"922337203685477"_s);
    EXPECT_TRUE(rs->isNullAt(rs->rowAt(3), 0));
}

TEST(RecordsetNumeric, keepsEveryDigitInValuesSortAndFilter)
{
    RecordsetBuilder b(
        {{u"id"_s, FieldType::Integer}, {u"x"_s, FieldType::Numeric, 19, 28, 10}, {u"big"_s, FieldType::BigInt}});
    const char16_t *values[] = {u"999999999999999999.9999999999", u"-999999999999999999.9999999999",
                                u"1000000000000000000", u"999999999999999999.9999999998", u"0.0000000001"};
    // The lowest value is written as a subtraction because 9223372036854775808 does not fit a
    // signed 64-bit literal before the minus applies. As doubles, 9007199254740993 and
    // 9007199254740992 would be the same number.
    const qint64 bigs[] = {9007199254740993, 9007199254740992, 9007199254740994, 1, -9223372036854775807 - 1};
    for (int i = 0; i < 5; ++i) {
        b.addRow();
        b.setInt(0, i + 1);
        b.setFromXmlText(1, QStringView(values[i]));
        b.setInt(2, bigs[i]);
    }
    const RecordsetPtr rs = b.build();
    EXPECT_EQ(rs->value(1).metaType(), QMetaType::fromType<Decimal>());
    EXPECT_EQ(Variant::toText(rs->value(1)), u"999999999999999999.9999999999"_s);
    // Hides the file's helper of the same name inside this test and walks the captured set.
    auto ids = [&] {
        QList<int> out;
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            out << rs->value(0).toInt();
        return out;
    };
    rs->setSort(u"x DESC"_s);
    EXPECT_EQ(ids(), (QList<int>{3, 1, 4, 5, 2}));
    rs->setSort(u"big"_s); // beyond 2^53 a double would tie them
    EXPECT_EQ(ids(), (QList<int>{5, 4, 2, 1, 3}));
    rs->setSort(QString());
    rs->setFilter(u"x=999999999999999999.9999999999"_s);
    EXPECT_EQ(ids(), QList<int>{1});
    // Exponent form is accepted and compared by value: 1E18 equals the stored 1000000000000000000.
    rs->setFilter(u"x='1E18'"_s);
    EXPECT_EQ(ids(), QList<int>{3});
    rs->setFilter(u"big=9007199254740993"_s);
    EXPECT_EQ(ids(), QList<int>{1});
    // A fraction on an integer column matches nothing; it is neither cut nor rounded to a
    // neighbour.
    rs->setFilter(u"big=9007199254740993.5"_s);
    EXPECT_EQ(ids(), QList<int>{});
}

TEST(RecordsetSort, takesBracketedNames)
{
    RecordsetBuilder b({{u"Field Space Text"_s, FieldType::Text}, {u"n"_s, FieldType::Integer}});
    for (int i : {2, 3, 1}) {
        b.addRow();
        b.setText(0, QString(u"v"_s + QString::number(i)));
        b.setInt(1, i);
    }
    const RecordsetPtr rs = b.build();
    rs->setSort(u"[Field Space Text] DESC"_s);
    EXPECT_EQ(rs->sort(), u"[Field Space Text] DESC"_s);
    QList<int> order;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        order << rs->value(1).toInt();
    EXPECT_EQ(order, (QList<int>{3, 2, 1}));
    // Blanks around the comma and the case of names and of DESC do not matter. Ascending text puts
    // v1 first.
    rs->setSort(u" [field space text] ,n desc"_s);
    rs->moveFirst();
    EXPECT_EQ(rs->value(1).toInt(), 1);
    // An unclosed bracket and a word after the direction are both refused.
    EXPECT_THROW(rs->setSort(u"[Field Space Text DESC"_s), DataError);
    EXPECT_THROW(rs->setSort(u"[Field Space Text] DESC n"_s), DataError);
}

TEST(RecordsetFilter, takesDatesBetweenHashes)
{
    RecordsetPtr rs = securities();
    rs->setFilter(u"d_rq=#2023-03-16#"_s);
    EXPECT_EQ(ids(*rs), (QList<int>{3, 5}));
    rs->setFilter(u"d_rq=#2023-03-16 00:00:00# and l_sclb=52"_s);
    EXPECT_EQ(ids(*rs), QList<int>{5});
    try {
        // Hashes mark a date literal, which a text column refuses even though a quoted value would
        // be compared as text.
        rs->setFilter(u"vc_isin=#2023-03-16#"_s);
        FAIL() << "no error";
    } catch (const DataError &e) {
        EXPECT_EQ(e.message(), u"过滤条件中字段“vc_isin”不是日期字段，不能与日期“#2023-03-16#”比较"_s);
    }
    try {
        rs->setFilter(u"d_rq=#16/03/2023#"_s);
        FAIL() << "no error";
    } catch (const DataError &e) {
        EXPECT_EQ(e.message(), u"过滤条件中字段“d_rq”的值“16/03/2023”不是日期"_s);
    }
}

TEST(RecordsetErrors, quoteAtMostFiftyCharactersOfTheOffendingPart)
{
    RecordsetPtr rs = securities();
    // A long filter whose last term is wrong: the message quotes from that term on.
    QString criteria;
    for (int i = 0; i < 2000; ++i)
        criteria += u"l_sclb=1 and "_s;
    // The 13 characters of the faulty term and its and leave room for 37 of the x's before the cut
    // at 50.
    criteria += u"l_sclb<1 and "_s + QString(200, u'x');
    try {
        rs->setFilter(criteria);
        FAIL() << "no error";
    } catch (const DataError &e) {
        EXPECT_EQ(e.message(), u"不支持的过滤条件：l_sclb<1 and "_s + QString(50 - 13, u'x') + u"…"_s);
    }
    try {
        rs->setFilter(u"l_sclb='"_s + QString(100000, u'9') + u"x'"_s);
        FAIL() << "no error";
    } catch (const DataError &e) {
        EXPECT_EQ(e.message(), u"过滤条件中字段“l_sclb”的值“"_s + QString(50, u'9') + u"…”不是数字"_s);
    }
    try {
        rs->setSort(u"l_id, "_s + QString(1000, u'q'));
        FAIL() << "no error";
    } catch (const DataError &e) {
        EXPECT_EQ(e.message(), u"字段“"_s + QString(50, u'q') + u"…”不存在"_s);
    }
    try {
        // The quote runs on past the faulty term: 15 characters up to the blank after the comma,
        // then 35 of the next name.
        rs->setSort(u"l_id SIDEWAYS, "_s + QString(1000, u'q'));
        FAIL() << "no error";
    } catch (const DataError &e) {
        EXPECT_EQ(e.message(), u"排序条件无效：l_id SIDEWAYS, "_s + QString(50 - 15, u'q') + u"…"_s);
    }
    RecordsetBuilder b({{u"n"_s, FieldType::Integer}});
    b.addRow();
    try {
        // A million digits are still a well-formed number, so the error speaks of the range, not
        // of a bad integer.
        b.setFromXmlText(0, QString(1 << 20, u'7'));
        FAIL() << "no error";
    } catch (const DataError &e) {
        EXPECT_EQ(e.message(), u"字段“n”的值“"_s + QString(50, u'7') + u"…”超出整数的范围"_s);
    }
}
