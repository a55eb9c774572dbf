/*
 * Checks how texts and doubles turn into integers, currency units, decimals, doubles, date-times,
 * Booleans and binary digits, and which inputs are refused as Invalid or as OutOfRange. Most
 * suites are tables: a case struct pairs an input with the expected status and value, a TEST_P
 * body runs one case, and the instantiation below it lists the limits. expectBothForms carries the
 * shared comparison, while decimals and date-times make the two calls themselves because they
 * compare texts or day numbers. The last suite leaves the parser functions and sends the same
 * texts through a builder, a rowset reader and a filter to see that they agree. No test leaves
 * state behind for another, so they can run in any order.
 */
#include "CaseName.h"
#include "DataTestSupport.h"

#include "DataError.h"
#include "Decimal.h"
#include "Recordset.h"
#include "RowsetXml.h"
#include "ValueParser.h"
#include "Variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using ValueParser::Status;

namespace {

// Gives a failed comparison readable words to print. Callers wrap one side in std::string, because
// EXPECT_EQ on two const char pointers would compare addresses and not characters.
const char *statusName(Status status)
{
    switch (status) {
    case Status::Ok: return "Ok";
    case Status::Invalid: return "Invalid";
    case Status::OutOfRange: return "OutOfRange";
    }
    // A Status added without a case above would end here. Two such statuses would then both read
    // "?" and compare equal in the tests, so extend the switch together with the enum.
    return "?";
}

// A text, what its parse answers and, when Ok, the value.
template <typename T>
struct ParseCase
{
    std::string name;
    const char *text;
    Status status;
    // Compared when status is Ok. Refused cases carry a filler such as 0 that no check looks at.
    T value;
};

// googletest finds this through argument-dependent lookup when it prints a parameter, so it has to
// stay in the namespace of ParseCase. Without it the report would show the raw bytes of the
// struct.
template <typename T>
void PrintTo(const ParseCase<T> &c, std::ostream *out)
{
    *out << c.name << " '" << c.text << "'";
}

// Both forms of every parse: the rowset reader's UTF-8 and the builder's UTF-16.
template <typename T>
void expectBothForms(const char *text, Status (*utf8)(std::string_view, T &), Status (*utf16)(QStringView, T &),
                     Status expected, const T &value)
{
    // Value-initialised, so a parse that answers Ok but never writes its result is compared as
    // zero and not as an indeterminate value.
    T fromUtf8{};
    T fromUtf16{};
    const Status a = utf8(text, fromUtf8);
    // The QString temporary lives until the end of this full expression, so the view made from it
    // stays valid during the call. fromLatin1 is enough because the case texts are plain ASCII.
    const Status b = utf16(QString::fromLatin1(text), fromUtf16);
    EXPECT_EQ(statusName(a), std::string(statusName(expected))) << "'" << text << "'";
    EXPECT_EQ(statusName(b), std::string(statusName(expected))) << "'" << text << "' as UTF-16";
    // Values are compared after both parses succeeded as expected. A wrong status has already been
    // reported above, and a second failure about the value would add nothing. What a refused parse
    // leaves in its output is not examined here.
    if (expected == Status::Ok && a == Status::Ok && b == Status::Ok) {
        EXPECT_EQ(fromUtf8, value) << "'" << text << "'";
        EXPECT_EQ(fromUtf16, value) << "'" << text << "' as UTF-16";
    }
}

} // namespace

// ---- integers -----------------------------------------------------------------------

struct IntegerCase
{
    std::string name;
    const char *text;
    // Each width has its own status because one text can fit 64 bits and not 32: "2147483648" is
    // OutOfRange for the first and Ok for the second.
    Status status32;
    Status status64;
    qint64 value;
};

class IntegerText : public ::testing::TestWithParam<IntegerCase>
{};

TEST_P(IntegerText, parsesToThirtyTwoAndSixtyFourBits)
{
    const IntegerCase &c = GetParam();
    // The same name is passed twice on purpose. The two function pointer types in expectBothForms
    // select the std::string_view overload for the first argument and the QStringView overload for
    // the second.
    expectBothForms<qint64>(c.text, ValueParser::parseInt64, ValueParser::parseInt64, c.status64, c.value);
    // The cast may cut the value down, for example kInt64Max to -1. That does no harm as long as
    // such a case has OutOfRange in status32, since the value is then not compared.
    expectBothForms<qint32>(c.text, ValueParser::parseInt32, ValueParser::parseInt32, c.status32, qint32(c.value));
}

// Taken from numeric_limits because the minimum cannot be written as a plain literal:
// 9223372036854775808 already exceeds the signed type before the minus sign is applied.
constexpr qint64 kInt64Min = std::numeric_limits<qint64>::min();
constexpr qint64 kInt64Max = std::numeric_limits<qint64>::max();

// Whole numbers are judged by value and not by spelling: "1E3" gives 1000 and "5.0" gives 5, while
// "1.5" is Invalid because a fraction remains. A well-formed number that is too big is OutOfRange
// instead, as "1e19" is against a maximum of about 9.22e18. The last argument names the tests;
// googletest wants those names unique within the suite and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Limits, IntegerText,
    ::testing::Values(IntegerCase{"int32Max", "2147483647", Status::Ok, Status::Ok, 2147483647},
                      IntegerCase{"int32Min", "-2147483648", Status::Ok, Status::Ok, -2147483648LL},
                      IntegerCase{"int32MaxPlusOne", "2147483648", Status::OutOfRange, Status::Ok, 2147483648LL},
                      IntegerCase{"int64Max", "9223372036854775807", Status::OutOfRange, Status::Ok, kInt64Max},
                      IntegerCase{"int64Min", "-9223372036854775808", Status::OutOfRange, Status::Ok, kInt64Min},
                      IntegerCase{"int64MaxPlusOne", "9223372036854775808", Status::OutOfRange, Status::OutOfRange, 0},
                      IntegerCase{"eighteenDigits", "123456789012345678", Status::OutOfRange, Status::Ok,
                                  123456789012345678LL},
                      IntegerCase{"negativeZero", "-0", Status::Ok, Status::Ok, 0},
                      IntegerCase{"plusSign", "+7", Status::Ok, Status::Ok, 7},
                      IntegerCase{"blanksAround", " 42\t", Status::Ok, Status::Ok, 42},
                      IntegerCase{"exponent", "1E3", Status::Ok, Status::Ok, 1000},
                      IntegerCase{"wholeWithPoint", "5.0", Status::Ok, Status::Ok, 5},
                      IntegerCase{"exponentBeyondRange", "1e19", Status::OutOfRange, Status::OutOfRange, 0},
                      IntegerCase{"fraction", "1.5", Status::Invalid, Status::Invalid, 0},
                      IntegerCase{"pointFive", ".5", Status::Invalid, Status::Invalid, 0},
                      IntegerCase{"empty", "", Status::Invalid, Status::Invalid, 0},
                      IntegerCase{"trailingLetters", "12a", Status::Invalid, Status::Invalid, 0},
                      IntegerCase{"hexadecimal", "0x1F", Status::Invalid, Status::Invalid, 0},
                      IntegerCase{"grouping", "1,000", Status::Invalid, Status::Invalid, 0}),
    caseName);

TEST(UnsignedText, readsEverySixtyFourBitValueFromTwoToTheSixtyThreeUp)
{
    // 2 to the 63rd, one more than a qint64 can hold, so a parser that went through the signed
    // type would fail here.
    expectBothForms<quint64>("9223372036854775808", ValueParser::parseUInt64, ValueParser::parseUInt64, Status::Ok,
                             9223372036854775808ull);
    expectBothForms<quint64>("18446744073709551615", ValueParser::parseUInt64, ValueParser::parseUInt64, Status::Ok,
                             18446744073709551615ull);
    // One past 18446744073709551615, the largest 64-bit value. It must be reported and not wrap
    // round to 0.
    expectBothForms<quint64>("18446744073709551616", ValueParser::parseUInt64, ValueParser::parseUInt64,
                             Status::OutOfRange, 0);
    // A minus sign is not a syntax error for the unsigned parser: "-1" is a proper integer outside
    // the range, hence OutOfRange and not Invalid, and "-0" is simply 0.
    expectBothForms<quint64>("-1", ValueParser::parseUInt64, ValueParser::parseUInt64, Status::OutOfRange, 0);
    expectBothForms<quint64>("-0", ValueParser::parseUInt64, ValueParser::parseUInt64, Status::Ok, 0);
}

// ---- currency -----------------------------------------------------------------------

using CurrencyCase = ParseCase<qint64>;

class CurrencyText : public ::testing::TestWithParam<CurrencyCase>
{};

// The result is a count of ten-thousandths held in a qint64, so "2635.23" is expected as 26352300
// and the comparison is exact, with no floating point involved.
TEST_P(CurrencyText, parsesToExactUnits)
{
    const CurrencyCase &c = GetParam();
    expectBothForms<qint64>(c.text, ValueParser::parseCurrency, ValueParser::parseCurrency, c.status, c.value);
}

// The range is that of qint64 divided by 10000, so the number of digits does not settle it:
// 100000000000000 becomes 10^18 units and fits, while 999999999999999, also fifteen digits, would
// need about 10^19 and is refused. Digits past the fourth decimal are rounded, halves away from
// zero: 1.00005 is 10000.5 units and gives 10001, -1.00005 gives -10001, and 1.000049999 stays at
// 10000.
INSTANTIATE_TEST_SUITE_P(
    Limits, CurrencyText,
    ::testing::Values(
        CurrencyCase{"largest", "922337203685477.5807", Status::Ok, kInt64Max},
        CurrencyCase{"smallest", "-922337203685477.5808", Status::Ok, kInt64Min},
        CurrencyCase{"aboveLargest", "922337203685477.5808", Status::OutOfRange, 0},
        CurrencyCase{"belowSmallest", "-922337203685477.5809", Status::OutOfRange, 0},
        CurrencyCase{"fifteenWholeDigits", "100000000000000", Status::Ok, 1000000000000000000LL},
        CurrencyCase{"fifteenNines", "999999999999999", Status::OutOfRange, 0},
        CurrencyCase{"sixteenWholeDigits", "1000000000000000", Status::OutOfRange, 0},
        CurrencyCase{"fourteenDigitsAndFourDecimals", "99999999999999.9999", Status::Ok, 999999999999999999LL},
        CurrencyCase{"twoDecimals", "2635.23", Status::Ok, 26352300},
        CurrencyCase{"halfUpAwayFromZero", "1.00005", Status::Ok, 10001},
        CurrencyCase{"halfDownAwayFromZero", "-1.00005", Status::Ok, -10001},
        CurrencyCase{"belowHalf", "1.000049999", Status::Ok, 10000}, CurrencyCase{"pointFive", ".5", Status::Ok, 5000},
        CurrencyCase{"negativeZero", "-0", Status::Ok, 0}, CurrencyCase{"exponent", "1E3", Status::Ok, 10000000},
        CurrencyCase{"smallExponent", "1e-4", Status::Ok, 1}, CurrencyCase{"twoPoints", "12.3.4", Status::Invalid, 0},
        CurrencyCase{"comma", "1,5", Status::Invalid, 0}, CurrencyCase{"letters", "abc", Status::Invalid, 0}),
    caseName);

struct CurrencyDoubleCase
{
    const char *name;
    double value;
    Status status;
    // Ten-thousandths, as in the text cases; read when status is Ok.
    qint64 units;
};

class CurrencyFromDouble : public ::testing::TestWithParam<CurrencyDoubleCase>
{};

// Goes from a double straight to units. There is a single form to test, so expectBothForms is not
// used.
TEST_P(CurrencyFromDouble, roundsTheShortestDecimalOfTheDouble)
{
    const CurrencyDoubleCase &c = GetParam();
    qint64 units = 0;
    EXPECT_EQ(statusName(ValueParser::currencyFromDouble(c.value, units)), std::string(statusName(c.status)))
        << c.value;
    // Refused values have no units worth comparing, so the 0 in their rows is a filler.
    if (c.status == Status::Ok) {
        EXPECT_EQ(units, c.units) << c.value;
    }
}

// The sum 0.1 + 0.2 is the double 0.30000000000000004 and must still give 3000 units. The
// sixteen-digit amount checks that no unit is lost at the edge of a double's precision. 1e15 would
// need 10^19 units, more than a qint64 holds. NaN and infinity are also expected as OutOfRange,
// although their texts are Invalid to parseDouble.
const CurrencyDoubleCase kCurrencyDoubles[] = {
    {"thirdDecimal", 895.556, Status::Ok, 8955560},
    {"negativeFourDecimals", -922337203685.4775, Status::Ok, -9223372036854775},
    {"sumOfTenths", 0.1 + 0.2, Status::Ok, 3000},
    {"sixteenDigits", 123456789012.3456, Status::Ok, 1234567890123456},
    {"beyondTheRange", 1e15, Status::OutOfRange, 0},
    {"notANumber", std::nan(""), Status::OutOfRange, 0},
    {"infinity", std::numeric_limits<double>::infinity(), Status::OutOfRange, 0},
};

INSTANTIATE_TEST_SUITE_P(Values, CurrencyFromDouble, ::testing::ValuesIn(kCurrencyDoubles), caseName);

// ---- decimal ------------------------------------------------------------------------

struct DecimalCase
{
    std::string name;
    const char *text;
    Status status;
    const char *printed; // Decimal::toString of the value
};

class DecimalText : public ::testing::TestWithParam<DecimalCase>
{};

// Compares the printed text and not the value, since equality treats 1.50 and 1.5 as the same
// number and so could not show that trailing zeros were dropped.
TEST_P(DecimalText, keepsEveryDigit)
{
    const DecimalCase &c = GetParam();
    Decimal fromUtf8;
    Decimal fromUtf16;
    EXPECT_EQ(statusName(ValueParser::parseDecimal(c.text, fromUtf8)), std::string(statusName(c.status)));
    EXPECT_EQ(statusName(ValueParser::parseDecimal(QString::fromLatin1(c.text), fromUtf16)),
              std::string(statusName(c.status)));
    if (c.status == Status::Ok) {
        EXPECT_EQ(fromUtf8.toString(), QString::fromLatin1(c.printed));
        // The UTF-8 result has just been checked against the expected text, so equality with it is
        // enough for the UTF-16 one.
        EXPECT_EQ(fromUtf16, fromUtf8);
    }
}

// The limit is 38 digits: 38 nines are kept and 39 are OutOfRange. Printing is normalised, so
// "00012.3400" comes back as 12.34, ".000000" and "-0" as 0, and "1.5e-7" as 0.00000015 without an
// exponent. Exponents far outside the range, such as 1e201 and 1e-300, are OutOfRange and are not
// turned into zero or a nearby limit. An exponent without digits, or a point alone, is Invalid.
INSTANTIATE_TEST_SUITE_P(
    Limits, DecimalText,
    ::testing::Values(
        DecimalCase{"numeric18_6", "999999999999.999999", Status::Ok, "999999999999.999999"},
        DecimalCase{"negativeNumeric18_6", "-999999999999.999999", Status::Ok, "-999999999999.999999"},
        DecimalCase{"twentyEightDigits", "-9999999999999999999999999999", Status::Ok, "-9999999999999999999999999999"},
        DecimalCase{"scale28", "0.9999999999999999999999999999", Status::Ok, "0.9999999999999999999999999999"},
        DecimalCase{"scale28WithoutLeadingZero", "-.9999999999999999999999999999", Status::Ok,
                    "-0.9999999999999999999999999999"},
        DecimalCase{"smallestOfScale28", ".0000000000000000000000000001", Status::Ok, "0.0000000000000000000000000001"},
        DecimalCase{"zerosAtScale", ".000000", Status::Ok, "0"},
        DecimalCase{"thirtyEightDigits", "99999999999999999999999999999999999999", Status::Ok,
                    "99999999999999999999999999999999999999"},
        DecimalCase{"thirtyNineDigits", "999999999999999999999999999999999999999", Status::OutOfRange, ""},
        DecimalCase{"trailingZerosDropped", "00012.3400", Status::Ok, "12.34"},
        DecimalCase{"fifteenDigits", "123456789012345", Status::Ok, "123456789012345"},
        DecimalCase{"sixteenDigits", "1234567890123456", Status::Ok, "1234567890123456"},
        DecimalCase{"negativeZero", "-0", Status::Ok, "0"}, DecimalCase{"pointFive", ".5", Status::Ok, "0.5"},
        DecimalCase{"exponent", "1E3", Status::Ok, "1000"},
        DecimalCase{"negativeExponent", "1.5e-7", Status::Ok, "0.00000015"},
        DecimalCase{"exponentOutOfRange", "1e201", Status::OutOfRange, ""},
        DecimalCase{"tinyExponentOutOfRange", "1e-300", Status::OutOfRange, ""},
        DecimalCase{"exponentWithoutDigits", "1e", Status::Invalid, ""},
        DecimalCase{"pointAlone", ".", Status::Invalid, ""}, DecimalCase{"comma", "1,5", Status::Invalid, ""},
        DecimalCase{"infinity", "inf", Status::Invalid, ""}),
    caseName);

// The operands are texts, so each case can state its digits exactly; a double literal could not
// hold 38 of them.
struct DecimalSumCase
{
    std::string name;
    const char *a;
    const char *b;
    const char *sum; // empty: more than 38 digits
};

class DecimalSum : public ::testing::TestWithParam<DecimalSumCase>
{};

// Totals are added exactly, in either order, or refused when they leave the 38 digits.
TEST_P(DecimalSum, addsEveryDigitOrRefuses)
{
    const DecimalSumCase &c = GetParam();
    Decimal a;
    Decimal b;
    // ASSERT and not EXPECT: with an operand that failed to parse, the checks on the sum would
    // report about the wrong numbers.
    ASSERT_EQ(ValueParser::parseDecimal(c.a, a), Status::Ok);
    ASSERT_EQ(ValueParser::parseDecimal(c.b, b), Status::Ok);
    // Operands of different scale, such as 1500000 and 0.0001, have to be brought to a common one
    // before adding. Trying both orders shows that the result does not depend on which side gets
    // rescaled.
    const std::optional<Decimal> ab = Decimal::sum(a, b);
    const std::optional<Decimal> ba = Decimal::sum(b, a);
    if (*c.sum == 0) {
        // The streamed part is evaluated when the expectation fails, which is just when ab holds a
        // value. For an empty optional the dereference is never reached.
        EXPECT_FALSE(ab.has_value()) << ab->toString().toStdString();
        EXPECT_FALSE(ba.has_value());
        return;
    }
    // These two assertions guard the dereferences below, which would be undefined on an empty
    // optional.
    ASSERT_TRUE(ab.has_value());
    ASSERT_TRUE(ba.has_value());
    EXPECT_EQ(ab->toString(), QString::fromLatin1(c.sum));
    EXPECT_EQ(*ba, *ab);
}

// Adding 1 to a number ending in 98 gives 38 nines, which fits; adding 1 to 38 nines needs a 39th
// digit and is refused. In the last case 1e30 has 31 digits before the point and the other operand
// ten after it, so an exact sum would take 41 digits. It is refused and not rounded, though each
// operand is fine alone. A sum is also normalised: 0.05 + 0.95 prints as 1, not 1.00.
INSTANTIATE_TEST_SUITE_P(
    Sums, DecimalSum,
    ::testing::Values(DecimalSumCase{"cents", "0.1", "0.2", "0.3"},
                      DecimalSumCase{"largestAmounts", "999999999999.9899", "999999999999.99", "1999999999999.9799"},
                      DecimalSumCase{"mixedScales", "1500000", "0.0001", "1500000.0001"},
                      DecimalSumCase{"toZero", "-12.34", "12.34", "0"},
                      DecimalSumCase{"zeroKeepsTheOther", "0", "-0.0003", "-0.0003"},
                      DecimalSumCase{"carryDropsTrailingZeros", "0.05", "0.95", "1"},
                      DecimalSumCase{"thirtyEightDigits", "99999999999999999999999999999999999998", "1",
                                     "99999999999999999999999999999999999999"},
                      DecimalSumCase{"overflow", "99999999999999999999999999999999999999", "1", ""},
                      DecimalSumCase{"twoLargestPastTheMantissa", "99999999999999999999999999999999999999",
                                     "99999999999999999999999999999999999999", ""},
                      DecimalSumCase{"twoSmallestPastTheMantissa", "-99999999999999999999999999999999999999",
                                     "-99999999999999999999999999999999999999", ""},
                      DecimalSumCase{"scalesTooFarApart", "1e30", "0.0000000001", ""}),
    caseName);

// Uses the parser to make its operands, so a fault in parseDecimal shows up here too. Rounding
// rules differ between the conversions; the groups below pin down each one.
TEST(Decimal, comparesOrdersAndConvertsExactly)
{
    // EXPECT and not ASSERT, because ASSERT leaves with a bare return, which does not compile in a
    // lambda that returns a value. After a failed parse the test goes on with whatever value
    // holds.
    auto d = [](const char *text) {
        Decimal value;
        EXPECT_EQ(ValueParser::parseDecimal(text, value), Status::Ok) << text;
        return value;
    };
    // Ascending, each pair apart by one unit of its last digit at most.
    const char *ascending[] = {"-9999999999999999999999999999",
                               "-1.0000000000000000000000000001",
                               "-1",
                               "-0.5",
                               "-0.0000000000000000000000000001",
                               "0",
                               "0.0000000000000000000000000001",
                               "0.5",
                               "0.9999999999999999999999999999",
                               "1",
                               "1.0000000001",
                               "10",
                               "1e30"};
    // Walks neighbouring pairs, so the list has to stay sorted when a number is added. The bound
    // is i + 1, since the body reads one element ahead.
    for (size_t i = 0; i + 1 < std::size(ascending); ++i) {
        EXPECT_LT(d(ascending[i]), d(ascending[i + 1])) << ascending[i] << " < " << ascending[i + 1];
        EXPECT_GT(d(ascending[i + 1]), d(ascending[i]));
    }
    EXPECT_EQ(d("1.50"), d("1.5"));
    // Equal values must hash alike, or a hash container would keep 1.50 and 1.5 as two keys.
    EXPECT_EQ(d("1.50").hash(), d("1.5").hash());
    EXPECT_EQ(d("1000"), Decimal::fromInteger(1000));
    EXPECT_EQ(Decimal::fromCurrencyUnits(26352300), d("2635.23"));

    EXPECT_EQ(d("0.1").toDouble(), 0.1);
    EXPECT_EQ(d("999999999999.999999").toDouble(), 999999999999.999999);
    EXPECT_EQ(d("0.9999999999999999999999999999").toDouble(), 1.0);
    EXPECT_EQ(d("12345678901234567890123456789").toDouble(), 12345678901234567890123456789.0);
    // The decimal follows the shortest digits that identify the double, not its full binary
    // expansion, which for 0.1 would start 0.1000000000000000055. The text has no exponent even
    // for 1e21.
    EXPECT_EQ(Decimal::fromDouble(0.1)->toString(), u"0.1"_s);
    EXPECT_EQ(Decimal::fromDouble(-1e-7)->toString(), u"-0.0000001"_s);
    EXPECT_EQ(Decimal::fromDouble(1e21)->toString(), u"1000000000000000000000"_s);
    // NaN has no decimal value, so the optional comes back empty.
    EXPECT_FALSE(Decimal::fromDouble(std::nan("")).has_value());

    EXPECT_EQ(d("2.5").roundedToInt64(), 2); // halves to even
    EXPECT_EQ(d("3.5").roundedToInt64(), 4);
    EXPECT_EQ(d("-2.5").roundedToInt64(), -2);
    // Currency rounds halves away from zero, unlike roundedToInt64 above: 1.00005 is 10000.5 units
    // and becomes 10001, where halves to even would give 10000.
    EXPECT_EQ(d("1.00005").toCurrencyUnits(), 10001);
    // 10^15 would need 10^19 units, which a qint64 cannot hold.
    EXPECT_FALSE(d("1000000000000000").toCurrencyUnits().has_value());
    // toInt64 refuses a fraction; rounding has to be asked for through roundedToInt64.
    EXPECT_FALSE(d("1.5").toInt64().has_value());
    // 10^19 is the largest power of ten that a 64-bit literal can hold, so 10^38 is built as a
    // product in DecimalMantissa.
    EXPECT_FALSE(Decimal::fromParts(DecimalMantissa(10000000000000000000ull) * 10000000000000000000ull, 0)
                     .has_value()); // 39 digits

    // QVariant's own conversions, for callers that use them.
    const QVariant v = QVariant::fromValue(d("-1234.5"));
    EXPECT_EQ(v.toDouble(), -1234.5);
    EXPECT_EQ(v.toString(), u"-1234.5"_s);
    // For -1234.5 both dropping the fraction and rounding halves to even give -1234, so this line
    // does not tell which of the two applies.
    EXPECT_EQ(v.toInt(), -1234);
    EXPECT_EQ(v.toLongLong(), -1234);
    // Equality of the variants follows Decimal's own comparison, so the extra trailing zero makes
    // no difference.
    EXPECT_EQ(v, QVariant::fromValue(d("-1234.50")));
}

// ---- double -------------------------------------------------------------------------

using DoubleCase = ParseCase<double>;

class DoubleText : public ::testing::TestWithParam<DoubleCase>
{};

// The expected values are double literals and are compared exactly, so an error in the last bit
// fails the case.
TEST_P(DoubleText, parsesToTheNearestDouble)
{
    const DoubleCase &c = GetParam();
    expectBothForms<double>(c.text, ValueParser::parseDouble, ValueParser::parseDouble, c.status, c.value);
}

// Too large and too small are both OutOfRange: 1e-400 is refused and not flushed to zero. The
// seventeen digits of 5.3250000000000002 name the same double as 5.325. Words for NaN and infinity
// and hexadecimal floats are Invalid, though common library parsers take them. Because -0.0 equals
// 0.0 under ==, the negative zero case passes with either sign.
INSTANTIATE_TEST_SUITE_P(
    Limits, DoubleText,
    ::testing::Values(DoubleCase{"largest", "1.7976931348623157E+308", Status::Ok, 1.7976931348623157e308},
                      DoubleCase{"beyondLargest", "1e309", Status::OutOfRange, 0},
                      DoubleCase{"belowSmallest", "1e-400", Status::OutOfRange, 0},
                      DoubleCase{"singleLargest", "3.4028231E+38", Status::Ok, 3.4028231e38},
                      DoubleCase{"exponent", "-123.456E+10", Status::Ok, -123.456e10},
                      DoubleCase{"plainExponent", "1E3", Status::Ok, 1000},
                      DoubleCase{"pointFive", ".5", Status::Ok, 0.5},
                      DoubleCase{"negativeZero", "-0", Status::Ok, -0.0},
                      DoubleCase{"fifteenDigits", "123456789012345", Status::Ok, 123456789012345.0},
                      DoubleCase{"seventeenDigits", "5.3250000000000002", Status::Ok, 5.325},
                      DoubleCase{"plusSign", "+1.5", Status::Ok, 1.5},
                      DoubleCase{"notANumber", "nan", Status::Invalid, 0},
                      DoubleCase{"infinity", "INF", Status::Invalid, 0},
                      DoubleCase{"hexFloat", "0x1p3", Status::Invalid, 0}, DoubleCase{"empty", "", Status::Invalid, 0}),
    caseName);

// ---- date-time ----------------------------------------------------------------------

using DateTimeCase = ParseCase<DateTime>;

class DateTimeText : public ::testing::TestWithParam<DateTimeCase>
{};

// Compares days(), the number behind the date-time, without a tolerance, so the parser has to
// reach the same number as DateTime::fromParts. The failure message prints the date in ISO form
// because the bare number would be hard to read.
TEST_P(DateTimeText, parsesWallClockTimes)
{
    const DateTimeCase &c = GetParam();
    DateTime a;
    DateTime b;
    EXPECT_EQ(statusName(ValueParser::parseDateTime(c.text, a)), std::string(statusName(c.status)));
    EXPECT_EQ(statusName(ValueParser::parseDateTime(QString::fromLatin1(c.text), b)),
              std::string(statusName(c.status)));
    if (c.status == Status::Ok) {
        EXPECT_EQ(a.days(), c.value.days()) << a.toQDateTime().toString(Qt::ISODateWithMs).toStdString();
        EXPECT_EQ(b.days(), c.value.days());
    }
}

// A zone is checked for its form and then ignored: 01:02:03+09:30 stays 01:02:03, and "+9" makes
// the text Invalid. Fractions are cut to milliseconds, not rounded, so .9876 gives 987. A time
// alone falls on 30 December 1899. Hour 24 is taken as midnight of the next day, carrying 31
// December 2001 into 2002, while hour 25 is Invalid, and 30 February is refused instead of rolling
// into March.
INSTANTIATE_TEST_SUITE_P(
    Forms, DateTimeText,
    ::testing::Values(
        DateTimeCase{"dateAndTime", "2001-09-01T10:15:30", Status::Ok, DateTime::fromParts(2001, 9, 1, 10, 15, 30)},
        DateTimeCase{"midnight", "2001-09-01T00:00:00", Status::Ok, DateTime::fromParts(2001, 9, 1)},
        DateTimeCase{"dateAlone", "2003-04-04", Status::Ok, DateTime::fromParts(2003, 4, 4)},
        DateTimeCase{"blankForT", "2001-09-01 10:15:30", Status::Ok, DateTime::fromParts(2001, 9, 1, 10, 15, 30)},
        DateTimeCase{"noSeconds", "2001-09-01T10:15", Status::Ok, DateTime::fromParts(2001, 9, 1, 10, 15)},
        DateTimeCase{"nanoseconds", "2026-01-02T03:04:05.123000000", Status::Ok,
                     DateTime::fromParts(2026, 1, 2, 3, 4, 5, 123)},
        DateTimeCase{"fourFractionDigits", "2026-01-02T03:04:05.9876", Status::Ok,
                     DateTime::fromParts(2026, 1, 2, 3, 4, 5, 987)},
        DateTimeCase{"utc", "2026-06-12T01:02:03Z", Status::Ok, DateTime::fromParts(2026, 6, 12, 1, 2, 3)},
        DateTimeCase{"zoneAhead", "2026-06-12T01:02:03+09:30", Status::Ok, DateTime::fromParts(2026, 6, 12, 1, 2, 3)},
        DateTimeCase{"zoneBehind", "2026-06-12T01:02:03-04:00", Status::Ok, DateTime::fromParts(2026, 6, 12, 1, 2, 3)},
        DateTimeCase{"dateWithZone", "2026-06-12Z", Status::Ok, DateTime::fromParts(2026, 6, 12)},
        DateTimeCase{"timeAlone", "14:30:15", Status::Ok, DateTime::fromParts(1899, 12, 30, 14, 30, 15)},
        DateTimeCase{"endOfDay", "2001-12-31T24:00:00", Status::Ok, DateTime::fromParts(2002, 1, 1)},
        DateTimeCase{"beforeTheEpoch", "1850-05-06T06:30:15.250", Status::Ok,
                     DateTime::fromParts(1850, 5, 6, 6, 30, 15, 250)},
        DateTimeCase{"noSuchDay", "2001-02-30T00:00:00", Status::Invalid, DateTime()},
        DateTimeCase{"noSuchHour", "2001-09-01T25:00:00", Status::Invalid, DateTime()},
        DateTimeCase{"tWithoutTime", "2001-09-01T", Status::Invalid, DateTime()},
        DateTimeCase{"localOrder", "01/09/2001", Status::Invalid, DateTime()},
        DateTimeCase{"shortZone", "2001-09-01T10:15:30+9", Status::Invalid, DateTime()},
        DateTimeCase{"empty", "", Status::Invalid, DateTime()}),
    caseName);

// ---- Boolean and binary -------------------------------------------------------------

struct BooleanCase
{
    const char *name;
    const char *text;
    Status status;
    bool value;
};

class BooleanText : public ::testing::TestWithParam<BooleanCase>
{};

TEST_P(BooleanText, takesTrueFalseOneZeroAndMinusOne)
{
    const BooleanCase &c = GetParam();
    expectBothForms<bool>(c.text, ValueParser::parseBoolean, ValueParser::parseBoolean, c.status, c.value);
}

// Letter case and surrounding blanks do not matter, but not every non-zero number counts as true:
// 1 and -1 do, while 2 is Invalid.
const BooleanCase kBooleans[] = {
    {"lowerTrue", "true", Status::Ok, true},    {"upperTrue", "TRUE", Status::Ok, true},
    {"mixedFalse", "False", Status::Ok, false}, {"spacedOne", " 1 ", Status::Ok, true},
    {"minusOne", "-1", Status::Ok, true},       {"zero", "0", Status::Ok, false},
    {"yes", "yes", Status::Invalid, false},     {"two", "2", Status::Invalid, false},
    {"empty", "", Status::Invalid, false},
};

INSTANTIATE_TEST_SUITE_P(Forms, BooleanText, ::testing::ValuesIn(kBooleans), caseName);

TEST(BinaryText, skipsWhiteSpaceInsideHexAndDecodesBase64)
{
    // One string serves all the calls below, so each successful parse has to replace the earlier
    // content and not append to it. After a refusal it is not read.
    std::string digits;
    // Hex digits come back as text in the case they were written in.
    EXPECT_EQ(ValueParser::parseBinHex("00ffA1", digits), Status::Ok);
    EXPECT_EQ(digits, "00ffA1");
    EXPECT_EQ(ValueParser::parseBinHex("0a\r\n\t\t\t 0b 0c", digits), Status::Ok);
    EXPECT_EQ(digits, "0a0b0c");
    // Empty text is a valid binary value of no bytes, whereas the number, date and Boolean parsers
    // call it Invalid.
    EXPECT_EQ(ValueParser::parseBinHex("", digits), Status::Ok);
    EXPECT_EQ(digits, "");
    // Three digits leave half a byte over, so the text is refused.
    EXPECT_EQ(ValueParser::parseBinHex("abc", digits), Status::Invalid);
    EXPECT_EQ(ValueParser::parseBinHex("0g", digits), Status::Invalid);
    // Base64 input is answered in hex digits as well, in lower case, so both formats give callers
    // the same representation. A line break inside the text is skipped, as the next call shows.
    EXPECT_EQ(ValueParser::parseBase64("AAECAwQF+v8=", digits), Status::Ok);
    EXPECT_EQ(digits, "000102030405faff");
    EXPECT_EQ(ValueParser::parseBase64("YW\nJj", digits), Status::Ok);
    EXPECT_EQ(digits, "616263");
    EXPECT_EQ(ValueParser::parseBase64("!!", digits), Status::Invalid);
}

// ---- the same rules in the builder, the rowset reader and the filter ------------------

struct SharedRuleCase
{
    std::string name;
    // Must describe the same column as datatype: the builder is given this one and the rowset
    // schema the other. If they differ, the case compares two different rules.
    FieldType type;
    const char *datatype; // as the rowset schema declares the column
    const char *text;
    const char *stored; // what the record set then holds (Variant::toText); null: refused
};

class TextConversionEverywhere : public ::testing::TestWithParam<SharedRuleCase>
{};

// Each value reads the same through RecordsetBuilder::setFromXmlText and RowsetXml::read,
// and a filter with the same text finds it.
TEST_P(TextConversionEverywhere, agreesOnValueAndRefusal)
{
    const SharedRuleCase &c = GetParam();
    const QString text = QString::fromLatin1(c.text);
    RecordsetPtr built;
    // Builder and reader each have their own try block, so a refusal by one still lets the other
    // run and both verdicts can be compared.
    try {
        RecordsetBuilder b({{u"v"_s, c.type}});
        b.addRow();
        b.setFromXmlText(0, text);
        built = b.build();
    } catch (const DataError &) {
    }
    RecordsetPtr read;
    try {
        // The text goes into the XML without escaping, so a case must not contain an apostrophe,
        // an ampersand or a less-than sign. The row attribute v has to match the AttributeType
        // name declared in the schema.
        read = RowsetXml::read(QByteArray("<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'"
                                          " xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'"
                                          " xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>"
                                          "<s:Schema id='RowsetSchema'><s:ElementType name='row'>"
                                          "<s:AttributeType name='v'><s:datatype ")
                               + c.datatype + "/></s:AttributeType></s:ElementType></s:Schema><rs:data><z:row v='"
                               + c.text + "'/></rs:data></xml>");
    } catch (const DataError &) {
    }
    // Both sides must refuse. A value taken by one of them alone is just the disagreement this
    // suite looks for.
    if (!c.stored) {
        EXPECT_EQ(built, nullptr) << "the builder took it";
        EXPECT_EQ(read, nullptr) << "the reader took it";
        return;
    }
    ASSERT_NE(built, nullptr);
    ASSERT_NE(read, nullptr);
    // Compared with the stored form, which may differ from the input: "1E3" is held as 1000 and
    // "-1" in a Boolean column as True.
    EXPECT_EQ(Variant::toText(built->value(0)), QString::fromLatin1(c.stored));
    EXPECT_EQ(Variant::toText(read->value(0)), QString::fromLatin1(c.stored));
    for (const RecordsetPtr &rs : {built, read}) {
        // The filter gets the original text, not the stored form, so v='1E3' has to find the row
        // that holds 1000. With a single row in the set, a count of 1 means that it passed the
        // filter.
        rs->setFilter(u"v='"_s + text + u"'"_s);
        EXPECT_EQ(rs->recordCount(), 1) << "filter v='" << c.text << "'";
    }
}

// Three kinds of column share dt:type='number' and are told apart by rs:dbtype; numeric and
// decimal both correspond to FieldType::Numeric. A null in the last place marks a refusal:
// 2147483648 is one past the Integer range, and 1000000000000000 as currency would need 10^19
// units. A date at midnight is stored without a time part.
INSTANTIATE_TEST_SUITE_P(
    Limits, TextConversionEverywhere,
    ::testing::Values(SharedRuleCase{"currencyLargest", FieldType::Currency, "dt:type='number' rs:dbtype='currency'",
                                     "922337203685477.5807", "922337203685477.5807"},
                      SharedRuleCase{"currencySmallest", FieldType::Currency, "dt:type='number' rs:dbtype='currency'",
                                     "-922337203685477.5808", "-922337203685477.5808"},
                      SharedRuleCase{"currencySixteenDigits", FieldType::Currency,
                                     "dt:type='number' rs:dbtype='currency'", "1000000000000000", nullptr},
                      SharedRuleCase{"numericEveryDigit", FieldType::Numeric, "dt:type='number' rs:dbtype='numeric'",
                                     "999999999999.999999", "999999999999.999999"},
                      SharedRuleCase{"numericScale28", FieldType::Numeric, "dt:type='number' rs:dbtype='decimal'",
                                     "-.0000000000000000000000000001", "-0.0000000000000000000000000001"},
                      SharedRuleCase{"integerExponent", FieldType::Integer, "dt:type='int'", "1E3", "1000"},
                      SharedRuleCase{"integerFraction", FieldType::Integer, "dt:type='int'", "1.5", nullptr},
                      SharedRuleCase{"integerBeyond", FieldType::Integer, "dt:type='int'", "2147483648", nullptr},
                      SharedRuleCase{"bigintLargest", FieldType::BigInt, "dt:type='i8'", "9223372036854775807",
                                     "9223372036854775807"},
                      SharedRuleCase{"doubleNegativeZero", FieldType::Double, "dt:type='float'", "-0", "0"},
                      SharedRuleCase{"doublePointFive", FieldType::Double, "dt:type='float'", ".5", "0.5"},
                      SharedRuleCase{"booleanMinusOne", FieldType::Boolean, "dt:type='boolean'", "-1", "True"},
                      SharedRuleCase{"booleanZero", FieldType::Boolean, "dt:type='boolean'", "0", "False"},
                      SharedRuleCase{"booleanWord", FieldType::Boolean, "dt:type='boolean'", "false", "False"},
                      SharedRuleCase{"booleanTwo", FieldType::Boolean, "dt:type='boolean'", "2", nullptr},
                      SharedRuleCase{"dateAlone", FieldType::DateTime, "dt:type='dateTime'", "2003-04-04",
                                     "2003-04-04"},
                      SharedRuleCase{"dateWithMilliseconds", FieldType::DateTime, "dt:type='dateTime'",
                                     "2026-01-02T03:04:05.123", "2026-01-02 03:04:05.123"}),
    caseName);
