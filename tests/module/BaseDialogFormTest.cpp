// The dialog base: header and footer, Enter and the five characters, tab order by
// position and the read-only look.

#include "Base_DlgForm.h"

#include "ActiveWindow.h"
#include "ControlProperties.h"
#include "TComboEdit.h"
#include "TCurrencyEdit.h"
#include "TMemo.h"
#include "CaseName.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;

// Sits beside QString in the global namespace because GoogleTest finds PrintTo by
// argument-dependent lookup; inside the unnamed namespace below it would not be found for QString.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// A descendant with one band of fields between header and footer.
class FieldsDialog : public TBaseDialogForm
{
public:
    // The DeferCreate tag goes with the explicit FormCreate call at the end of this constructor:
    // the band and the optional picture must exist before FormCreate numbers the bands and looks
    // at the header picture.
    explicit FieldsDialog(bool pictureOfItsOwn = false)
        : TBaseDialogForm(nullptr, DeferCreate{})
    {
        auto *holder = new QWidget(this);
        auto *layout = new QVBoxLayout(holder);
        band = new QFrame(holder);
        band->setFixedHeight(150);
        layout->addWidget(band);
        // The fields are created column by column: edit, combo, date, then number, button, memo.
        // The successors that the Enter tests expect follow this order and not the rows, where
        // number at (120, 10) would come straight after edit at (10, 10). Creating them in another
        // order changes what those tests should expect.
        edit = new QLineEdit(band);
        edit->setGeometry(10, 10, 100, 20);
        combo = new QComboBox(band);
        combo->setEditable(true);
        combo->setGeometry(10, 40, 100, 20);
        date = new QDateEdit(band);
        date->setGeometry(10, 70, 100, 20);
        number = new TCurrencyEdit(band);
        number->setGeometry(120, 10, 100, 20);
        button = new TComboEdit(band);
        button->setGeometry(120, 40, 100, 20);
        memo = new TMemo(band);
        memo->setGeometry(120, 70, 200, 60);
        AddBands(holder);
        // Has to happen before FormCreate, which gives the header its default icon when it finds
        // none.
        if (pictureOfItsOwn) {
            QPixmap picture(20, 20);
            picture.fill(Qt::red);
            ImageTool->setPixmap(picture);
        }
        FormCreate(this);
    }

    QFrame *band;
    QLineEdit *edit;
    QComboBox *combo;
    QDateEdit *date;
    TCurrencyEdit *number;
    TComboEdit *button;
    TMemo *memo;
};

// Checks the bare base form, built without deferral. With no band in between, the footer has tab
// order 1; FieldsDialog below adds one band and so moves it to 2.
TEST(BaseDialogForm, hasTheResourcesBandsAndButtons)
{
    QWidget owner;
    TBaseDialogForm form(&owner);
    EXPECT_TRUE(form.isWindow());
    EXPECT_EQ(form.windowType(), Qt::Dialog);
    EXPECT_EQ(form.windowTitle(), u"BaseDialogForm"_s);
    EXPECT_EQ(form.size(), QSize(392, 280));
    EXPECT_EQ(form.PanelHead->minimumHeight(), 48);
    EXPECT_EQ(form.PanelFoot->minimumHeight(), 41);
    EXPECT_EQ(form.BBtnOK->text(), u"确定"_s);
    EXPECT_EQ(form.BBtnCancel->text(), u"取消"_s);
    EXPECT_EQ(form.BBtnOK->geometry(), QRect(217, 8, 73, 25));
    EXPECT_EQ(form.BBtnCancel->geometry(), QRect(297, 8, 73, 25));
    EXPECT_FALSE(form.BBtnOK->icon().isNull());
    EXPECT_FALSE(form.BBtnCancel->icon().isNull());
    EXPECT_EQ(form.BorderStyle(), TBaseDialogForm::bsDialog);
    EXPECT_EQ(form.FormStyle(), TBaseDialogForm::fsNormal);
    EXPECT_TRUE(form.KeyPreview());
    EXPECT_TRUE(form.LabelTitle->font().bold());
    // Header first, footer second.
    EXPECT_EQ(TabOrder(form.PanelHead), 0);
    EXPECT_EQ(TabOrder(form.PanelFoot), 1);
    EXPECT_EQ(TabOrder(form.BBtnOK), 0);
    EXPECT_EQ(TabOrder(form.BBtnCancel), 1);
}

// Each bit button shows the left half of its glyph when enabled and the right half when
// disabled, in the second dialog as in the first.
TEST(BaseDialogForm, showsEachHalfOfTheButtonGlyphsInEveryDialog)
{
    // A pointer to member selects the button, so the same checks run on OK and Cancel, each
    // against its own glyph resource.
    for (const auto &[resource, pick] :
         {std::pair{u":/Base_DlgForm/BBtnOK"_s, &TBaseDialogForm::BBtnOK},
          std::pair{u":/Base_DlgForm/BBtnCancel"_s, &TBaseDialogForm::BBtnCancel}}) {
        const QPixmap glyph = TransparentBitmap(resource);
        // The glyph is two squares side by side, so its height is also the width of one half: the
        // enabled picture starts at x = 0 and the disabled one at x = side.
        const int side = glyph.height();
        ASSERT_EQ(glyph.width(), 2 * side) << resource.toStdString();
        const QImage enabled = glyph.copy(0, 0, side, side).toImage();
        const QImage disabled = glyph.copy(side, 0, side, side).toImage();
        // If the halves were equal, the comparisons below could not tell which of them the icon
        // shows.
        ASSERT_NE(enabled, disabled);
        // The second round builds a new dialog after the first is destroyed, so a glyph altered or
        // used up by the first dialog would show here.
        for (int round = 0; round < 2; ++round) {
            TBaseDialogForm form;
            const QIcon icon = (form.*pick)->icon();
            EXPECT_EQ(icon.pixmap(side, side, QIcon::Normal).toImage(), enabled) << round;
            EXPECT_EQ(icon.pixmap(side, side, QIcon::Disabled).toImage(), disabled) << round;
        }
    }
}

// The 38 x 48 picture is larger than the 32 x 40 label, hence the scaled contents. The label also
// sits at y = 3 here, against y = 1 when a descendant brings its own picture.
TEST(BaseDialogForm, loadsTheDefaultHeaderIconWhenItHasNone)
{
    TBaseDialogForm form;
    EXPECT_EQ(form.ImageTool->geometry(), QRect(10, 3, 32, 40));
    ASSERT_FALSE(form.ImageTool->pixmap().isNull());
    EXPECT_EQ(form.ImageTool->pixmap().size(), QSize(38, 48));
    EXPECT_TRUE(form.ImageTool->hasScaledContents());
    // Transparent: its bottom-left colour is masked out.
    EXPECT_FALSE(form.ImageTool->pixmap().mask().isNull());
}

// The 20 x 20 picture set before FormCreate survives, and neither the move to y = 3 nor the
// scaling of the default icon is applied to it.
TEST(BaseDialogForm, keepsAPictureADescendantGaveItsHeader)
{
    FieldsDialog form(true);
    EXPECT_EQ(form.ImageTool->pixmap().size(), QSize(20, 20));
    EXPECT_EQ(form.ImageTool->geometry(), QRect(10, 1, 32, 40));
    EXPECT_FALSE(form.ImageTool->hasScaledContents());
}

// The distances to the right edge stay those of the 392 wide form: Cancel ends at 515 + 73 = 588,
// 22 short of 610, just as 297 + 73 = 370 is 22 short of 392. OK keeps its gap of 7 to Cancel. The
// bevel stretches over the full width and ends at 46 + 2 = 48, the header's minimum height.
TEST(BaseDialogForm, keepsTheFooterButtonsAtTheRightEdge)
{
    FieldsDialog form;
    form.setClientWidth(610);
    activate(form);
    EXPECT_EQ(form.BBtnOK->geometry(), QRect(435, 8, 73, 25));
    EXPECT_EQ(form.BBtnCancel->geometry(), QRect(515, 8, 73, 25));
    EXPECT_EQ(form.Bevel1->geometry(), QRect(0, 46, 610, 2));
}

TEST(BaseDialogForm, numbersItsBandsByPositionAndChainsTheFocusThroughThem)
{
    FieldsDialog form;
    EXPECT_EQ(TabOrder(form.PanelHead), 0);
    EXPECT_EQ(TabOrder(form.band), 1);
    EXPECT_EQ(TabOrder(form.PanelFoot), 2);
    activate(form);
    // The memo is the last field of its band, so Tab has to leave the band and land on the first
    // footer button instead of putting a tab character into the text.
    form.memo->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form.memo, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form.BBtnOK);
}

// The top edge decides first: a at (50, 10) comes before b at (10, 20) although it lies further
// right. Only at equal height does the left edge count, so c at (10, 10) comes before a. A null on
// either side compares as equal.
TEST(CompareControlPos, ordersTopToBottomThenLeftToRight)
{
    QWidget parent;
    QWidget a(&parent), b(&parent), c(&parent);
    a.move(50, 10);
    b.move(10, 20);
    c.move(10, 10);
    EXPECT_LT(CompareControlPos(&a, &b), 0);
    EXPECT_GT(CompareControlPos(&a, &c), 0);
    EXPECT_LT(CompareControlPos(&c, &a), 0);
    EXPECT_EQ(CompareControlPos(&a, &a), 0);
    EXPECT_EQ(CompareControlPos(&a, nullptr), 0);
    EXPECT_EQ(CompareControlPos(nullptr, &b), 0);
}

// ---- Keys ----

struct KeyCase
{
    const char *name;
    // Functions rather than widget pointers, because the cases are created before the dialog of
    // each test exists. The lambdas must stay without captures to convert to these types.
    QWidget *(*control)(FieldsDialog &);
    // Gives the widget that should hold the focus after Enter.
    QWidget *(*next)(FieldsDialog &);
};

void PrintTo(const KeyCase &c, std::ostream *os)
{
    *os << c.name;
}

class EnterKey : public testing::TestWithParam<KeyCase>
{};

// Enter acts as a move to the next field. The two counters catch both ways in which it could
// confirm the dialog instead: a click on OK, or an accept that bypasses the button.
TEST_P(EnterKey, movesToTheNextFieldAndNeverPressesOK)
{
    FieldsDialog form;
    int accepted = 0;
    QObject::connect(&form, &QDialog::accepted, [&accepted] { ++accepted; });
    int okClicks = 0;
    QObject::connect(form.BBtnOK, &QPushButton::clicked, [&okClicks] { ++okClicks; });
    activate(form);
    QWidget *control = GetParam().control(form);
    control->setFocus(Qt::TabFocusReason);
    // The key goes to the widget that really took the focus, since a composite control may pass it
    // on to an inner editor.
    QWidget *receiver = QApplication::focusWidget();
    QTest::keyClick(receiver, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), GetParam().next(form));
    EXPECT_EQ(okClicks, 0);
    EXPECT_EQ(accepted, 0);
    // QDialog presses a default or auto-default button on Enter, and a QPushButton inside a dialog
    // is auto-default unless told otherwise, so both flags have to be off.
    EXPECT_FALSE(form.BBtnOK->isDefault());
    EXPECT_FALSE(form.BBtnOK->autoDefault());
}

INSTANTIATE_TEST_SUITE_P(Controls, EnterKey,
                         testing::Values(KeyCase{"PlainEdit", [](FieldsDialog &f) -> QWidget * { return f.edit; },
                                                 [](FieldsDialog &f) -> QWidget * { return f.combo; }},
                                         KeyCase{"EditableCombo", [](FieldsDialog &f) -> QWidget * { return f.combo; },
                                                 [](FieldsDialog &f) -> QWidget * { return f.date; }},
                                         KeyCase{"NumericEdit", [](FieldsDialog &f) -> QWidget * { return f.number; },
                                                 [](FieldsDialog &f) -> QWidget * { return f.button->Edit(); }},
                                         KeyCase{"MemoWithoutReturns",
                                                 [](FieldsDialog &f) -> QWidget * {
                                                     // Without this the memo would keep Return for a line
                                                     // break, as the next test shows, and the focus would
                                                     // not move.
                                                     f.memo->setWantReturns(false);
                                                     return f.memo;
                                                 },
                                                 [](FieldsDialog &f) -> QWidget * { return f.BBtnOK; }}),
                         caseName);

// Leaves WantReturns at its default, in which Return belongs to the memo: a, Return, b gives two
// lines and the focus stays.
TEST(EnterKeyInAMemo, thatWantsReturnsBreaksTheLine)
{
    FieldsDialog form;
    activate(form);
    form.memo->setFocus();
    QTest::keyClicks(form.memo, u"a"_s);
    QTest::keyClick(form.memo, Qt::Key_Return);
    QTest::keyClicks(form.memo, u"b"_s);
    EXPECT_EQ(form.memo->Text(), u"a\nb"_s);
    EXPECT_EQ(QApplication::focusWidget(), form.memo);
}

// The exception to moving on: with a button focused, Enter clicks that button. Rejected is 0,
// which is also the result a fresh QDialog starts with, so the hidden form is the stronger sign
// that Cancel worked.
TEST(EnterKeyOnAButton, pressesTheButtonThatHasTheFocus)
{
    FieldsDialog form;
    int okClicks = 0;
    QObject::connect(form.BBtnOK, &QPushButton::clicked, [&okClicks] { ++okClicks; });
    activate(form);
    form.BBtnOK->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form.BBtnOK, Qt::Key_Return);
    EXPECT_EQ(okClicks, 1);
    form.BBtnCancel->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form.BBtnCancel, Qt::Key_Return);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_FALSE(form.isVisible());
}

struct StyleCase
{
    const char *name;
    TBaseDialogForm::TFormStyle formStyle;
    TBaseDialogForm::TFormBorderStyle borderStyle;
};

void PrintTo(const StyleCase &c, std::ostream *os)
{
    *os << c.name;
}

class EnterKeyOnOtherForms : public testing::TestWithParam<StyleCase>
{};

// Each case departs from the pair fsNormal and bsDialog in one of its two values, and that is
// enough for FormKeyPress to leave both key and focus alone.
TEST_P(EnterKeyOnOtherForms, isLeftToTheControl)
{
    QWidget owner;
    FieldsDialog form;
    // The flags are passed along because the setParent overload without them resets the window
    // flags, which would turn the dialog into an embedded child.
    form.setParent(&owner, form.windowFlags());
    form.setFormStyle(GetParam().formStyle);
    form.setBorderStyle(GetParam().borderStyle);
    // Whatever its style, the form stays a window of its own over its owner.
    EXPECT_TRUE(form.isWindow());
    activate(form);
    form.edit->setFocus(Qt::TabFocusReason);
    // 13 is the carriage return. FormKeyPress takes the character by reference, so an unchanged
    // value afterwards means that the key was left for the control.
    QChar key(13);
    form.FormKeyPress(&form, key);
    EXPECT_EQ(key, QChar(13));
    EXPECT_EQ(QApplication::focusWidget(), form.edit);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, EnterKeyOnOtherForms,
    testing::Values(StyleCase{"Sizeable", TBaseDialogForm::fsNormal, TBaseDialogForm::bsSizeable},
                    StyleCase{"Single", TBaseDialogForm::fsNormal, TBaseDialogForm::bsSingle},
                    StyleCase{"StayOnTop", TBaseDialogForm::fsStayOnTop, TBaseDialogForm::bsDialog},
                    StyleCase{"ToolWindow", TBaseDialogForm::fsNormal, TBaseDialogForm::bsToolWindow},
                    StyleCase{"NoBorder", TBaseDialogForm::fsNormal, TBaseDialogForm::bsNone}),
    caseName);

// The counterpart to the cases above: on a normal dialog the character comes back as 0, which
// marks it as used up, and the focus goes from edit to combo.
TEST(FormKeyPress, discardsEnterOnANormalDialogAndMovesOn)
{
    FieldsDialog form;
    activate(form);
    form.edit->setFocus(Qt::TabFocusReason);
    QChar key(13);
    form.FormKeyPress(&form, key);
    EXPECT_EQ(key, QChar(0));
    EXPECT_EQ(QApplication::focusWidget(), form.combo);
}

// The same seven characters go into each control. The plain edit box drops the five in the middle
// and keeps "ab"; the others keep the whole string.
TEST(FiveCharacters, areRefusedInAPlainEditBoxOnly)
{
    FieldsDialog form;
    activate(form);
    const QString typed = u"a\"&'<>b"_s;
    form.edit->setFocus();
    QTest::keyClicks(form.edit, typed);
    EXPECT_EQ(form.edit->text(), u"ab"_s);

    form.combo->setFocus();
    QTest::keyClicks(form.combo, typed);
    EXPECT_EQ(form.combo->currentText(), typed);

    form.memo->setFocus();
    QTest::keyClicks(form.memo, typed);
    EXPECT_EQ(form.memo->Text(), typed);

    form.button->setFocus();
    QTest::keyClicks(form.button->Edit(), typed);
    EXPECT_EQ(form.button->Text(), typed);
}

// Being a QLineEdit is not enough to count as plain: the inner editors of the combo box, the date
// field and the button edit are exempt, and so is the numeric edit.
TEST(FiveCharacters, reachTheLineEditsInsideOtherControls)
{
    FieldsDialog form;
    EXPECT_TRUE(IsPlainEditBox(form.edit));
    EXPECT_FALSE(IsPlainEditBox(form.combo->lineEdit()));
    EXPECT_FALSE(IsPlainEditBox(form.date->findChild<QLineEdit *>()));
    EXPECT_FALSE(IsPlainEditBox(form.number));
    EXPECT_FALSE(IsPlainEditBox(form.button->Edit()));
    EXPECT_FALSE(IsPlainEditBox(form.memo));
}

TEST(EscapeKey, closesTheDialogAsCancel)
{
    FieldsDialog form;
    activate(form);
    form.edit->setFocus();
    QTest::keyClick(form.edit, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

// ---- Read-only look ----

TEST(SetControlReadOnly, locksAFieldPaintsItPaleBlueAndTakesItOutOfTheTabOrder)
{
    TBaseDialogForm form;
    auto *edit = new QLineEdit(form.PanelHead);
    form.SetControlReadOnly(edit, true);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_FALSE(TabStop(edit));
    EXPECT_EQ(ControlColor(edit), QColor(216, 228, 248));

    // A colour set while the field is locked shows that unlocking paints it white and does not
    // bring back or keep whatever colour was there.
    SetControlColor(edit, Qt::yellow);
    form.SetControlReadOnly(edit, false);
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_TRUE(TabStop(edit));
    EXPECT_EQ(ControlColor(edit), QColor(Qt::white));
}

TEST(SetControlReadOnly, changesAPanelsTabStopButNotItsColour)
{
    TBaseDialogForm form;
    auto *panel = new QFrame(&form);
    // A QFrame takes no focus by default, so it needs a focus policy first for the loss of its tab
    // stop to be visible.
    panel->setFocusPolicy(Qt::StrongFocus);
    const QColor before = ControlColor(panel);
    form.SetControlReadOnly(panel, true);
    EXPECT_FALSE(TabStop(panel));
    EXPECT_EQ(ControlColor(panel), before);
    EXPECT_FALSE(panel->autoFillBackground());
}

// Buttons of both classes are locked by disabling them. A group box has no read-only state, so
// only its colour is checked.
TEST(SetControlReadOnly, disablesButtonsAndColoursControlsWithoutReadOnly)
{
    TBaseDialogForm form;
    auto *speed = new QToolButton(&form);
    auto *box = new QGroupBox(&form);
    form.SetControlReadOnly(form.BBtnOK, true);
    form.SetControlReadOnly(speed, true);
    form.SetControlReadOnly(box, true);
    EXPECT_FALSE(form.BBtnOK->isEnabled());
    EXPECT_FALSE(speed->isEnabled());
    EXPECT_EQ(ControlColor(box), QColor(216, 228, 248));
    form.SetControlReadOnly(form.BBtnOK, false);
    EXPECT_TRUE(form.BBtnOK->isEnabled());
}

// The memo stands after the plain QObject and the null pointer, so its locked state proves that
// the loop passes over them and does not stop there.
TEST(SetControlsReadOnly, skipsWhatIsNoControlAndHandlesTheRest)
{
    TBaseDialogForm form;
    auto *first = new QLineEdit(&form);
    QObject notAControl;
    auto *second = new TMemo(&form);
    form.SetControlsReadOnly({first, &notAControl, nullptr, second}, true);
    EXPECT_TRUE(first->isReadOnly());
    EXPECT_TRUE(second->isReadOnly());
    EXPECT_EQ(ControlColor(second), QColor(216, 228, 248));
}

} // namespace
