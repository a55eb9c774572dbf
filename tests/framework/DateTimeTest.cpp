/*
 * Pins DateTime as a count of days from 30 December 1899 whose fraction is the time of day, for
 * negative values too. Single conversions come first, then Qt types, truncation and month
 * arithmetic. A sweep over the years 1 to 9999 then checks the day count against QDate.
 */
#include "DateTime.h"

#include <gtest/gtest.h>

TEST(DateTime, countsDaysFromTheFrameworkEpoch)
{
    EXPECT_EQ(DateTime::fromDate(QDate(1899, 12, 30)).days(), 0);
    EXPECT_EQ(DateTime::fromDate(QDate(1900, 1, 1)).days(), 2);
    EXPECT_EQ(DateTime::fromDate(QDate(2024, 3, 31)).days(), 45382);
    // 18 of 24 hours are 0.75 of a day, which a double holds exactly.
    EXPECT_EQ(DateTime::fromParts(2024, 3, 31, 18).days(), 45382.75);
    EXPECT_EQ(DateTime(45382.75).date(), QDate(2024, 3, 31));
    EXPECT_EQ(DateTime(45382.75).time(), QTime(18, 0));
    // Before the epoch the fraction is still the time of day.
    EXPECT_EQ(DateTime(-1.25).date(), QDate(1899, 12, 29));
    // The fraction 0.25 counts forward from midnight even here: 06:00, not 18:00.
    EXPECT_EQ(DateTime(-1.25).time(), QTime(6, 0));
    EXPECT_EQ(DateTime::fromParts(1899, 12, 29, 6).days(), -1.25);
}

TEST(DateTime, convertsToAndFromQtWithoutLoss)
{
    const QDateTime dt(QDate(2023, 11, 5), QTime(23, 59, 59, 123));
    EXPECT_EQ(DateTime::fromDateTime(dt).toQDateTime(), dt);
    EXPECT_EQ(DateTime::fromDate(QDate(2023, 11, 5)).toQDateTime(), QDateTime(QDate(2023, 11, 5), QTime(0, 0)));
}

TEST(DateTime, truncatesTowardZero)
{
    EXPECT_EQ(DateTime(45382.99).truncated().days(), 45382);
    // Rounding down would give -2; the day part of -1.25 is -1.
    EXPECT_EQ(DateTime(-1.25).truncated().days(), -1);
    EXPECT_FALSE(DateTime(45382).hasTime());
    EXPECT_TRUE(DateTime(45382.5).hasTime());
}

TEST(DateTime, addsCalendarMonthsClampedToShorterMonths)
{
    struct Case
    {
        QDate from;
        int months;
        QDate expected;
    };
    const Case cases[] = {
        {{2024, 3, 31}, -1, {2024, 2, 29}}, // leap year
        {{2023, 3, 31}, -1, {2023, 2, 28}},  {{2024, 1, 31}, 1, {2024, 2, 29}},  {{2024, 5, 31}, -1, {2024, 4, 30}},
        {{2024, 1, 15}, -1, {2023, 12, 15}}, {{2024, 2, 29}, 12, {2025, 2, 28}}, {{2024, 12, 31}, 2, {2025, 2, 28}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DateTime::fromDate(c.from).addMonths(c.months).date(), c.expected)
            << c.from.toString().toStdString() << " " << c.months;
    }
    EXPECT_EQ(DateTime::fromParts(2024, 3, 31, 10, 30).addMonths(-1).time(), QTime(10, 30));
}

TEST(DateTime, countsTheSameDaysAsQDateFromYearOneOn)
{
    const QDate epoch(1899, 12, 30);
    // A step of 37 days is longer than a month, so the sweep meets changing days of the month and
    // still ends quickly.
    for (QDate date(1, 1, 1); date.year() < 10000; date = date.addDays(37)) {
        const DateTime value = DateTime::fromParts(date.year(), date.month(), date.day());
        ASSERT_EQ(value.days(), double(epoch.daysTo(date))) << date.toString(Qt::ISODate).toStdString();
    }
    EXPECT_EQ(DateTime::fromParts(2000, 2, 29).date(), QDate(2000, 2, 29));
    // 1900 was no leap year: 2 for 1 January, plus 31 and 28 days, is 61.
    EXPECT_EQ(DateTime::fromParts(1900, 3, 1).days(), 61.0);
}
