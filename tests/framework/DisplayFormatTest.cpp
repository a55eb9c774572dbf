#include "CaseName.h"

#include "DisplayFormat.h"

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
    EXPECT_EQ(DisplayFormat::generalText(0.1 + 0.2), u"0.3"_s);
    EXPECT_EQ(DisplayFormat::dateTimeText(45382), u"2024-03-31"_s);
    EXPECT_EQ(DisplayFormat::dateTimeText(45382.5), u"2024-03-31 12:00:00"_s);
}
