/*
 * Runs tables of formats and numbers through DisplayFormat and compares the texts. A row of the
 * first table is formatted twice, as a double and as the Decimal made from it, and both must give
 * the same text. The second table starts from texts that ValueParser turns into exact decimals,
 * and sets the text rounded to the format beside the one that keeps the value's own decimals.
 */
#include "CaseName.h"

#include "Decimal.h"
#include "DisplayFormat.h"
#include "ValueParser.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

struct FloatCase
{
    const char *name;
    QString format;
    double value;
    QString expected;
};

class DisplayFormatFloat : public ::testing::TestWithParam<FloatCase>
{};

TEST_P(DisplayFormatFloat, formatsFloatsAsTheFrameworkDoes)
{
    const FloatCase &c = GetParam();
    EXPECT_EQ(DisplayFormat::formatFloat(c.format, c.value), c.expected) << c.format.toStdString() << " " << c.value;
}

// The exact value of the same number shows the same text.
TEST_P(DisplayFormatFloat, formatsTheExactValueAlike)
{
    const FloatCase &c = GetParam();
    const std::optional<Decimal> exact = Decimal::fromDouble(c.value);
    // An ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(exact.has_value());
    EXPECT_EQ(DisplayFormat::formatDecimal(c.format, *exact), c.expected) << c.format.toStdString() << " " << c.value;
}

// Sections are parted by semicolons: positive, negative, zero. Without a third section zero uses
// the first one, and so does a negative value that rounds to zero: -0.001 shows 0.00 without a
// sign. Halves round away from zero. 2.675 is stored slightly below that number, so rounding the
// binary value would give 2.67; 2.68 comes from its decimal digits.
INSTANTIATE_TEST_SUITE_P(Formats, DisplayFormatFloat,
                         ::testing::ValuesIn(std::vector<FloatCase>{
                             {"amountWithThousands", u"#####,0.00"_s, 1500000, u"1,500,000.00"_s},
                             {"amountZero", u"#####,0.00"_s, 0, u"0.00"_s},
                             {"amountHalf", u"#####,0.00"_s, 0.5, u"0.50"_s},
                             {"amountRoundsUpToThousand", u"#####,0.00"_s, 999.995, u"1,000.00"_s},
                             {"amountNegative", u"#####,0.00"_s, -1500.25, u"-1,500.25"_s},
                             {"amountRoundsOnTheDecimalDigits", u"#####,0.00"_s, 2.675, u"2.68"_s},
                             {"amountOfTwelveDigits", u"#####,0.00"_s, 123456789012.34, u"123,456,789,012.34"_s},
                             {"twoSectionsPositive", u",0.00;-,0.00"_s, 1234.5, u"1,234.50"_s},
                             {"twoSectionsNegative", u",0.00;-,0.00"_s, -1234.5, u"-1,234.50"_s},
                             {"twoSectionsZero", u",0.00;-,0.00"_s, 0, u"0.00"_s},
                             {"twoSectionsRoundedToZeroHasNoSign", u",0.00;-,0.00"_s, -0.001, u"0.00"_s},
                             {"fixedRoundsHalfUp", u"0.00"_s, 0.125, u"0.13"_s},
                             {"fixedRoundsNegativeHalfAway", u"0.00"_s, -0.125, u"-0.13"_s},
                             {"optionalDecimalsShown", u"0.##"_s, 1.5, u"1.5"_s},
                             {"optionalDecimalsLeftOut", u"0.##"_s, 2, u"2"_s},
                             {"optionalIntegerDigit", u"#.##"_s, 0.5, u".5"_s},
                             {"thousandsWithoutDecimals", u"#,##0"_s, 999.5, u"1,000"_s},
                             {"negativeInParentheses", u"0.00;(0.00)"_s, -3, u"(3.00)"_s},
                             {"zeroSectionText", u"0.00;-0.00;'零'"_s, 0, u"零"_s},
                             {"quotedPrefix", u"'¥'#,##0.00"_s, 12.3, u"¥12.30"_s},
                             {"literalSuffix", u"0.00元"_s, 8, u"8.00元"_s},
                         }),
                         caseName);

TEST(DisplayFormat, writesPlainNumbersAndDates)
{
    EXPECT_EQ(DisplayFormat::generalText(1500000), u"1500000"_s);
    // The sum is 0.30000000000000004 as a double; the general text leaves that tail out.
    EXPECT_EQ(DisplayFormat::generalText(0.1 + 0.2), u"0.3"_s);
    EXPECT_EQ(DisplayFormat::dateTimeText(45382), u"2024-03-31"_s);
    // Half a day is noon. The whole number above is written without a time.
    EXPECT_EQ(DisplayFormat::dateTimeText(45382.5), u"2024-03-31 12:00:00"_s);
}

// The value is a text because a double holds about 15 to 17 significant digits:
// 999999999999989900.01 has 20 and would lose its cents before reaching the formatter.
struct ExactCase
{
    const char *name;
    QString format;
    const char *value;
    QString shown;    // formatDecimal: the format's decimals
    QString complete; // formatEveryDecimal: every decimal the value has
};

class DisplayFormatExact : public ::testing::TestWithParam<ExactCase>
{};

// Totals of many amounts have more digits than a double holds: every one is shown, and
// the sums keep their decimals too.
TEST_P(DisplayFormatExact, showsEveryDigitOfTheValue)
{
    const ExactCase &c = GetParam();
    Decimal value;
    // Stops the case here, since a failed parse would leave nothing meaningful to format.
    ASSERT_EQ(ValueParser::parseDecimal(c.value, value), ValueParser::Status::Ok);
    EXPECT_EQ(DisplayFormat::formatDecimal(c.format, value), c.shown);
    EXPECT_EQ(DisplayFormat::formatEveryDecimal(c.format, value), c.complete);
}

// The two expected texts differ where the value has more decimals than the format. The section
// follows the number as shown: -0.0003 rounds to zero and loses its parentheses, and 0.001 turns
// into the zero text, while with their decimals kept they read (0.0003) and 0.001. In
// 99999999999999999.995 the rounding carries through the whole number and adds a digit. An empty
// format leaves the plain digits.
INSTANTIATE_TEST_SUITE_P(
    Values, DisplayFormatExact,
    ::testing::ValuesIn(std::vector<ExactCase>{
        {"sixteenDigits", u"#####,0.00"_s, "999999999999.99", u"999,999,999,999.99"_s, u"999,999,999,999.99"_s},
        {"fourDecimals", u"#####,0.00"_s, "999999999999.9899", u"999,999,999,999.99"_s, u"999,999,999,999.9899"_s},
        {"fourDecimalsShown", u"#,0.00##"_s, "999999999999.9899", u"999,999,999,999.9899"_s,
         u"999,999,999,999.9899"_s},
        {"twoDecimalsAtLeast", u"#####,0.00"_s, "1500000", u"1,500,000.00"_s, u"1,500,000.00"_s},
        {"oneDecimalPadded", u"#####,0.00"_s, "12.3", u"12.30"_s, u"12.30"_s},
        {"totalOfAMillionAmounts", u"#####,0.00"_s, "999999999999989900.01", u"999,999,999,999,989,900.01"_s,
         u"999,999,999,999,989,900.01"_s},
        {"roundsUpAcrossTheDigits", u"#####,0.00"_s, "99999999999999999.995", u"100,000,000,000,000,000.00"_s,
         u"99,999,999,999,999,999.995"_s},
        {"negativeTotal", u"#####,0.00"_s, "-12345678901234567.5", u"-12,345,678,901,234,567.50"_s,
         u"-12,345,678,901,234,567.50"_s},
        {"negativeSection", u"0.00;(0.00)"_s, "-0.0003", u"0.00"_s, u"(0.0003)"_s},
        {"negativeSectionLarge", u"0.00;(0.00)"_s, "-12345678901234567.5", u"(12345678901234567.50)"_s,
         u"(12345678901234567.50)"_s},
        {"zeroSection", u"0.00;-0.00;'零'"_s, "0.001", u"零"_s, u"0.001"_s},
        {"zeroItself", u"0.00;-0.00;'零'"_s, "0", u"零"_s, u"零"_s},
        {"noFormat", QString(), "-1234567.891", u"-1234567.891"_s, u"-1234567.891"_s},
    }),
    caseName);
