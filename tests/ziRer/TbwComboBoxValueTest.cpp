/*
 * Drives TbwComboBoxValue with key events and with its setters, and compares the caption, the
 * chosen index and the value paired with it. The fixture logs the value at each OnChange, which
 * separates changes by the user, which are reported, from changes by code, which are silent. Tests
 * without the fixture build boxes inside a window of their own to see when the line edit and the
 * drop-down come into being and which font and colour they take. One suite compares the size hints
 * of HostComboBox with those of a plain QComboBox.
 */
#include "TbwComboBoxValue.h"

#include "ControlProperties.h"
#include "DataError.h"
#include "bwMsgBox.h"
#include "CaseName.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace Qt::StringLiterals;

// It stands in the global namespace, where QString lives, so that gtest finds it by
// argument-dependent lookup and prints readable texts in failures. Inside the unnamed namespace
// below it would not be found.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// QTest::keyClicks knows ASCII only; this types any text, one key per character.
void typeText(QWidget *widget, const QString &text)
{
    // A QChar is one UTF-16 unit, so a character outside the basic plane would arrive as two key
    // events, each with half of it.
    for (QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

const QStringList kLabels{u"600000  远洋银行(SH)"_s, u"000001  安和银行(SZ)"_s, u"810001  北交定转01(BJ)"_s};
// Paired with kLabels by position. The third code is 4 and not 3, so a value cannot pass for an
// index plus one.
const QStringList kCodes{u"1"_s, u"2"_s, u"4"_s};

class ComboBoxValue : public ::testing::Test
{
protected:
    void SetUp() override
    {
        box.setItems(kLabels);
        box.setValues(kCodes);
        // Set after the items and values, so filling the box cannot leave entries in the log.
        box.OnChange = [this](QObject *sender) {
            EXPECT_EQ(sender, &box);
            changes.append(box.Value());
        };
        box.show();
        box.activateWindow();
        box.setFocus();
    }

    TbwComboBoxValue box;
    QStringList changes; // Value at each OnChange
};

struct ValueCase
{
    const char *name;
    QString value;
    // -1 when no entry has the value; the box then shows no text and answers an empty value.
    int index;
    QString text;
};

class ComboBoxValuePairs : public ComboBoxValue, public ::testing::WithParamInterface<ValueCase>
{};

} // namespace

TEST_F(ComboBoxValue, choosesNothingAtFirst)
{
    // A plain QComboBox chooses its first entry when it is filled, so -1 after SetUp has set three
    // items is behaviour of this class.
    EXPECT_EQ(box.ItemIndex(), -1);
    EXPECT_EQ(box.Value(), QString());
}

TEST_P(ComboBoxValuePairs, valueAndCaptionStayPaired)
{
    box.setValue(GetParam().value);
    EXPECT_EQ(box.ItemIndex(), GetParam().index);
    EXPECT_EQ(box.Text(), GetParam().text);
    EXPECT_EQ(box.Value(), GetParam().index >= 0 ? GetParam().value : QString());
    EXPECT_EQ(changes, QStringList()); // code raises no change
}

INSTANTIATE_TEST_SUITE_P(Values, ComboBoxValuePairs,
                         ::testing::Values(ValueCase{"second", u"2"_s, 1, kLabels[1]},
                                           ValueCase{"third", u"4"_s, 2, kLabels[2]},
                                           ValueCase{"first", u"1"_s, 0, kLabels[0]},
                                           ValueCase{"noEntryHasIt", u"99"_s, -1, QString()},
                                           ValueCase{"empty", QString(), -1, QString()}),
                         caseName);

TEST_F(ComboBoxValue, insertAndAddKeepCaptionsAndValuesAligned)
{
    // Both lists must shift together: the new pair takes index 0, the three old ones move to 1 to
    // 3, and the added one lands at 4.
    box.InsertItem(0, u"<全部>"_s, u"All"_s);
    box.AddItem(u"备注"_s, u"13"_s);
    EXPECT_EQ(box.Count(), 5);
    EXPECT_EQ(box.Items(), QStringList({u"<全部>"_s}) + kLabels + QStringList({u"备注"_s}));
    EXPECT_EQ(box.Values(), QStringList({u"All"_s}) + kCodes + QStringList({u"13"_s}));

    box.setItemIndex(0);
    EXPECT_EQ(box.Value(), u"All"_s);
    box.setValue(u"13"_s);
    EXPECT_EQ(box.ItemIndex(), 4);

    // Five entries have indexes 0 to 4, so 7 clears the choice instead of keeping the former one.
    box.setItemIndex(7);
    EXPECT_EQ(box.ItemIndex(), -1);
}

TEST_F(ComboBoxValue, typedTextGivesTheValueOfTheMatchingCaptionOnly)
{
    box.setValue(u"2"_s);
    // With everything selected, the first typed character replaces the old caption instead of
    // adding to it.
    box.lineEdit()->selectAll();
    typeText(box.lineEdit(), kLabels[0]);
    EXPECT_EQ(box.Text(), kLabels[0]);
    EXPECT_EQ(box.Value(), u"1"_s);
    // The caption has 16 characters, so 16 changes are due. Only the last one completes a caption,
    // and that is the one that must carry its code.
    EXPECT_EQ(changes.size(), kLabels[0].size()); // one change per keystroke
    EXPECT_EQ(changes.last(), u"1"_s);

    // Losing the closing bracket leaves a text that equals no caption, so the choice goes although
    // the text is still nearly whole.
    QTest::keyClick(box.lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(box.ItemIndex(), -1);
    EXPECT_EQ(box.Value(), QString());
    EXPECT_EQ(changes.last(), QString());
}

TEST_F(ComboBoxValue, withoutMatchTextTheChosenEntryCountsNotTheText)
{
    box.setMatchText(false);
    box.setValue(u"4"_s);
    box.lineEdit()->selectAll();
    typeText(box.lineEdit(), u"xyz"_s);
    EXPECT_EQ(box.Text(), u"xyz"_s);
    // The typed text equals no caption, yet the entry set by code still supplies the value.
    EXPECT_EQ(box.Value(), u"4"_s);
}

TEST_F(ComboBoxValue, aChoiceFromTheListRaisesChangeAndCodeDoesNot)
{
    box.setComboStyle(TbwComboBoxValue::csDropDownList);
    EXPECT_EQ(box.ComboStyle(), TbwComboBoxValue::csDropDownList);
    box.setValue(u"1"_s);
    box.setItemIndex(1);
    box.setItems(kLabels);
    box.setItemIndex(0);
    EXPECT_EQ(changes, QStringList());

    // Code left index 0 chosen, so one Down goes to index 1, whose code is 2, and is the first
    // change logged.
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(box.Value(), u"2"_s);
    EXPECT_EQ(changes, QStringList({u"2"_s}));
}

TEST_F(ComboBoxValue, readOnlyKeepsTheChoiceAgainstKeysWheelTypingAndDropDown)
{
    box.setValue(u"2"_s);
    box.setReadOnly(true);
    EXPECT_TRUE(box.property("readOnly").toBool());

    typeText(box.lineEdit(), u"abc"_s);
    QTest::keyClick(&box, Qt::Key_Down);
    box.showPopup();
    // The box must not open even when code asks for it, as showPopup is called directly here.
    EXPECT_FALSE(box.view()->isVisible());
    EXPECT_EQ(box.Text(), kLabels[1]);
    EXPECT_EQ(box.Value(), u"2"_s);

    box.setComboStyle(TbwComboBoxValue::csDropDownList);
    // The value is set again after the change of style, so the key checks start from a known
    // entry.
    box.setValue(u"2"_s);
    QTest::keyClick(&box, Qt::Key_Down);
    QTest::keyClick(&box, Qt::Key_Up);
    EXPECT_EQ(box.Value(), u"2"_s);
    // Down followed by Up would end on the same entry even if both keys worked, so the empty log
    // is what shows that neither did.
    EXPECT_EQ(changes, QStringList());

    box.setReadOnly(false);
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(box.Value(), u"4"_s);
}

TEST_F(ComboBoxValue, typingOffersEveryReserveEntryContainingTheText)
{
    box.setReserveItems(kLabels);
    box.setReserveValues(kCodes);
    QCompleter *completer = box.lineEdit()->completer();
    ASSERT_NE(completer, nullptr);

    // The counts follow from kLabels: 0000 is part of 600000 and 000001, but 810001 has only three
    // zeros in a row, so two entries are offered.
    const struct
    {
        QString typed;
        int offered;
    } cases[] = {
        {u"银行"_s, 2}, // inside the caption, not only its start
        {u"(bj)"_s, 1}, // in any case
        {u"0000"_s, 2},
        {u"上证"_s, 0},
    };
    for (const auto &c : cases) {
        box.lineEdit()->clear();
        typeText(box.lineEdit(), c.typed);
        EXPECT_EQ(completer->completionCount(), c.offered) << c.typed.toStdString();
    }

    // Choosing an offered entry chooses it in the box, also after code narrowed the list.
    box.Clear();
    // Clear empties only the list in use. The reserve stays, and typing goes on searching it.
    EXPECT_EQ(box.Count(), 0);
    EXPECT_EQ(box.ReserveItems(), kLabels);
    // The typing above has logged changes of its own, which would hide what the choice below
    // raises.
    changes.clear();
    box.lineEdit()->clear();
    typeText(box.lineEdit(), u"安和"_s);
    ASSERT_EQ(completer->completionCount(), 1);
    ASSERT_TRUE(completer->popup()->isVisible());
    QTest::keyClick(completer->popup(), Qt::Key_Down);
    QTest::keyClick(completer->popup(), Qt::Key_Return);
    // The box held no entries, so accepting the offer must bring back the whole reserve before the
    // entry can be chosen.
    EXPECT_EQ(box.Items(), kLabels);
    EXPECT_EQ(box.Text(), kLabels[1]);
    EXPECT_EQ(box.Value(), u"2"_s);
    EXPECT_EQ(changes.last(), u"2"_s);
}

TEST_F(ComboBoxValue, anErrorOfTheChangeHandlerIsShownAndTheBoxGoesOn)
{
    MsgBoxRecorder boxes;
    // An exception must not travel through Qt's event handling, so the box has to catch it while
    // it handles the key and turn it into a message.
    box.OnChange = [](QObject *) { throw DataError(u"列表无法读取"_s); };
    box.setComboStyle(TbwComboBoxValue::csDropDownList);
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(boxes.calls(),
              (QList<MsgBoxCall>{{u"列表无法读取"_s, QApplication::applicationDisplayName(), MsgBoxFlag::IconError}}));
    // Down from no choice takes index 0, and that choice stays although the handler failed.
    EXPECT_EQ(box.Value(), u"1"_s);
}

TEST_F(ComboBoxValue, dropDownAutoWidthShowsTheLongestItemWhole)
{
    box.setItems({u"1"_s, u"600000  一个名称很长很长很长很长的证券(SH)"_s});
    box.resize(60, box.height());
    box.setDropDownAutoWidth(true);
    box.showPopup();
    // The box is only 60 pixels wide, so the list has to grow beyond it for the long item to fit.
    EXPECT_GE(box.view()->viewport()->width(), box.view()->sizeHintForColumn(0));
    box.hidePopup();
    EXPECT_GE(box.DropDownWidth(), box.view()->sizeHintForColumn(0));
}

TEST_F(ComboBoxValue, aChoiceMadeByCodeShowsTheStartOfItsText)
{
    box.setItems({u"1"_s, u"112100411.IB  一个名称很长很长很长很长的证券(YH)"_s});
    box.resize(80, box.height());
    // The cursor goes to the start only while the box lacks the focus. A line edit scrolls to its
    // cursor, so one at the end would hide the beginning of a long text.
    box.clearFocus();
    box.setCurrentIndex(1);
    ASSERT_NE(box.lineEdit(), nullptr);
    EXPECT_EQ(box.lineEdit()->cursorPosition(), 0);

    // While the user is in the box the cursor stays where the typing put it.
    QApplication::setActiveWindow(&box);
    box.lineEdit()->setFocus();
    ASSERT_TRUE(box.lineEdit()->hasFocus());
    box.lineEdit()->end(false);
    // Index 1 is already chosen and choosing it again would change nothing, so the detour over 0
    // makes the text be set anew.
    box.setCurrentIndex(0);
    box.setCurrentIndex(1);
    EXPECT_EQ(box.lineEdit()->cursorPosition(), box.lineEdit()->text().size());
}

namespace {

// Whether Qt built the box's drop-down window (its list view lives in it).
bool builtDropDown(const QComboBox &box)
{
    // Searches the children because QComboBox::view() builds the drop-down when it is missing, so
    // asking through it would spoil the answer.
    return box.findChild<QAbstractItemView *>() != nullptr;
}

} // namespace

TEST(ComboBoxValueStyle, aBoxMadeAListRightAwayNeverBuildsALineEditOrItsDropDown)
{
    QWidget window;
    auto *box = new TbwComboBoxValue(&window);
    // The style has to come before anything asks for the line edit or shows the box, as either
    // makes the default box editable.
    box->setComboStyle(TbwComboBoxValue::csDropDownList);
    box->setItems(kLabels);
    box->setValues(kCodes);
    box->setValue(u"2"_s);
    SetControlColor(box, Qt::yellow);
    window.show();
    EXPECT_EQ(box->lineEdit(), nullptr);
    EXPECT_EQ(box->findChild<QLineEdit *>(), nullptr);
    EXPECT_FALSE(builtDropDown(*box));
    // The field colour is drawn by the box itself, in the application's style.
    EXPECT_TRUE(box->FieldLook());
    // A style sheet or a style of its own would make style() return another object than the
    // application's.
    EXPECT_EQ(box->style(), QApplication::style());
    EXPECT_EQ(ControlColor(box), QColor(Qt::yellow));

    box->showPopup();
    // Asked before view() is used, so it is showPopup that must have built the list.
    EXPECT_TRUE(builtDropDown(*box));
    EXPECT_TRUE(box->view()->isVisible());
    box->hidePopup();
}

TEST(ComboBoxValueStyle, theDefaultBoxTakesTypingOnceAskedOrShown)
{
    QWidget window;
    auto *asked = new TbwComboBoxValue(&window);
    auto *shown = new TbwComboBoxValue(&window);
    EXPECT_EQ(asked->ComboStyle(), TbwComboBoxValue::csDropDown);
    // Two ways lead to a line edit: this box is asked for it while hidden, the other one only gets
    // shown. Neither may build the drop-down.
    ASSERT_NE(asked->lineEdit(), nullptr);
    EXPECT_TRUE(asked->isEditable());
    window.show();
    EXPECT_TRUE(shown->isEditable());
    EXPECT_NE(shown->lineEdit(), nullptr);
    EXPECT_FALSE(builtDropDown(*asked));
    EXPECT_FALSE(builtDropDown(*shown));

    // A colour given while the style was still to come is one of a box to type into.
    auto *late = new TbwComboBoxValue(&window);
    SetControlColor(late, Qt::yellow);
    late->setComboStyle(TbwComboBoxValue::csDropDownList);
    // The order counts: the same colour set after the style gives FieldLook true in the test
    // above, while here it came first and the later style does not switch it on.
    EXPECT_FALSE(late->FieldLook());
}

namespace {

struct HintCase
{
    const char *name;
    int characters;
    bool editable;
    QString placeholder;
};

class HostComboBoxHints : public ::testing::TestWithParam<HintCase>
{};

} // namespace

// The size the host's boxes ask for is the one Qt gives for a box sized by its
// minimum contents length with room for an icon.
TEST_P(HostComboBoxHints, areThoseOfTheMinimumContentsLengthPolicy)
{
    QWidget window;
    auto *ours = new HostComboBox(&window);
    auto *qts = new QComboBox(&window);
    qts->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The cast gives both list elements one type, without which the loop's list could not be
    // deduced. Both boxes then get the same settings, and only the plain one was given a size
    // policy.
    for (QComboBox *box : {static_cast<QComboBox *>(ours), qts}) {
        box->setMinimumContentsLength(GetParam().characters);
        box->setEditable(GetParam().editable);
        box->setPlaceholderText(GetParam().placeholder);
        // One item is far longer than the minimum lengths, so a hint that followed the contents
        // would differ from the plain box's.
        box->addItems({u"600000  一个名称很长很长很长很长很长很长的证券(SH)"_s, u"1"_s});
    }
    EXPECT_EQ(ours->sizeHint(), qts->sizeHint());
    EXPECT_EQ(ours->minimumSizeHint(), qts->minimumSizeHint());
}

// The last placeholder has 14 characters against a minimum length of 4, which checks that both
// boxes treat a longer placeholder alike.
INSTANTIATE_TEST_SUITE_P(Boxes, HostComboBoxHints,
                         ::testing::Values(HintCase{"list", 12, false, QString()},
                                           HintCase{"typed", 8, true, QString()},
                                           HintCase{"noLength", 0, false, QString()},
                                           HintCase{"longPlaceholder", 4, false, u"请选择一个很长很长的账套名称"_s}),
                         caseName);

namespace {

// The texts the drop-down list holds, top to bottom.
QStringList listedTexts(QComboBox &box)
{
    QStringList texts;
    // Read through the view's own model rather than the box, so a list that opens with missing or
    // stale rows shows up. The call to view() builds the drop-down if needed.
    const QAbstractItemModel *model = box.view()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, box.modelColumn()).data().toString();
    return texts;
}

} // namespace

TEST(ComboBoxValueDropDown, aBoxNeverOpenedAnswersItsChoiceAndOpensOnEveryItem)
{
    for (const auto style : {TbwComboBoxValue::csDropDownList, TbwComboBoxValue::csDropDown}) {
        QWidget window;
        auto *box = new TbwComboBoxValue(&window);
        box->setComboStyle(style);
        box->setItems(kLabels);
        box->setValues(kCodes);
        box->setValue(u"4"_s);
        window.show();
        // Guards the checks that follow: they are about a box whose list does not exist yet, so
        // what it answers cannot come from the view.
        ASSERT_FALSE(builtDropDown(*box));
        EXPECT_EQ(box->Value(), u"4"_s);
        EXPECT_EQ(box->Text(), kLabels[2]);
        EXPECT_EQ(box->ItemIndex(), 2);
        EXPECT_EQ(box->currentText(), kLabels[2]);

        box->showPopup();
        EXPECT_TRUE(box->view()->isVisible());
        EXPECT_EQ(listedTexts(*box), kLabels);
        // The list must open on the entry chosen before it was built, here the third.
        EXPECT_EQ(box->view()->currentIndex().row(), 2);
        box->hidePopup();
        EXPECT_EQ(box->Value(), u"4"_s);
    }
}

TEST(ComboBoxValueDropDown, takesTheFontTheBoxWasGivenBeforeItWasBuilt)
{
    for (const auto style : {TbwComboBoxValue::csDropDownList, TbwComboBoxValue::csDropDown}) {
        QWidget window;
        auto *box = new TbwComboBoxValue(&window);
        box->setComboStyle(style);
        box->setItems(kLabels);
        box->setValues(kCodes);
        QFont font(u"Sans Serif"_s);
        font.setPixelSize(23);
        box->setFont(font);
        window.show();
        // A list box passes the font on when its drop-down is built, not before.
        if (style == TbwComboBoxValue::csDropDownList) {
            EXPECT_FALSE(builtDropDown(*box));
        }
        EXPECT_EQ(box->font().pixelSize(), 23);

        box->showPopup();
        EXPECT_EQ(box->view()->font().pixelSize(), 23);
        // The window around the list is checked as well, since it is a separate widget that could
        // keep another font.
        EXPECT_EQ(box->view()->window()->font().pixelSize(), 23);
        box->hidePopup();

        // A font given once the drop-down is there reaches it too.
        font.setPixelSize(17);
        box->setFont(font);
        EXPECT_EQ(box->view()->font().pixelSize(), 17);
    }
}
