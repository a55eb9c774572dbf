/*
 * Checks which Excel number formats count as dates, and how stored values become dates, times of
 * day and day counts. The format tests go from the id alone, to an id with a declared code, to the
 * code alone. The value tests feed serial numbers, ISO texts and ISO durations to ExcelDate, where
 * an unusable value gives an empty optional. The tests share no state; most walk a table of inputs
 * with the expected answers.
 */
#include "DateFormatDetector.h"
#include "ExcelDate.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// With an empty code the id alone decides. All ids from 0 to 199 are tried, so the gaps between
// the ranges, such as 23 to 26, are checked as well.
TEST(DateFormatDetector, builtInFormatsIncludeTheEastAsianDates)
{
    for (int id = 0; id < 200; ++id) {
        const bool date =
            (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
        EXPECT_EQ(DateFormatDetector::isDateFormat(id, {}), date) << id;
    }
}

// A declared code wins in both directions: id 14 is a date by itself but not with 0.00, and id 2
// becomes one with yyyy-mm-dd.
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
    // The true cases include bracketed elapsed times such as [h] and [ss]. Many false ones hold
    // date letters that must not count: in quotes, after a backslash, an underscore or an
    // asterisk, in a bracketed colour or currency, or as the E of an exponent. An unclosed quote
    // makes the rest text.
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
    // The 1900 system counts a 29 February 1900 that did not exist, as serial 60, so 59 and 61 are
    // neighbouring days. The two systems lie 1462 days apart: 40239 + 1462 = 41701, both 3 March
    // 2014.
    const Case cases[] = {
        {41701, false, QDate(2014, 3, 3)}, {61, false, QDate(1900, 3, 1)}, {59, false, QDate(1900, 2, 28)},
        {1, false, QDate(1900, 1, 1)},     {0, true, QDate(1904, 1, 1)},   {40239, true, QDate(2014, 3, 3)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExcelDate::fromSerial(c.serial, c.date1904)->date(), c.date) << c.serial;
    // The fraction is the part of the day: 0.4375 × 24 = 10.5 hours, or 10:30.
    EXPECT_EQ(ExcelDate::fromSerial(41701.4375, false)->toQDateTime(), QDateTime(QDate(2014, 3, 3), QTime(10, 30)));
}

TEST(ExcelDate, isoTexts)
{
    EXPECT_EQ(ExcelDate::fromIsoText(u"2014-03-03T10:30:00", false)->toQDateTime(),
              QDateTime(QDate(2014, 3, 3), QTime(10, 30)));
    EXPECT_EQ(ExcelDate::fromIsoText(u"2014-03-03", false)->days(), DateTime::fromDate(QDate(2014, 3, 3)).days());
    // The Z shifts nothing: the time is taken as written, down to the milliseconds.
    EXPECT_EQ(ExcelDate::fromIsoText(u"1999-12-31T00:00:00.250Z", false)->toQDateTime(),
              QDateTime(QDate(1999, 12, 31), QTime(0, 0, 0, 250)));
    // A time without a date is a bare fraction of a day, 6 / 24 = 0.25.
    EXPECT_EQ(ExcelDate::fromIsoText(u"06:00:00", false)->days(), 0.25);
    EXPECT_FALSE(ExcelDate::fromIsoText(u"2014-13-03", false).has_value());
    EXPECT_FALSE(ExcelDate::fromIsoText(u"soon", false).has_value());
    EXPECT_FALSE(ExcelDate::fromIsoText(u"", false).has_value());
}

// A time of day is on the framework's day 0, 1899-12-30, however the file stores it.
TEST(ExcelDate, timeOfDayIsOnDayZero)
{
    const double noon = DateTime::fromParts(1899, 12, 30, 12).days();
    EXPECT_EQ(ExcelDate::fromSerial(0.5, false)->days(), noon);
    EXPECT_EQ(ExcelDate::fromSerial(0, false)->days(), 0);
    EXPECT_EQ(ExcelDate::fromIsoText(u"12:00:00", false)->days(), noon);
    // A spreadsheet program writes day 0 of the 1900 system as 1899-12-31.
    EXPECT_EQ(ExcelDate::fromIsoText(u"1899-12-31T12:00:00", false)->days(), noon);
    // In the 1904 system the same text keeps its date; moving 1899-12-31 back to day 0 belongs to
    // the 1900 system.
    EXPECT_EQ(ExcelDate::fromIsoText(u"1899-12-31T12:00:00", true)->date(), QDate(1899, 12, 31));
}

TEST(ExcelDate, serialsNoDateCanBe)
{
    // 2958465 is the last day of the year 9999 in the 1900 system, so 2958466 is the first serial
    // too large. NaN and infinity need their own cases, since NaN fails every ordered comparison.
    const double cases[] = {-1, 1.0e12, 2958466, std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity()};
    for (double serial : cases) {
        EXPECT_FALSE(ExcelDate::fromSerial(serial, false).has_value()) << serial;
        EXPECT_FALSE(ExcelDate::fromSerial(serial, true).has_value()) << serial;
    }
    // The last day is accepted up to its end, not just at midnight. In the 1904 system it is
    // 2958465 - 1462 = 2957003.
    EXPECT_EQ(ExcelDate::fromSerial(2958465.5, false)->toQDateTime(), QDateTime(QDate(9999, 12, 31), QTime(12, 0)));
    EXPECT_EQ(ExcelDate::fromSerial(2957003, true)->date(), QDate(9999, 12, 31));
}

// `days` is empty where the text must be refused; `name` becomes part of the test's name.
struct DurationCase
{
    const char *name;
    const char16_t *text;
    std::optional<double> days;
};

class IsoDuration : public testing::TestWithParam<DurationCase>
{};

TEST_P(IsoDuration, readsAsDays)
{
    const auto days = ExcelDate::fromIsoDuration(QStringView(GetParam().text));
    // Stops here when one side has a value and the other has none, so both can be dereferenced
    // below.
    ASSERT_EQ(days.has_value(), GetParam().days.has_value());
    if (days) {
        EXPECT_DOUBLE_EQ(*days, *GetParam().days);
    }
}

// Hours may exceed a day: 1416 / 24 = 59 days, plus 30 of 1440 minutes. Years and months are
// refused, as they have no fixed number of days.
INSTANTIATE_TEST_SUITE_P(
    Texts, IsoDuration,
    testing::Values(DurationCase{"zero", u"PT0H0M0.000S", 0.0}, DurationCase{"oneDay", u"PT24H0M0.000S", 1.0},
                    DurationCase{"hoursAndMinutes", u"PT1416H30M0.000S", 59 + 30.0 / 1440},
                    DurationCase{"daysAndTime", u"P1DT12H", 1.5}, DurationCase{"weeks", u"P2W", 14.0},
                    DurationCase{"seconds", u"PT90S", 90.0 / 86400}, DurationCase{"negative", u"-PT6H", -0.25},
                    DurationCase{"years", u"P1Y", std::nullopt}, DurationCase{"months", u"P2M", std::nullopt},
                    DurationCase{"noUnit", u"PT5", std::nullopt}, DurationCase{"empty", u"P", std::nullopt},
                    DurationCase{"date", u"2014-03-03", std::nullopt}),
    [](const testing::TestParamInfo<DurationCase> &info) { return std::string(info.param.name); });

} // namespace
