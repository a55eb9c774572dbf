// The edit controls of the framework and the properties code reaches by name.

#include "ActiveWindow.h"
#include "ControlProperties.h"
#include "TComboEdit.h"
#include "CaseName.h"
#include "TCurrencyEdit.h"
#include "ValueParser.h"
#include "TMemo.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

using namespace Qt::StringLiterals;

// gtest looks for PrintTo in the namespace of the printed type, so these two stand outside the
// unnamed namespace below, where they would not be found.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

void PrintTo(const Decimal &value, std::ostream *os)
{
    *os << value.toString().toStdString();
}

namespace {

// ---- TCurrencyEdit ----

struct CurrencyForm
{
    // Two fields, because the edit shows one text with the focus and another without it; the
    // second field is there to take the focus away.
    CurrencyForm()
    {
        edit = new TCurrencyEdit(&window);
        edit->setGeometry(10, 10, 200, 20);
        // At least two decimals and at most four, with thousands separators; the second section
        // puts the minus sign before negative amounts.
        edit->setDisplayFormat(u",0.00##;-,0.00##"_s);
        other = new QLineEdit(&window);
        other->setGeometry(10, 40, 200, 20);
    }

    // Parent of both fields, which it deletes with itself, so the plain pointers need no cleanup.
    QWidget window;
    TCurrencyEdit *edit;
    QLineEdit *other;
};

// The cases' values, written as the texts they are.
Decimal decimal(const char *text)
{
    Decimal d;
    // This also runs while the parameter list below is built, outside a running test, so a
    // mistyped value ends the program instead of failing a case.
    if (ValueParser::parseDecimal(text, d) != ValueParser::Status::Ok)
        std::abort();
    return d;
}

TEST(CurrencyEdit, showsEveryDigitOfItsValueWithAndWithoutFocus)
{
    CurrencyForm f;
    activate(f.window);
    // The formatted text shows without the focus, so it has to be elsewhere before the texts are
    // compared.
    f.other->setFocus();
    f.edit->setText(u"1234567.891"_s);
    EXPECT_EQ(f.edit->Value(), decimal("1234567.891"));
    EXPECT_EQ(f.edit->Text(), u"1,234,567.891"_s);
    f.edit->setValue(decimal("999999999999.9899"));
    EXPECT_EQ(f.edit->Text(), u"999,999,999,999.9899"_s);
    f.edit->setValue(decimal("1500000"));
    EXPECT_EQ(f.edit->Text(), u"1,500,000.00"_s);
    // More decimals than the format shows: the digits themselves, not another value.
    f.edit->setText(u"0.123456"_s);
    // Rounded to the format's four decimals this would read 0.1235, which is another amount.
    EXPECT_EQ(f.edit->Text(), u"0.123456"_s);

    f.edit->setValue(decimal("1234567.891"));
    f.edit->setFocus(Qt::TabFocusReason);
    // With the focus the separators go, leaving plain digits to edit. Entering and leaving without
    // typing must not change the value.
    EXPECT_EQ(f.edit->Text(), u"1234567.891"_s);
    f.other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(f.edit->Value(), decimal("1234567.891"));
    EXPECT_EQ(f.edit->Text(), u"1,234,567.891"_s);
}

struct TypedCase
{
    const char *name;
    QString keys;
    std::optional<Decimal> value; // nothing: no number
    QString shownAfter;           // without the focus
};

class CurrencyEditTyped : public ::testing::TestWithParam<TypedCase>
{};

// Types into the focused edit, then leaves it, since the formatted text appears when the focus has
// gone. The value has to be exactly the typed number, or nothing where the text is no number.
TEST_P(CurrencyEditTyped, keepsWhatWasTypedNeverClampedOrRounded)
{
    const TypedCase &c = GetParam();
    CurrencyForm f;
    activate(f.window);
    int changes = 0;
    f.edit->OnChange = [&changes](QObject *) { ++changes; };
    f.edit->setFocus(Qt::TabFocusReason);
    // The keys arrive one by one, so the edit has to let unfinished texts such as "-" or "1e"
    // stand on the way to a number.
    QTest::keyClicks(f.edit, c.keys);
    f.other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(f.edit->Value(), c.value);
    EXPECT_EQ(f.edit->Text(), c.shownAfter);
    // The number of changes is left open; what counts is that typing was reported.
    EXPECT_GT(changes, 0);
}

// Separators may be typed: 1,500.5 is the number 1500.5 and gains its second decimal on leaving.
// 1e15 is written out in its sixteen digits. Five decimals exceed the format and are still kept. A
// lone sign or an exponent without digits has no value, and the typed text stays visible so that
// the user can correct it.
INSTANTIATE_TEST_SUITE_P(
    Typed, CurrencyEditTyped,
    ::testing::Values(
        TypedCase{"GroupedAmount", u"1,500.5"_s, decimal("1500.5"), u"1,500.50"_s},
        TypedCase{"BeyondTheLargestAmount", u"1000000000000000"_s, decimal("1000000000000000"),
                  u"1,000,000,000,000,000.00"_s},
        TypedCase{"Negative", u"-5"_s, decimal("-5"), u"-5.00"_s},
        TypedCase{"Exponent", u"1e15"_s, decimal("1e15"), u"1,000,000,000,000,000.00"_s},
        TypedCase{"ThreeDecimals", u"1234567.891"_s, decimal("1234567.891"), u"1,234,567.891"_s},
        TypedCase{"FiveDecimals", u"0.00001"_s, decimal("0.00001"), u"0.00001"_s},
        TypedCase{"SignAlone", u"-"_s, std::nullopt, u"-"_s},
        TypedCase{"ExponentWithoutDigits", u"2e"_s, std::nullopt, u"2e"_s}),
    caseName);

TEST(CurrencyEdit, refusesLettersAndKeepsATextThatIsNoNumber)
{
    CurrencyForm f;
    activate(f.window);
    f.edit->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(f.edit->text(), QString()); // zero: nothing to type over
    EXPECT_EQ(f.edit->Value(), Decimal());
    // The letter and the < are refused while the digits around them go in, which leaves 123.
    QTest::keyClicks(f.edit, u"12a<3"_s);
    EXPECT_EQ(f.edit->text(), u"123"_s);
    EXPECT_EQ(f.edit->Value(), decimal("123"));
    // A text set by code does not pass the key filter. Letters then give no value, whereas an
    // empty text counts as zero.
    f.edit->setText(u"abc"_s);
    EXPECT_EQ(f.edit->Value(), std::nullopt);
    f.edit->setText(QString());
    EXPECT_EQ(f.edit->Value(), Decimal());
    // Blanks at the ends and thousands separators are accepted; a second decimal point and
    // hexadecimal notation are not.
    EXPECT_EQ(TCurrencyEdit::ParseText(u" 1,234.5 "_s), decimal("1234.5"));
    EXPECT_EQ(TCurrencyEdit::ParseText(u"1.2.3"_s), std::nullopt);
    EXPECT_EQ(TCurrencyEdit::ParseText(u"0x10"_s), std::nullopt);
}

// ---- TComboEdit ----

TEST(ComboEdit, withoutDirectInputTakesTextOnlyFromCode)
{
    QWidget window;
    auto *edit = new TComboEdit(&window);
    edit->setGeometry(10, 10, 200, 20);
    edit->setDirectInput(false);
    activate(window);
    edit->setFocus(Qt::TabFocusReason);
    // The keys go to the inner edit, because that is the widget a user types into.
    QTest::keyClicks(edit->Edit(), u"abc"_s);
    EXPECT_EQ(edit->Text(), QString());
    edit->setText(u"甲证券股份有限公司"_s);
    EXPECT_EQ(edit->Text(), u"甲证券股份有限公司"_s);
}

TEST(ComboEdit, buttonAndAltDownRunTheHandlerUnlessReadOnly)
{
    QWidget window;
    auto *edit = new TComboEdit(&window);
    edit->setGeometry(10, 10, 200, 20);
    int clicks = 0;
    edit->OnButtonClick = [&clicks](QObject *) { ++clicks; };
    activate(window);
    QTest::mouseClick(edit->Button(), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    QTest::keyClick(edit->Edit(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(clicks, 2);

    // Set through Qt's property system, as code that reaches the control by name does; the
    // control's own getter and its inner edit must both follow.
    edit->setProperty("readOnly", true);
    EXPECT_TRUE(edit->ReadOnly());
    QTest::mouseClick(edit->Button(), Qt::LeftButton);
    QTest::keyClick(edit->Edit(), Qt::Key_Down, Qt::AltModifier);
    // Neither the click nor Alt+Down has added to the two runs counted before.
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(edit->Edit()->isReadOnly());
}

// ---- TMemo ----

// A memo of five characters at most, in a window of its own, with the focus.
class MemoOfFive : public ::testing::Test
{
protected:
    void SetUp() override
    {
        memo = new TMemo(&window);
        memo->setGeometry(10, 10, 300, 90);
        memo->setMaxLength(5);
        // A focus request in an inactive window waits until the window is activated, so activation
        // comes first.
        activate(window);
        memo->setFocus();
    }

    QWidget window;
    TMemo *memo = nullptr; // owned by the window
};

TEST_F(MemoOfFive, takesAtMostMaxLengthCharactersTypedOrPasted)
{
    QTest::keyClicks(memo, u"abcdefg"_s);
    EXPECT_EQ(memo->Text(), u"abcde"_s);

    memo->clear();
    QTest::keyClicks(memo, u"ab"_s);
    QGuiApplication::clipboard()->setText(u"备注第一行很长"_s);
    memo->paste();
    // Two typed characters leave room for three of the seven on the clipboard; the paste is cut,
    // not refused.
    EXPECT_EQ(memo->Text(), u"ab备注第"_s);
}

// A character beyond the BMP (𠮷, two UTF-16 units) counts once, as the services count
// it, and is never split; a text set by code, such as a stored memo, is kept whole.
TEST_F(MemoOfFive, countsCharactersNotUnitsAndKeepsATextGivenByCodeWhole)
{
    // Six characters are twelve units here. A limit of five units would end in the middle of the
    // third character.
    QGuiApplication::clipboard()->setText(u"𠮷𠮷𠮷𠮷𠮷𠮷"_s);
    memo->paste();
    EXPECT_EQ(memo->Text(), u"𠮷𠮷𠮷𠮷𠮷"_s);
    memo->clear();
    QTest::keyClicks(memo, u"ab"_s);
    memo->paste();
    // Two letters and three wide characters make five characters, though eight units.
    EXPECT_EQ(memo->Text(), u"ab𠮷𠮷𠮷"_s);
    QTest::keyClicks(memo, u"c"_s);
    EXPECT_EQ(memo->Text(), u"ab𠮷𠮷𠮷"_s);

    memo->setText(u"0123456789"_s);
    EXPECT_EQ(memo->Text(), u"0123456789"_s);
    // The text is already five characters over the limit: a further key adds nothing, and nothing
    // is cut off either.
    QTest::keyClicks(memo, u"x"_s);
    EXPECT_EQ(memo->Text(), u"0123456789"_s);
}

TEST(Memo, takesEnterAsALineBreakOnlyWhenItWantsReturns)
{
    QWidget window;
    auto *memo = new TMemo(&window);
    memo->setGeometry(10, 10, 300, 90);
    activate(window);
    memo->setFocus();
    QTest::keyClicks(memo, u"a"_s);
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, u"b"_s);
    EXPECT_EQ(memo->Text(), u"a\nb"_s);
    memo->setWantReturns(false);
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(memo->Text(), u"a\nb"_s);
}

// ---- Properties by name ----

TEST(ControlColors, readFrameworkValuesAsBlueGreenRed)
{
    // The lowest byte is red: D8 is 216, E4 is 228 and F8 is 248.
    EXPECT_EQ(ColorFromTColor(0xF8E4D8), QColor(216, 228, 248));
    EXPECT_EQ(ColorFromTColor(clWhite), QColor(255, 255, 255));
    EXPECT_EQ(ColorFromTColor(clOlive), QColor(128, 128, 0));
    EXPECT_EQ(TColorFromColor(QColor(216, 228, 248)), 0xF8E4D8u);
}

TEST(ControlColors, paintFieldsAndWindowsEachInTheirRole)
{
    QWidget window;
    auto *edit = new QLineEdit(&window);
    auto *list = new QComboBox(&window);
    auto *box = new QGroupBox(&window);
    auto *button = new QPushButton(&window);
    const QColor blue(216, 228, 248);
    // The casts give the list one element type, as the three pointers have different classes.
    for (QWidget *w : {static_cast<QWidget *>(edit), static_cast<QWidget *>(list), static_cast<QWidget *>(box)}) {
        SetControlColor(w, blue);
        EXPECT_EQ(ControlColor(w), blue) << w->metaObject()->className();
    }
    // The same call reaches different palette roles: Base behind the text of a field, Window for a
    // box. A child widget does not fill its own Window background unless autoFillBackground is on,
    // so the box needs that as well.
    EXPECT_EQ(edit->palette().color(QPalette::Base), blue);
    EXPECT_EQ(box->palette().color(QPalette::Window), blue);
    EXPECT_TRUE(box->autoFillBackground());
    EXPECT_TRUE(HasColorProperty(edit));
    EXPECT_FALSE(HasColorProperty(button));
}

TEST(ReadOnlyProperty, isQtsReadOnlyWhereTheClassHasIt)
{
    QWidget window;
    auto *edit = new QLineEdit(&window);
    auto *combo = new TComboEdit(&window);
    auto *box = new QGroupBox(&window);
    EXPECT_TRUE(SetReadOnlyProperty(edit, true));
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_TRUE(SetReadOnlyProperty(combo, true));
    EXPECT_TRUE(combo->ReadOnly());
    EXPECT_FALSE(HasReadOnlyProperty(box));
    // The result tells the caller that the class has no such property, so nothing was set.
    EXPECT_FALSE(SetReadOnlyProperty(box, true));
}

TEST(TabStop, offLetsTabPassTheControlByWhileAClickStillFocusesIt)
{
    QWidget window;
    auto *first = new QLineEdit(&window);
    auto *skipped = new QLineEdit(&window);
    auto *last = new QLineEdit(&window);
    first->setGeometry(0, 0, 100, 20);
    skipped->setGeometry(0, 30, 100, 20);
    last->setGeometry(0, 60, 100, 20);
    SetTabStop(skipped, false);
    EXPECT_FALSE(TabStop(skipped));
    activate(window);
    first->setFocus(Qt::TabFocusReason);
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), last);
    // Taking the tab stop away must leave click focus in place.
    QTest::mouseClick(skipped, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), skipped);
    SetTabStop(skipped, true);
    EXPECT_TRUE(TabStop(skipped));
}

TEST(TabStop, ofAnEditWithAButtonReachesItsEdit)
{
    TComboEdit edit;
    // The inner edit is what takes the focus, so the policy has to change there and not just on
    // the outer widget.
    SetTabStop(&edit, false);
    EXPECT_FALSE(edit.Edit()->focusPolicy() & Qt::TabFocus);
    EXPECT_TRUE(edit.Edit()->focusPolicy() & Qt::ClickFocus);
}

TEST(TabOrder, movesAControlAndRenumbersItsSiblings)
{
    QWidget window;
    auto *a = new QLineEdit(&window);
    auto *label = new QLabel(&window); // not windowed: no place in the order
    auto *b = new QLineEdit(&window);
    auto *c = new QLineEdit(&window);
    EXPECT_EQ(TabOrder(a), 0);
    EXPECT_EQ(TabOrder(b), 1);
    EXPECT_EQ(TabOrder(label), -1);
    // Moving c from place 2 to 0 pushes a and b one place back.
    SetTabOrder(c, 0);
    EXPECT_EQ(ChildrenInTabOrder(&window), (QList<QWidget *>{c, a, b}));
    // A place past the end means the last one, here 2.
    SetTabOrder(a, 9);
    EXPECT_EQ(ChildrenInTabOrder(&window), (QList<QWidget *>{c, b, a}));
    EXPECT_EQ(TabOrder(a), 2);
}

TEST(TabOrder, makesTheFocusChainRunThroughContainersInTheirOrder)
{
    QWidget window;
    // The second panel and the edit y are created first on purpose: creation order would give the
    // wrong chain, so the result must come from SetTabOrder.
    auto *panel2 = new QFrame(&window);
    auto *panel1 = new QFrame(&window);
    auto *y = new QLineEdit(panel1);
    auto *x = new QLineEdit(panel1);
    auto *z = new QLineEdit(panel2);
    SetTabOrder(panel1, 0);
    SetTabOrder(x, 0);
    // Carries the places over into Qt's focus chain. After y, the last edit of the first panel, z
    // must follow directly, with no panel in between.
    ApplyTabOrder(&window);
    EXPECT_EQ(x->nextInFocusChain(), y);
    EXPECT_EQ(y->nextInFocusChain(), z);
}

} // namespace
