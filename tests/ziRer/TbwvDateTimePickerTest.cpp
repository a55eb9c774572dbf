#include "TbwvDateTimePicker.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;

namespace {

class DatePicker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        picker.OnChange = [this](QObject *sender) {
            EXPECT_EQ(sender, &picker);
            changes.append(picker.Date().days());
        };
        picker.show();
        picker.activateWindow();
        picker.setFocus();
    }

    TbwvDateTimePicker picker;
    QList<double> changes; // Date at each OnChange
};

} // namespace

TEST_F(DatePicker, HoldsTheWholeDateTimeAndShowsItsDay)
{
    EXPECT_TRUE(picker.calendarPopup());
    const struct
    {
        double days;
        QDate shown;
    } cases[] = {
        {0, QDate(1899, 12, 30)},       {45382.0, QDate(2024, 3, 31)},
        {45382.75, QDate(2024, 3, 31)}, // 18:00 kept, not shown
        {-1.25, QDate(1899, 12, 29)},   {2.5, QDate(1900, 1, 1)},
    };
    for (const auto &c : cases) {
        picker.setDate(DateTime(c.days));
        EXPECT_EQ(picker.Date().days(), c.days);
        EXPECT_EQ(picker.date(), c.shown) << c.days;
    }
    EXPECT_EQ(changes, QList<double>()); // code raises no change
}

TEST_F(DatePicker, TheUserChangesTheDayAndKeepsTheTimeOfDay)
{
    picker.setDate(DateTime::fromParts(2024, 2, 28, 9, 30));
    picker.setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(&picker, Qt::Key_Up);

    const DateTime expected = DateTime::fromParts(2024, 2, 29, 9, 30);
    EXPECT_EQ(picker.Date().days(), expected.days());
    EXPECT_EQ(changes, QList<double>({expected.days()}));
    EXPECT_EQ(picker.text(), u"2024-02-29"_s);
}

TEST_F(DatePicker, ReadOnlyTakesNoChange)
{
    picker.setDate(DateTime::fromParts(2024, 3, 31));
    picker.setReadOnly(true);
    picker.setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(&picker, Qt::Key_Down);
    QTest::keyClicks(&picker, u"2023"_s);
    EXPECT_EQ(picker.Date().days(), DateTime::fromParts(2024, 3, 31).days());
    EXPECT_EQ(changes, QList<double>());
}
