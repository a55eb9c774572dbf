/*
 * Drives TbwvDateTimePicker with keys, focus events and its calendar, and checks the date it
 * holds, the text it shows, the changes it reports and the messages it raises. Typed text stays
 * pending until Enter, a loss of focus or TakeTyping; then it becomes the date or is refused, and
 * the former date returns. The time of day is not shown but must survive each change of the day.
 * One fixture holds a lone picker, the other places it between two line edits so that Tab can
 * enter and leave it.
 */
#include "TbwvDateTimePicker.h"

#include "DataError.h"
#include "bwMsgBox.h"
#include "CaseName.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace Qt::StringLiterals;

namespace {

class DatePicker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Logs the full day number with its fraction, so a lost time of day would show in the log
        // too.
        picker.OnChange = [this](QObject *sender) {
            EXPECT_EQ(sender, &picker);
            changes.append(picker.Date().days());
        };
        picker.show();
        picker.activateWindow();
        picker.setFocus();
    }

    // Declared before the picker, so it is there first and goes last, and a message raised at any
    // time in the picker's life is recorded.
    MsgBoxRecorder boxes;
    TbwvDateTimePicker picker;
    QList<double> changes; // Date at each OnChange
};

struct HeldCase
{
    const char *name;
    // Days since 1899-12-30, with the time of day as the fraction: 45382.75 is 18:00 on
    // 2024-03-31.
    double days;
    QDate shown;
};

class DatePickerHolds : public DatePicker, public ::testing::WithParamInterface<HeldCase>
{};

} // namespace

TEST_F(DatePicker, dropsDownACalendar)
{
    EXPECT_TRUE(picker.calendarPopup());
}

TEST_P(DatePickerHolds, theWholeDateTimeAndShowsItsDay)
{
    picker.setDate(DateTime(GetParam().days));
    // The picker displays only the day, so the fraction has to be kept beside what is shown.
    EXPECT_EQ(picker.Date().days(), GetParam().days);
    EXPECT_EQ(picker.date(), GetParam().shown);
    EXPECT_EQ(changes, QList<double>()); // code raises no change
}

// Before day zero the whole part still names the day: -1.25 is one day back, 1899-12-29. Rounding
// down to -2 would give 1899-12-28.
INSTANTIATE_TEST_SUITE_P(Values, DatePickerHolds,
                         ::testing::Values(HeldCase{"dayZero", 0, QDate(1899, 12, 30)},
                                           HeldCase{"aDay", 45382.0, QDate(2024, 3, 31)},
                                           HeldCase{"timeKeptNotShown", 45382.75, QDate(2024, 3, 31)},
                                           HeldCase{"beforeDayZero", -1.25, QDate(1899, 12, 29)},
                                           HeldCase{"noonOfADay", 2.5, QDate(1900, 1, 1)}),
                         caseName);

TEST_F(DatePicker, theUserChangesTheDayAndKeepsTheTimeOfDay)
{
    picker.setDate(DateTime::fromParts(2024, 2, 28, 9, 30));
    // Up steps the section under the cursor, so without this line the year or month might change
    // instead.
    picker.setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(&picker, Qt::Key_Up);

    // 2024 is a leap year, so the day after 28 February is the 29th and the month stays.
    const DateTime expected = DateTime::fromParts(2024, 2, 29, 9, 30);
    EXPECT_EQ(picker.Date().days(), expected.days());
    EXPECT_EQ(changes, QList<double>({expected.days()}));
    EXPECT_EQ(picker.text(), u"2024-02-29"_s);
}

TEST_F(DatePicker, readOnlyTakesNoChange)
{
    picker.setDate(DateTime::fromParts(2024, 3, 31));
    picker.setReadOnly(true);
    picker.setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(&picker, Qt::Key_Down);
    // Tries typing as well as stepping, since a read-only picker must shut out both.
    QTest::keyClicks(&picker, u"2023"_s);
    EXPECT_EQ(picker.Date().days(), DateTime::fromParts(2024, 3, 31).days());
    EXPECT_EQ(changes, QList<double>());
}

namespace {

struct TypingCase
{
    const char *name;
    QString typed;
    // Null also stands for input that is neither taken nor refused, such as the day already held.
    QDate taken; // null: the former date stays
};

class DatePickerTyping : public DatePicker, public ::testing::WithParamInterface<TypingCase>
{};

} // namespace

TEST_P(DatePickerTyping, takesAWholeDateOnEnterAndDropsAnythingElse)
{
    // The time of 9:30 is there to show that a typed day replaces only the date part.
    const DateTime before = DateTime::fromParts(2024, 3, 15, 9, 30);
    picker.setDate(before);
    // Selects the old text, so the typed characters replace it as a whole.
    QTest::keyClick(&picker, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&picker, GetParam().typed);
    // Nothing counts while the user types.
    EXPECT_EQ(changes, QList<double>());
    EXPECT_EQ(picker.Date(), before);
    QTest::keyClick(&picker, Qt::Key_Return);
    if (GetParam().taken.isNull()) {
        EXPECT_EQ(changes, QList<double>());
        EXPECT_EQ(picker.Date(), before);
        EXPECT_EQ(picker.text(), u"2024-03-15"_s);
        // The same day typed again is no change and no refusal.
        // Letters are not typed at all.
        const QList<MsgBoxCall> refusal{
            {TbwvDateTimePicker::RefusalText(GetParam().typed), u"输入日期"_s, MsgBoxFlag::IconWarning}};
        // A message is due only for text that reached the field and is no date. Retyping the held
        // day and letters, which the field does not let in, end without one.
        const bool told = GetParam().typed != u"2024-03-15"_s && GetParam().typed != u"abc"_s;
        EXPECT_EQ(boxes.calls(), told ? refusal : QList<MsgBoxCall>());
    } else {
        EXPECT_EQ(boxes.calls(), QList<MsgBoxCall>());
        // The expected value joins the typed day with the 9:30 held before.
        const DateTime taken = DateTime::fromDateTime(QDateTime(GetParam().taken, QTime(9, 30)));
        EXPECT_EQ(changes, QList<double>{taken.days()});
        EXPECT_EQ(picker.Date(), taken);
        EXPECT_EQ(picker.text(), GetParam().taken.toString(u"yyyy-MM-dd"_s));
    }
}

// The overlong entries, 2026-12-201 and 202612311, begin with a valid date and must still be
// refused, so the text may not be cut to a part that fits.
INSTANTIATE_TEST_SUITE_P(
    Typed, DatePickerTyping,
    ::testing::Values(
        TypingCase{"fullDate", u"2026-12-20"_s, {2026, 12, 20}}, TypingCase{"shortParts", u"2026-2-3"_s, {2026, 2, 3}},
        TypingCase{"slashes", u"2026/12/20"_s, {2026, 12, 20}}, TypingCase{"digitsOnly", u"20261220"_s, {2026, 12, 20}},
        TypingCase{"sameDay", u"2024-03-15"_s, QDate()}, TypingCase{"yearOnly", u"2026"_s, QDate()},
        TypingCase{"partOfAYear", u"202"_s, QDate()}, TypingCase{"noDay", u"2026-12"_s, QDate()},
        TypingCase{"noSuchDay", u"2026-02-30"_s, QDate()}, TypingCase{"noSuchMonth", u"2026-13-01"_s, QDate()},
        TypingCase{"letters", u"abc"_s, QDate()}, TypingCase{"tooLong", u"2026-12-201"_s, QDate()}, TypingCase{"dots", u"2026.12.31"_s, {2026, 12, 31}},
        TypingCase{"dashesWhole", u"2026-12-31"_s, {2026, 12, 31}}, TypingCase{"slashesWhole", u"2026/12/31"_s, {2026, 12, 31}},
        TypingCase{"digitsWhole", u"20261231"_s, {2026, 12, 31}}, TypingCase{"nineDigits", u"202612311"_s, QDate()}),
    caseName);

TEST_F(DatePicker, takesATypedDateWhenTheFocusLeavesAndEscapeDropsIt)
{
    QLineEdit other;
    other.show();
    picker.setDate(DateTime::fromParts(2024, 3, 15));
    QTest::keyClick(&picker, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&picker, u"2025-01-09"_s);
    // Escape brings the former text back and drops the typing, so the log is still empty when the
    // second attempt starts.
    QTest::keyClick(&picker, Qt::Key_Escape);
    EXPECT_EQ(picker.text(), u"2024-03-15"_s);
    EXPECT_EQ(changes, QList<double>());

    QTest::keyClick(&picker, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&picker, u"2025-01-09"_s);
    // The event is sent by hand, so the check does not depend on the window system handing the
    // focus over.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&picker, &out);
    EXPECT_EQ(changes, QList<double>{DateTime::fromParts(2025, 1, 9).days()});
    EXPECT_EQ(picker.text(), u"2025-01-09"_s);
}

TEST_F(DatePicker, aChoiceInTheCalendarCountsAtOnce)
{
    picker.setDate(DateTime::fromParts(2024, 3, 15, 8, 0));
    QCalendarWidget *calendar = picker.calendarWidget();
    calendar->setSelectedDate(QDate(2025, 1, 9));
    // The signal stands in for the mouse click. Selecting the date and clicking it must together
    // log one change, with the 8:00 kept.
    emit calendar->clicked(QDate(2025, 1, 9));
    EXPECT_EQ(changes, QList<double>{DateTime::fromParts(2025, 1, 9, 8, 0).days()});
}

TEST(DatePickerCalendar, isBuiltWhenItFirstDropsDown)
{
    TbwvDateTimePicker picker;
    EXPECT_EQ(picker.findChild<QCalendarWidget *>(), nullptr);
    picker.show();
    EXPECT_EQ(picker.findChild<QCalendarWidget *>(), nullptr);
    // Asking for the calendar builds it. The two searches before this line go through the
    // children, so they do not cause what they check.
    EXPECT_NE(picker.calendarWidget(), nullptr);
    EXPECT_EQ(picker.findChild<QCalendarWidget *>(), picker.calendarWidget());
}

TEST_F(DatePicker, speaksChineseWhateverTheSystemLocale)
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    EXPECT_EQ(picker.locale(), chinese);
    // The calendar is a widget of its own, so its locale is checked apart from the picker's.
    EXPECT_EQ(picker.calendarWidget()->locale(), chinese);
    EXPECT_EQ(picker.calendarWidget()->locale().monthName(1), u"一月"_s);
    EXPECT_EQ(picker.calendarWidget()->locale().dayName(1, QLocale::ShortFormat), u"周一"_s);
    EXPECT_EQ(picker.displayFormat(), u"yyyy-MM-dd"_s);
}

TEST_F(DatePicker, anErrorOfTheChangeHandlerIsShownAndThePickerGoesOn)
{
    picker.setDate(DateTime::fromParts(2024, 3, 15));
    picker.OnChange = [](QObject *) { throw DataError(u"列表无法读取"_s); };
    QTest::keyClick(&picker, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&picker, u"2024-03-16"_s);
    QTest::keyClick(&picker, Qt::Key_Return);
    EXPECT_EQ(boxes.calls(),
              (QList<MsgBoxCall>{{u"列表无法读取"_s, QApplication::applicationDisplayName(), MsgBoxFlag::IconError}}));
    // The new date is in place even though the handler threw, so a failing handler does not undo
    // what the user entered.
    EXPECT_EQ(picker.Date(), DateTime::fromParts(2024, 3, 16));
}

TEST(DatePickerRefusal, namesTheTextAndTheFormsItTakes)
{
    // The refused text is quoted as typed, followed by the three accepted forms. Other tests build
    // their expected messages with this function, so its wording is pinned here.
    EXPECT_EQ(TbwvDateTimePicker::RefusalText(u"2026-13-01"_s),
              u"“2026-13-01”不是有效的日期，请按20261231、2026-12-31或2026/12/31的格式输入"_s);
    EXPECT_EQ(TbwvDateTimePicker::RefusalTitle(), u"输入日期"_s);
}

namespace {

// The picker between two other fields of a window, reached by Tab and Shift+Tab.
class DatePickerInAForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(picker);
        layout->addWidget(after);
        // The date comes before the handler, so the log starts empty.
        picker->setDate(DateTime::fromParts(2026, 12, 20));
        picker->OnChange = [this](QObject *) { changes.append(picker->Date().date()); };
        window.show();
        window.activateWindow();
        // Focus moves only inside an active window. If it does not become active, the fatal
        // failure keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QWidget *focused() const { return QApplication::focusWidget(); }
    // Qt may report the picker or the line edit inside it as the focus widget, so either counts.
    bool pickerHasFocus() const { return focused() == picker || focused() == picker->findChild<QLineEdit *>(); }

    MsgBoxRecorder boxes;
    QWidget window;
    // Tab follows the order in which the children are created, so the declaration order of before,
    // picker and after matters. The window owns and deletes them, and it must be declared ahead of
    // them.
    QLineEdit *before = new QLineEdit(&window);
    TbwvDateTimePicker *picker = new TbwvDateTimePicker(&window);
    QLineEdit *after = new QLineEdit(&window);
    QList<QDate> changes;
};

struct ReachCase
{
    const char *name;
    bool backwards; // Shift+Tab from the field after it
    QString typed;
    QDate taken;
};

class DatePickerReached : public DatePickerInAForm, public ::testing::WithParamInterface<ReachCase>
{};

} // namespace

TEST_P(DatePickerReached, byTabTakesTheWholeTypedDate)
{
    QWidget *from = GetParam().backwards ? after : before;
    from->setFocus();
    // Entering forwards and backwards are both tried, since the side the focus comes from could
    // decide which part of the date is selected.
    QTest::keyClick(focused(), GetParam().backwards ? Qt::Key_Backtab : Qt::Key_Tab);
    ASSERT_TRUE(pickerHasFocus());
    QTest::keyClicks(focused(), GetParam().typed);
    // Nothing selected the old text by key here, so the match shows that arriving by Tab makes the
    // typing replace the whole date.
    EXPECT_EQ(picker->text(), GetParam().typed);
    QTest::keyClick(focused(), Qt::Key_Tab);
    EXPECT_EQ(picker->Date().date(), GetParam().taken);
    // Typing and leaving must log one change in all, not one for each key or section.
    EXPECT_EQ(changes, QList<QDate>{GetParam().taken});
    EXPECT_EQ(picker->text(), GetParam().taken.toString(u"yyyy-MM-dd"_s));
    EXPECT_EQ(boxes.calls(), QList<MsgBoxCall>());
}

INSTANTIATE_TEST_SUITE_P(Typed, DatePickerReached,
                         ::testing::Values(ReachCase{"tabDigits", false, u"20261231"_s, {2026, 12, 31}},
                                           ReachCase{"tabDashes", false, u"2026-12-30"_s, {2026, 12, 30}},
                                           ReachCase{"backtabDashes", true, u"2026-12-30"_s, {2026, 12, 30}},
                                           ReachCase{"backtabSlashes", true, u"2026/12/31"_s, {2026, 12, 31}},
                                           ReachCase{"backtabDigits", true, u"20270105"_s, {2027, 1, 5}}),
                         caseName);

TEST_F(DatePickerInAForm, aTextThatIsNoDateIsRefusedWhenTheFocusLeavesAndTheFocusComesBack)
{
    before->setFocus();
    QTest::keyClick(focused(), Qt::Key_Tab);
    QTest::keyClicks(focused(), u"2026-13-01"_s);
    QTest::keyClick(focused(), Qt::Key_Tab);
    // The date is the former one at once; the message follows once the focus has moved.
    EXPECT_EQ(picker->Date().date(), QDate(2026, 12, 20));
    EXPECT_EQ(picker->text(), u"2026-12-20"_s);
    // The field already shows the former date, but the refusal is still to be told, so the caller
    // must not yet go on as if the input were fine.
    EXPECT_FALSE(picker->TakeTyping());
    // Runs the event loop until the message arrives, as it is raised only after the focus change
    // is over.
    QTRY_COMPARE(boxes.calls().size(), 1);
    EXPECT_EQ(boxes.calls(), (QList<MsgBoxCall>{{TbwvDateTimePicker::RefusalText(u"2026-13-01"_s), u"输入日期"_s,
                                                  MsgBoxFlag::IconWarning}}));
    EXPECT_TRUE(pickerHasFocus());
    EXPECT_EQ(changes, QList<QDate>());
    // Once the message has been shown the refusal is settled, and the restored date counts as
    // nothing left to take.
    EXPECT_TRUE(picker->TakeTyping());
}

TEST_F(DatePickerInAForm, takingTheTypingFromCodeTakesOrRefusesIt)
{
    picker->setFocus();
    QTest::keyClicks(focused(), u"2026/1/2"_s);
    EXPECT_TRUE(picker->TakeTyping());
    EXPECT_EQ(picker->Date().date(), QDate(2026, 1, 2));
    EXPECT_EQ(changes, QList<QDate>{QDate(2026, 1, 2)});

    // The refusal below quotes exactly 2026-99, so this typing must replace the date just taken
    // and not be added to it.
    QTest::keyClicks(focused(), u"2026-99"_s);
    EXPECT_FALSE(picker->TakeTyping());
    EXPECT_EQ(picker->Date().date(), QDate(2026, 1, 2));
    // No waiting is needed here: when code asks for the typing, the message is raised before
    // TakeTyping returns.
    EXPECT_EQ(boxes.calls(), (QList<MsgBoxCall>{{TbwvDateTimePicker::RefusalText(u"2026-99"_s), u"输入日期"_s,
                                                  MsgBoxFlag::IconWarning}}));
    EXPECT_TRUE(pickerHasFocus());
    // Nothing typed: nothing to take.
    EXPECT_TRUE(picker->TakeTyping());
}

TEST_F(DatePickerInAForm, anErasedTextGivesTheFormerDateBackWithoutAMessage)
{
    picker->setFocus();
    QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(focused(), Qt::Key_Backspace);
    EXPECT_EQ(picker->text(), QString());
    QTest::keyClick(focused(), Qt::Key_Tab);
    EXPECT_EQ(picker->text(), u"2026-12-20"_s);
    // A refusal on leaving arrives through the event loop, so without this pause the check for no
    // message would pass before one could appear.
    QTest::qWait(10);
    EXPECT_EQ(boxes.calls(), QList<MsgBoxCall>());
    EXPECT_EQ(changes, QList<QDate>());
}
