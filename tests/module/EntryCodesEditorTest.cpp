// The entry codes held against the editor's form: a radio button per business type
// with its caption and Tag whose click applies the type's rules, and the combo items
// with their values.

#include "EditorFixture.h"

#include "ControlProperties.h"
#include "TCurrencyEdit.h"
#include "TbwComboBoxValue.h"
#include "EntryCodes.h"
#include "ziVoduzuzazaDaradEditForm.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QTest>

#include <ostream>
#include <string>

using namespace Qt::StringLiterals;

namespace EntryCodes {

// Stands in the namespace of BusinessType because GoogleTest finds it through the type of its
// argument; elsewhere a failure would show the raw bytes of the row.
void PrintTo(const BusinessType &type, std::ostream *os)
{
    *os << type.code.text.toString().toStdString();
}

} // namespace EntryCodes

namespace {

std::string typeName(const testing::TestParamInfo<EntryCodes::BusinessType> &info)
{
    // Gives names such as Type4100. GoogleTest accepts only letters, digits and underscores here
    // and needs each name once, so two rows with the same code would not work.
    return "Type" + info.param.code.text.toString().toStdString();
}

QStringList editorItems(std::span<const EntryCodes::Code> table)
{
    // Keeps the order of the table, which the comparison with the combo items relies on.
    QStringList items;
    for (const EntryCodes::Code &code : table)
        items.append(code.editorItem.toString());
    return items;
}

QStringList codesOf(std::span<const EntryCodes::Code> table)
{
    QStringList codes;
    for (const EntryCodes::Code &code : table)
        codes.append(code.text.toString());
    return codes;
}

} // namespace

class EditorBusinessType : public EditorFixture, public testing::WithParamInterface<EntryCodes::BusinessType>
{};

TEST_P(EditorBusinessType, hasItsButtonWhoseClickAppliesTheTypesRules)
{
    const EntryCodes::BusinessType &type = GetParam();
    TUnderwriteTradeEditForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Searched below the group and not in the whole form, so a button of that name elsewhere would
    // not be taken for it.
    auto *button = form.gpbKind->findChild<QRadioButton *>(type.button.toString());
    ASSERT_NE(button, nullptr) << "no button " << type.button.toString().toStdString();
    EXPECT_EQ(button->parentWidget(), form.gpbKind);
    EXPECT_FALSE(button->isHidden());
    EXPECT_EQ(button->text(), type.code.editorItem.toString());
    EXPECT_EQ(button->property("Tag").toInt(), type.code.number());

    // A type other than the one the dialog opens with, first, so that the click is one.
    form.SetBusinessType(type.code.number() == 4104 ? 4100 : 4104);
    // A mark to tell the two rules apart: a type that frees the channel must leave the 1 in place,
    // one that fixes it must replace it with kOffExchange.
    form.cbTj->setValue(u"1"_s);
    click(button);
    ASSERT_TRUE(button->isChecked());
    EXPECT_EQ(form.GetBusinessType(), type.code.number());
    // isHidden() asks about the band's own state, so the result does not depend on whether its
    // parents are shown.
    EXPECT_EQ(!form.panel_2->isHidden(), type.rules.feeBand);
    EXPECT_EQ(!form.cbJsfs->isHidden(), type.rules.feeBand);
    EXPECT_EQ(!form.panel_4->isHidden(), type.rules.counterpartyBand);
    EXPECT_EQ(form.cbTj->ReadOnly(), !type.rules.channelFree);
    EXPECT_EQ(form.cbTj->Value(), type.rules.channelFree ? u"1"_s : EntryCodes::kOffExchange.toString());
    EXPECT_EQ(form.edtFY->isReadOnly(), type.rules.feeLocked);

    // No row has the number 0. Such a call must leave the checked button as it is, and not clear
    // the group.
    form.SetBusinessType(0);
    EXPECT_EQ(form.GetBusinessType(), type.code.number());
}

// Takes its cases from the table itself, so a row added there is tested without a change here.
INSTANTIATE_TEST_SUITE_P(EveryType, EditorBusinessType, testing::ValuesIn(EntryCodes::kBusinessTypes), typeName);

using EditorCodes = EditorFixture;

TEST_F(EditorCodes, theTypeBoxHoldsOneButtonPerTypeAndNoOther)
{
    TUnderwriteTradeEditForm form;
    const QList<QRadioButton *> buttons = form.gpbKind->findChildren<QRadioButton *>();
    // The test above goes from the table to the buttons; this one goes the other way. The count
    // and the lookup by Tag together find a button that has no row in the table.
    EXPECT_EQ(buttons.size(), qsizetype(std::size(EntryCodes::kBusinessTypes)));
    for (const QRadioButton *button : buttons) {
        const EntryCodes::BusinessType *type = EntryCodes::FindBusinessType(button->property("Tag").toInt());
        ASSERT_NE(type, nullptr) << button->objectName().toStdString();
        EXPECT_EQ(button->objectName(), type->button.toString());
    }
}

TEST_F(EditorCodes, theCombosOfferTheEditorsItemsWithTheStoredCodes)
{
    TUnderwriteTradeEditForm form;
    // Items and values are two lists matched by position. Comparing both with the same table in
    // order makes sure that a caption does not end up with the code of its neighbour.
    EXPECT_EQ(form.cbCxs->Items(), editorItems(EntryCodes::kRoles));
    EXPECT_EQ(form.cbCxs->Values(), codesOf(EntryCodes::kRoles));
    EXPECT_EQ(form.cbTj->Items(), editorItems(EntryCodes::kChannels));
    EXPECT_EQ(form.cbTj->Values(), codesOf(EntryCodes::kChannels));
    EXPECT_EQ(form.cbJsfs->Items(), editorItems(EntryCodes::kSettlements));
    EXPECT_EQ(form.cbJsfs->Values(), codesOf(EntryCodes::kSettlements));
}
