#include "DisplayFormat.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(DisplayFormat, formatsFloatsAsTheFrameworkDoes)
{
    struct Case
    {
        QString format;
        double value;
        QString expected;
    };
    const Case cases[] = {
        {u"#####,0.00"_s, 1500000, u"1,500,000.00"_s},
        {u"#####,0.00"_s, 0, u"0.00"_s},
        {u"#####,0.00"_s, 0.5, u"0.50"_s},
        {u"#####,0.00"_s, 999.995, u"1,000.00"_s},
        {u"#####,0.00"_s, -1500.25, u"-1,500.25"_s},
        {u"#####,0.00"_s, 2.675, u"2.68"_s}, // rounds on the decimal digits
        {u"#####,0.00"_s, 123456789012.34, u"123,456,789,012.34"_s},
        {u",0.00;-,0.00"_s, 1234.5, u"1,234.50"_s},
        {u",0.00;-,0.00"_s, -1234.5, u"-1,234.50"_s},
        {u",0.00;-,0.00"_s, 0, u"0.00"_s},
        {u",0.00;-,0.00"_s, -0.001, u"0.00"_s}, // rounds to zero: no sign
        {u"0.00"_s, 0.125, u"0.13"_s},
        {u"0.00"_s, -0.125, u"-0.13"_s},
        {u"0.##"_s, 1.5, u"1.5"_s},
        {u"0.##"_s, 2, u"2"_s},
        {u"#.##"_s, 0.5, u".5"_s},
        {u"#,##0"_s, 999.5, u"1,000"_s},
        {u"0.00;(0.00)"_s, -3, u"(3.00)"_s},
        {u"0.00;-0.00;'零'"_s, 0, u"零"_s},
        {u"'¥'#,##0.00"_s, 12.3, u"¥12.30"_s},
        {u"0.00元"_s, 8, u"8.00元"_s},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DisplayFormat::formatFloat(c.format, c.value), c.expected)
            << c.format.toStdString() << " " << c.value;
    }
}

TEST(DisplayFormat, writesPlainNumbersAndDates)
{
    EXPECT_EQ(DisplayFormat::generalText(1500000), u"1500000"_s);
    EXPECT_EQ(DisplayFormat::generalText(0.1 + 0.2), u"0.3"_s);
    EXPECT_EQ(DisplayFormat::dateTimeText(45382), u"2024-03-31"_s);
    EXPECT_EQ(DisplayFormat::dateTimeText(45382.5), u"2024-03-31 12:00:00"_s);
}
