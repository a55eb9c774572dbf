/*
 * Checks how QVariant values convert to int, double, text, bool and Decimal, and when two node ids
 * count as the same. Integer conversion is covered from both sides: one table lists accepted
 * values with their results, another lists values that make toInt throw DataError and toIntDef
 * return its default. Further tests compare the exact Chinese wording of the errors. The rest
 * covers text output, comparison across types, and decimals too long for a double.
 */
#include "CaseName.h"

#include "DataError.h"
#include "DateTime.h"
#include "ValueParser.h"
#include "Variant.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

struct ToIntCase
{
    const char *name;
    QVariant value;
    int expected;
};

class VariantToInt : public ::testing::TestWithParam<ToIntCase>
{};

TEST_P(VariantToInt, followsTheFrameworkRules)
{
    const ToIntCase &c = GetParam();
    // The message uses QVariant's own toString, not Variant::toText, so it does not depend on the
    // code being tested.
    EXPECT_EQ(Variant::toInt(c.value), c.expected) << c.value.toString().toStdString();
}

// Halves go to the even neighbour, for text as well as for doubles: 2.5 and "2.5" give 2, while
// 3.5 gives 4 and "1.5" gives 2. True is -1, not 1. A date-time converts through its day number,
// so 45000.75 rounds to 45001.
INSTANTIATE_TEST_SUITE_P(Values, VariantToInt,
                         ::testing::ValuesIn(std::vector<ToIntCase>{
                             {"integer", QVariant(42), 42},
                             {"longLong", QVariant(qlonglong(-7)), -7},
                             {"halfDownToEven", QVariant(2.5), 2},
                             {"halfUpToEven", QVariant(3.5), 4},
                             {"negativeHalfToEven", QVariant(-2.5), -2},
                             {"text", QVariant(u"12"_s), 12},
                             {"textAfterSpaces", QVariant(u"  12"_s), 12},
                             {"negativeText", QVariant(u"-12"_s), -12},
                             {"decimalText", QVariant(u"1.5"_s), 2},
                             {"halfTextToEven", QVariant(u"2.5"_s), 2},
                             {"true", QVariant(true), -1},
                             {"false", QVariant(false), 0},
                             {"dateTime", QVariant::fromValue(DateTime(45000.75)), 45001},
                         }),
                         caseName);
struct NoNumberCase
{
    const char *name;
    QVariant value;
};

class VariantNoNumber : public ::testing::TestWithParam<NoNumberCase>
{};

// Runs both functions on the same value, so that they cannot drift apart on what counts as a
// number. The default -99 is a result that none of the listed values could suggest.
TEST_P(VariantNoNumber, isRejectedByToIntAndDefaultedByToIntDef)
{
    const NoNumberCase &c = GetParam();
    EXPECT_THROW(Variant::toInt(c.value), DataError) << c.value.toString().toStdString();
    EXPECT_EQ(Variant::toIntDef(c.value, -99), -99);
}

// A number at the start is not enough: "12abc" is refused and not read as 12. Null and empty text
// do not turn into 0. Values past 2147483647, such as 3000000000, are refused and not wrapped.
INSTANTIATE_TEST_SUITE_P(Values, VariantNoNumber,
                         ::testing::ValuesIn(std::vector<NoNumberCase>{
                             {"null", QVariant()},
                             {"emptyText", QVariant(u""_s)},
                             {"word", QVariant(u"abc"_s)},
                             {"digitsAndLetters", QVariant(u"12abc"_s)},
                             {"dollarHex", QVariant(u"$1F"_s)},
                             {"cHex", QVariant(u"0x1f"_s)},
                             {"beyondInt", QVariant(u"3000000000"_s)},
                             {"doubleBeyondInt", QVariant(1e12)},
                             {"list", QVariant(QVariantList{1})},
                         }),
                         caseName);

TEST(VariantToInt, rejectsWhatIsNoNumberSayingWhy)
{
    try {
        Variant::toInt(QVariant(u"abc"_s));
        // Reached when toInt returns without throwing. FAIL records the failure and leaves the
        // test; it does not pass through the catch block.
        FAIL() << "no error";
    } catch (const DataError &e) {
        EXPECT_EQ(e.message(), u"无法将文本类型的值“abc”转换为整数"_s);
    }
}

struct RefusalCase
{
    const char *name;
    QVariant value;
    QString message; // of toInt
};

class VariantRefusal : public ::testing::TestWithParam<RefusalCase>
{};

// The message reaches the screen: the kind of value is named in Chinese.
TEST_P(VariantRefusal, namesTheKindOfValueInChinese)
{
    const RefusalCase &c = GetParam();
    try {
        Variant::toInt(c.value);
        FAIL() << "no error";
    } catch (const DataError &e) {
        EXPECT_EQ(e.message(), c.message);
    }
}

// The quoted value is written out in full, 1e12 as 1000000000000. Null has no value to quote, so
// its message is shorter. The shift is done on a qlonglong because shifting a 32-bit int by 40
// places is undefined; it gives 1099511627776.
INSTANTIATE_TEST_SUITE_P(Kinds, VariantRefusal,
                         ::testing::ValuesIn(std::vector<RefusalCase>{
                             {"null", QVariant(), u"无法将空值转换为整数"_s},
                             {"text", QVariant(u"一千"_s), u"无法将文本类型的值“一千”转换为整数"_s},
                             {"floatBeyondInt", QVariant(1e12), u"无法将浮点数类型的值“1000000000000”转换为整数"_s},
                             {"integerBeyondInt", QVariant(qlonglong(1) << 40), u"无法将整数类型的值“1099511627776”转换为整数"_s},
                             {"list", QVariant(QVariantList{1}), u"无法将数组类型的值“1”转换为整数"_s},
                         }),
                         caseName);

TEST(VariantToDouble, takesDecimalTextOnlySayingWhatItRefuses)
{
    EXPECT_EQ(Variant::toDouble(QVariant(u" 16.5 "_s)), 16.5);
    EXPECT_EQ(Variant::toDouble(QVariant(u"1e3"_s)), 1000.0);
    // Texts with a dollar sign or an 0x prefix must be refused whole and not read in part or as
    // hexadecimal.
    for (const QString &text : {u"$10"_s, u"0x10"_s, u"$100"_s, u"-$1F"_s}) {
        try {
            Variant::toDouble(QVariant(text));
            // ADD_FAILURE and not FAIL, so the loop goes on and reports each text that was wrongly
            // accepted.
            ADD_FAILURE() << text.toStdString() << " was read as a number";
        } catch (const DataError &e) {
            EXPECT_EQ(e.message(), u"无法将文本类型的值“%1”转换为浮点数"_s.arg(text));
        }
    }
}

TEST(VariantToText, writesEachTypeInItsUsualForm)
{
    EXPECT_EQ(Variant::toText(QVariant()), QString());
    EXPECT_EQ(Variant::toText(QVariant(0.1)), u"0.1"_s);
    // Whole doubles are written without a decimal point or exponent.
    EXPECT_EQ(Variant::toText(QVariant(1500000.0)), u"1500000"_s);
    EXPECT_EQ(Variant::toText(QVariant(-2635.23)), u"-2635.23"_s);
    EXPECT_EQ(Variant::toText(QVariant(true)), u"True"_s);
    // The time is left out at midnight; otherwise seconds are written even when they are zero, as
    // the next line shows.
    EXPECT_EQ(Variant::toText(QVariant::fromValue(DateTime::fromParts(2024, 2, 29))), u"2024-02-29"_s);
    EXPECT_EQ(Variant::toText(QVariant::fromValue(DateTime::fromParts(2024, 2, 29, 10, 30))), u"2024-02-29 10:30:00"_s);
    EXPECT_EQ(Variant::toText(QVariant(u"承销"_s)), u"承销"_s);
}

TEST(VariantShortestText, readsBackExactly)
{
    // Exact equality is the point: the text must have enough digits to name the same double again.
    // The last number lies above 2 to the 53rd, where doubles are 2 apart, so the literal itself
    // is already rounded.
    for (double v : {0.1, 1.0 / 3, 2635.23, 895.556, 1e-7, 1e21, -123.456e10, 12345678901234567.0}) {
        const QString text = Variant::shortestText(v);
        EXPECT_EQ(text.toDouble(), v) << text.toStdString();
    }
    EXPECT_EQ(Variant::shortestText(0), u"0"_s);
    EXPECT_EQ(Variant::shortestText(-0.5), u"-0.5"_s);
}

TEST(VariantNodeId, comparesScalarsAndArrays)
{
    using Variant::sameNodeId;
    EXPECT_TRUE(sameNodeId(QVariant(), QVariant()));
    // Null matches null but not 0, so a missing id is never taken for node 0.
    EXPECT_FALSE(sameNodeId(QVariant(), QVariant(0)));
    EXPECT_FALSE(sameNodeId(QVariant(0), QVariant()));
    EXPECT_TRUE(sameNodeId(QVariant(5), QVariant(5.0)));
    EXPECT_TRUE(sameNodeId(QVariant(5), QVariant(qlonglong(5))));
    // Text matches a number when the whole of it reads as that number; "5a" does not. Two texts
    // are compared with regard to letter case.
    EXPECT_TRUE(sameNodeId(QVariant(5), QVariant(u"5"_s)));
    EXPECT_FALSE(sameNodeId(QVariant(5), QVariant(u"5a"_s)));
    EXPECT_TRUE(sameNodeId(QVariant(u"ab"_s), QVariant(u"ab"_s)));
    EXPECT_FALSE(sameNodeId(QVariant(u"ab"_s), QVariant(u"AB"_s)));
    const QVariant a = Variant::array({1, u"x"_s});
    // Elements follow the scalar rules, so 1 and 1.0 match inside an array. Length counts too: a
    // shorter array with the same start is a different id.
    EXPECT_TRUE(sameNodeId(a, Variant::array({1.0, u"x"_s})));
    EXPECT_FALSE(sameNodeId(a, Variant::array({1, u"y"_s})));
    EXPECT_FALSE(sameNodeId(a, Variant::array({1})));
    EXPECT_FALSE(sameNodeId(a, QVariant(1)));
}

TEST(VariantDecimal, convertsWithEveryDigitAndComparesExactly)
{
    Decimal big;
    ASSERT_EQ(ValueParser::parseDecimal("-9999999999999999999999999999.5", big), ValueParser::Status::Ok);
    const QVariant v = QVariant::fromValue(big);
    EXPECT_TRUE(Variant::isNumber(v));
    EXPECT_EQ(Variant::toText(v), u"-9999999999999999999999999999.5"_s);
    // The value lies half a unit from -10^28, where neighbouring doubles are more than a trillion
    // apart, so -1e28 is the nearest double.
    EXPECT_EQ(Variant::toDouble(v), -1e28);
    EXPECT_THROW(Variant::toInt(v), DataError);
    EXPECT_EQ(Variant::toInt(QVariant::fromValue(Decimal::fromCurrencyUnits(25000))), 2); // 2.5, halves to even
    EXPECT_TRUE(Variant::toBool(QVariant::fromValue(Decimal::fromInteger(-1))));
    EXPECT_EQ(Variant::toDecimal(QVariant(u" 12.50 "_s)), Decimal::fromCurrencyUnits(125000));
    EXPECT_EQ(Variant::toDecimal(QVariant(0.1)).toString(), u"0.1"_s);
    // The largest unsigned 64-bit value; a detour through a signed type would turn it into -1.
    EXPECT_EQ(Variant::toDecimal(QVariant(qulonglong(18446744073709551615ull))).toString(), u"18446744073709551615"_s);
    EXPECT_THROW(Variant::toDecimal(QVariant(u"12a"_s)), DataError);

    using Variant::sameNodeId;
    EXPECT_TRUE(sameNodeId(QVariant::fromValue(Decimal::fromInteger(5)), QVariant(5)));
    EXPECT_TRUE(sameNodeId(QVariant::fromValue(Decimal::fromCurrencyUnits(25000)), QVariant(2.5)));
    // 9007199254740993 is 2 to the 53rd plus 1, which a double cannot hold. Compared as doubles
    // the two ids would look equal, so the comparison has to stay in integers or decimals.
    EXPECT_FALSE(sameNodeId(QVariant(qlonglong(9007199254740993)), QVariant(qlonglong(9007199254740992))));
    EXPECT_FALSE(sameNodeId(QVariant::fromValue(big), QVariant::fromValue(Decimal::fromInteger(0))));
}
