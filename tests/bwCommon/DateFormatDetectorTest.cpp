#include "DateFormatDetector.h"
#include "ExcelDate.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(DateFormatDetector, builtInFormatsIncludeTheEastAsianDates)
{
    for (int id = 0; id < 200; ++id) {
        const bool date =
            (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
        EXPECT_EQ(DateFormatDetector::isDateFormat(id, {}), date) << id;
    }
}

TEST(DateFormatDetector, declaredCodeDecidesOverTheId)
{
    EXPECT_FALSE(DateFormatDetector::isDateFormat(14, u"0.00"));
    EXPECT_TRUE(DateFormatDetector::isDateFormat(2, u"yyyy-mm-dd"));
    EXPECT_TRUE(DateFormatDetector::isDateFormat(31, u"yyyy\"年\"m\"月\"d\"日\""));
}

TEST(DateFormatDetector, customCodes)
{
    struct Case
    {
        const char16_t *code;
        bool date;
    };
    const Case cases[] = {
        {u"yyyy-mm-dd", true},
        {u"YYYY/MM/DD HH:MM:SS", true},
        {u"[$-804]yyyy\"年\"m\"月\"d\"日\";@", true},
        {u"[DBNum1][$-804]m\"月\"d\"日\"", true},
        {u"h:mm AM/PM", true},
        {u"[h]:mm:ss", true},
        {u"[ss]", true},
        {u"上午/下午h\"时\"mm\"分\"", true},
        {u"ge.m.d", true},
        {u"General", false},
        {u"0.00E+00", false},
        {u"##0.0e-0", false},
        {u"#,##0.00_);[Red](#,##0.00)", false},
        {u"[Red]0.00", false},
        {u"\"day \"0", false},
        {u"\\d0", false},
        {u"0_m", false},
        {u"*d0", false},
        {u"[$¥-804]#,##0.00", false},
        {u"@", false},
        {u"\"unclosed", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DateFormatDetector::isDateCode(c.code), c.date) << QString::fromUtf16(c.code).toStdString();
}

TEST(ExcelDate, serialsOfBothDateSystems)
{
    struct Case
    {
        double serial;
        bool date1904;
        QDate date;
    };
    const Case cases[] = {
        {41701, false, QDate(2014, 3, 3)}, {61, false, QDate(1900, 3, 1)}, {59, false, QDate(1900, 2, 28)},
        {1, false, QDate(1900, 1, 1)},     {0, true, QDate(1904, 1, 1)},   {40239, true, QDate(2014, 3, 3)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExcelDate::fromSerial(c.serial, c.date1904).date(), c.date) << c.serial;
    EXPECT_EQ(ExcelDate::fromSerial(41701.4375, false).toQDateTime(), QDateTime(QDate(2014, 3, 3), QTime(10, 30)));
}

TEST(ExcelDate, isoTexts)
{
    EXPECT_EQ(ExcelDate::fromIsoText(u"2014-03-03T10:30:00")->toQDateTime(),
              QDateTime(QDate(2014, 3, 3), QTime(10, 30)));
    EXPECT_EQ(ExcelDate::fromIsoText(u"2014-03-03")->days(), DateTime::fromDate(QDate(2014, 3, 3)).days());
    EXPECT_EQ(ExcelDate::fromIsoText(u"1999-12-31T00:00:00.250Z")->toQDateTime(),
              QDateTime(QDate(1999, 12, 31), QTime(0, 0, 0, 250)));
    EXPECT_EQ(ExcelDate::fromIsoText(u"06:00:00")->days(), 0.25);
    EXPECT_FALSE(ExcelDate::fromIsoText(u"2014-13-03").has_value());
    EXPECT_FALSE(ExcelDate::fromIsoText(u"soon").has_value());
    EXPECT_FALSE(ExcelDate::fromIsoText(u"").has_value());
}

} // namespace
