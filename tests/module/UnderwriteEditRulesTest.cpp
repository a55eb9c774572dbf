// The editor's rules with no window: business types, save documents, input checks.

#include "UnderwriteEditRules.h"
#include "ValueParser.h"
#include "CaseName.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>

#include <ostream>

using namespace Qt::StringLiterals;
using namespace UnderwriteEditRules;

// GoogleTest finds this overload through the namespace of the argument, and QString lives in the
// global one, so it has to stay outside the anonymous namespace below. With it a failed comparison
// shows the text in quotes, which also makes an empty string visible.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// One row of the type table: type and mode go into RulesFor, and rules holds the complete set of
// flags expected back.
struct TypeCase
{
    int type;
    int mode;
    FieldRules rules;
};

// Builds the name of a case from its two inputs, so 4100 in new mode becomes Type4100New.
// GoogleTest wants names that are unique within an instantiation, so a pair of type and mode may
// appear there once only.
std::string typeCaseName(const testing::TestParamInfo<TypeCase> &info)
{
    // The order has to follow the values of emNew, emEdit and emView, because mode is used
    // directly as the index; a mode outside these three has no name here.
    static const char *modes[] = {"New", "Edit", "View"};
    return "Type" + std::to_string(info.param.type) + modes[info.param.mode];
}

//                               feeBand channelFree counterparty feeLocked viewLock
constexpr FieldRules kPayment{true, false, true, false, false};
// Of the four flag sets, this one alone frees the channel and locks the fee. The fee band still
// shows, so the quantity beside the locked fee can be typed.
constexpr FieldRules kTraded{true, true, true, true, false};
// Differs from the payment set in the fee band alone: hidden here, while the counterparty stays.
constexpr FieldRules kFees{false, false, true, false, false};
// With all flags off, the counterparty band goes as well as the fee band; among the types below,
// 4104 alone expects this.
constexpr FieldRules kIncome{false, false, false, false, false};

// Works on its own copy, so the constants above stay as they are. It sets one flag and leaves the
// rest, which states the rule that viewing locks the fields but shows the same bands as the other
// modes.
FieldRules viewed(FieldRules rules)
{
    rules.lockForView = true;
    return rules;
}

class BusinessTypeRules : public testing::TestWithParam<TypeCase>
{};

// Compares flag by flag instead of the whole struct, so a failure names the flag that is wrong.
TEST_P(BusinessTypeRules, showLockAndForceTheFieldsOfTheType)
{
    const TypeCase &c = GetParam();
    const FieldRules rules = RulesFor(c.type, c.mode);
    EXPECT_EQ(rules.feeBand, c.rules.feeBand);
    EXPECT_EQ(rules.channelFree, c.rules.channelFree);
    EXPECT_EQ(rules.counterpartyBand, c.rules.counterpartyBand);
    EXPECT_EQ(rules.feeLocked, c.rules.feeLocked);
    EXPECT_EQ(rules.lockForView, c.rules.lockForView);
}

// New mode runs through 4100 to 4107. Edit and view take a selection of those types and expect the
// flags of new mode, with the view lock added for view. A type added to the rules needs its own
// rows here.
INSTANTIATE_TEST_SUITE_P(
    EveryTypeAndMode, BusinessTypeRules,
    testing::Values(TypeCase{4100, emNew, kPayment}, TypeCase{4101, emNew, kTraded},
                    TypeCase{4102, emNew, kFees}, TypeCase{4103, emNew, kFees},
                    TypeCase{4104, emNew, kIncome}, TypeCase{4105, emNew, kFees},
                    TypeCase{4106, emNew, kFees}, TypeCase{4107, emNew, kTraded},
                    TypeCase{4100, emEdit, kPayment}, TypeCase{4101, emEdit, kTraded},
                    TypeCase{4104, emEdit, kIncome}, TypeCase{4100, emView, viewed(kPayment)},
                    TypeCase{4101, emView, viewed(kTraded)}, TypeCase{4102, emView, viewed(kFees)},
                    TypeCase{4104, emView, viewed(kIncome)}, TypeCase{4107, emView, viewed(kTraded)}),
    typeCaseName);

// A plain TEST can share its suite name with the parameterized fixture, since the instantiated
// suite is registered with the prefix EveryTypeAndMode/. The flags expected for an unknown code
// equal those of kFees.
TEST(BusinessTypeRules, aCodeOutsideTheTableKeepsTheCounterpartyAndLocksTheChannel)
{
    // The parentheses around the braced value keep the preprocessor from splitting the macro's
    // arguments at its commas.
    EXPECT_EQ(RulesFor(0, emNew), (FieldRules{false, false, true, false, false}));
}

TEST(ModeCaptions, nameTheModeAndLeaveOthersEmpty)
{
    EXPECT_EQ(ModeCaption(emNew), u"新建－承分销业务"_s);
    EXPECT_EQ(ModeCaption(emEdit), u"编辑－承分销业务"_s);
    EXPECT_EQ(ModeCaption(emView), u"查看－承分销业务"_s);
    // An unknown mode yields no text instead of falling back to one of the three captions. Null
    // and empty strings compare equal in Qt, so either would pass.
    EXPECT_EQ(ModeCaption(3), QString());
}

TEST(CodeTables, carryTheEditorsCaptionsAndTheStoredValues)
{
    // Flattens a table into a single string, so one comparison covers values, captions and the
    // order of the items. In "1=1 主承销商" the first 1 is the stored value, and the caption after the
    // equals sign repeats the number.
    const auto pairs = [](const QList<CodeItem> &items) {
        QStringList out;
        for (const CodeItem &item : items)
            out.append(item.value + u'=' + item.caption);
        return out.join(u'|');
    };
    EXPECT_EQ(pairs(RoleItems()), u"1=1 主承销商|2=2 分销商|3=3 副主承销"_s);
    EXPECT_EQ(pairs(ChannelItems()), u"1=1 上交所|2=2 深交所|3=3 网下"_s);
    // Only this table has an item 0. Its caption is two spaces, so it looks blank in a list but
    // still carries a value, and the spaces count in the comparison.
    EXPECT_EQ(pairs(SettlementItems()), u"0=  |1=见券付款|2=见款付券|3=券款对付|4=纯券过户"_s);
}

struct SecurityCase
{
    const char *name;
    SecurityDetails details;
    bool offExchangeOnly;
};

// Without this, GoogleTest would print the parameter as raw bytes.
void PrintTo(const SecurityCase &c, std::ostream *os)
{
    *os << c.name;
}

class SecurityChannel : public testing::TestWithParam<SecurityCase>
{};

TEST_P(SecurityChannel, onlyTheDirectedConvertiblesOfTheBeijingExchangeAreOffExchangeOnly)
{
    EXPECT_EQ(OffExchangeOnly(GetParam().details), GetParam().offExchangeOnly);
}

// Each case that expects false changes exactly one of the three strings of the first case, the
// last one by leaving it null. So each string is shown to matter on its own, and no single one is
// enough.
INSTANTIATE_TEST_SUITE_P(Details, SecurityChannel,
                         testing::Values(SecurityCase{"BeijingDirectedConvertible", {u"52"_s, u"2"_s, u"4"_s}, true},
                                         SecurityCase{"BeijingBond", {u"52"_s, u"2"_s, u"1"_s}, false},
                                         SecurityCase{"BeijingStock", {u"52"_s, u"1"_s, u"4"_s}, false},
                                         SecurityCase{"ShanghaiWithTheSameKinds", {u"1"_s, u"2"_s, u"4"_s}, false},
                                         SecurityCase{"NoDetail", {u"52"_s, u"2"_s, QString()}, false}),
                         caseName);

TEST(Quoting, doublesEveryApostropheAndNothingElse)
{
    // Double quotes, ampersands and angle brackets pass through unchanged; escaping them is left
    // to the writing of the document.
    EXPECT_EQ(QuoteText(u"O'Neil's \"A\" & <B>"_s), u"O''Neil''s \"A\" & <B>"_s);
    // Apostrophes that are already doubled are not recognised: two become four. Text must
    // therefore be quoted once only on its way into a document.
    EXPECT_EQ(QuoteText(u"''"_s), u"''''"_s);
    EXPECT_EQ(QuoteText(QString()), QString());
}

// A value written as the text it is.
Decimal dec(const char *text)
{
    Decimal d;
    // A literal that does not parse is a mistake in the test data itself, so the run ends here
    // instead of comparing against a value that was never set.
    if (ValueParser::parseDecimal(text, d) != ValueParser::Status::Ok)
        std::abort();
    return d;
}

// Turns the text of a field into the form MoneyInput takes. Empty text becomes a zero value, text
// such as "1e" becomes nullopt, and anything else its parsed number, so the checks can tell a
// blank field from an invalid one.
std::optional<Decimal> typed(const QString &text)
{
    Decimal d;
    if (text.isEmpty())
        return Decimal();
    if (ValueParser::parseDecimal(QStringView(text), d) != ValueParser::Status::Ok)
        return std::nullopt;
    return d;
}

// A complete entry of type 4100 that the document cases alter. It sets neither id nor revision, so
// it stands for a new entry, and it leaves the band flags alone: the expected documents rely on
// the bands being shown by default.
EntryValues sampleEntry()
{
    EntryValues e;
    e.businessType = 4100;
    e.book = u"1001"_s;
    e.date = u"2026-12-01"_s;
    e.security = u"5"_s;
    e.securityName = u"甲债券"_s;
    e.fee = dec("12.5");
    e.quantity = dec("100");
    e.amount = dec("1000");
    e.role = u"1"_s;
    e.channel = u"3"_s;
    e.settlement = u"2"_s;
    e.ownAccount = u"B881001001"_s;
    e.counterparty = u"100001"_s;
    e.memo = u"备注"_s;
    return e;
}

struct DocumentCase
{
    const char *name;
    // Receives a freshly built sample and changes just what the case is about; an empty function
    // leaves the entry as it was typed.
    std::function<void(EntryValues &)> change;
    // The whole document as one literal, so attribute order, spacing and escaping are compared
    // along with the values.
    const char16_t *document;
};

void PrintTo(const DocumentCase &c, std::ostream *os)
{
    *os << c.name;
}

class SaveDocuments : public testing::TestWithParam<DocumentCase>
{};

TEST_P(SaveDocuments, carryTheEntryInTheFixedAttributeOrder)
{
    // Built anew for each case, so that no change carries over into the next.
    EntryValues entry = sampleEntry();
    GetParam().change(entry);
    EXPECT_EQ(SaveDocument(entry), QString::fromUtf16(GetParam().document));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, SaveDocuments,
    testing::Values(
        DocumentCase{"PaymentAsEntered", [](EntryValues &) {},
                     u"<Param ywlb=\"4100\" ztbh=\"1001\" date=\"2026-12-01\" zqnm=\"5\" zqmc=\"甲债券\" fy=\"12.5\" "
                     u"sl=\"100\" je=\"1000\" cxs=\"1\" tj=\"3\" jsfs=\"2\" bfzh=\"B881001001\" jyds=\"100001\" "
                     u"memo=\"备注\"/>"},
        DocumentCase{"IncomeSendsNoFeeSettlementAccountOrCounterparty",
                     [](EntryValues &e) {
                         // The sample's fee, quantity, settlement, account and counterparty stay
                         // in the entry; the flags alone decide what is sent. The hidden fee band
                         // turns 12.5 and 100 into 0, and the hidden counterparty sends -1 while
                         // the account is left empty.
                         e.businessType = 4104;
                         e.feeBandShown = false;
                         e.settlementShown = false;
                         e.counterpartyBandShown = false;
                     },
                     u"<Param ywlb=\"4104\" ztbh=\"1001\" date=\"2026-12-01\" zqnm=\"5\" zqmc=\"甲债券\" fy=\"0\" "
                     u"sl=\"0\" je=\"1000\" cxs=\"1\" tj=\"3\" jsfs=\"\" bfzh=\"\" jyds=\"-1\" memo=\"备注\"/>"},
        DocumentCase{"SaleSendsTheForcedFeeAndTheTypedQuantity",
                     [](EntryValues &e) {
                         // The zero fee is given as input here. The case shows that it does not
                         // take the quantity of the same band with it: 300 is still sent.
                         e.businessType = 4101;
                         e.fee = Decimal();
                         e.quantity = dec("300");
                         e.channel = u"1"_s;
                     },
                     u"<Param ywlb=\"4101\" ztbh=\"1001\" date=\"2026-12-01\" zqnm=\"5\" zqmc=\"甲债券\" fy=\"0\" "
                     u"sl=\"300\" je=\"1000\" cxs=\"1\" tj=\"1\" jsfs=\"2\" bfzh=\"B881001001\" jyds=\"100001\" "
                     u"memo=\"备注\"/>"},
        DocumentCase{"FeeReceivedSendsNoSettlementChosenBefore",
                     [](EntryValues &e) {
                         // Unlike the income case, the counterparty band still shows, so account
                         // and counterparty are sent. Only jsfs becomes empty, although the sample
                         // holds settlement 2.
                         e.businessType = 4102;
                         e.feeBandShown = false;
                         e.settlementShown = false;
                     },
                     u"<Param ywlb=\"4102\" ztbh=\"1001\" date=\"2026-12-01\" zqnm=\"5\" zqmc=\"甲债券\" fy=\"0\" "
                     u"sl=\"0\" je=\"1000\" cxs=\"1\" tj=\"3\" jsfs=\"\" bfzh=\"B881001001\" jyds=\"100001\" "
                     u"memo=\"备注\"/>"},
        DocumentCase{"CounterpartyNeverChosenIsEmpty", [](EntryValues &e) { e.counterparty.clear(); },
                     u"<Param ywlb=\"4100\" ztbh=\"1001\" date=\"2026-12-01\" zqnm=\"5\" zqmc=\"甲债券\" fy=\"12.5\" "
                     u"sl=\"100\" je=\"1000\" cxs=\"1\" tj=\"3\" jsfs=\"2\" bfzh=\"B881001001\" jyds=\"\" "
                     u"memo=\"备注\"/>"},
        DocumentCase{"NameQuotedThenEscapedMemoOnlyEscaped",
                     [](EntryValues &e) {
                         // The name has its apostrophe doubled as well as its markup escaped, the
                         // memo is only escaped. The > stays as it is in both, which XML allows
                         // inside an attribute value, while a double quote would end the attribute
                         // and becomes &quot;.
                         e.securityName = u"O'Neil<A&B>"_s;
                         e.memo = u"it's <1> & \"2\""_s;
                     },
                     u"<Param ywlb=\"4100\" ztbh=\"1001\" date=\"2026-12-01\" zqnm=\"5\" zqmc=\"O''Neil&lt;A&amp;B>\" "
                     u"fy=\"12.5\" sl=\"100\" je=\"1000\" cxs=\"1\" tj=\"3\" jsfs=\"2\" bfzh=\"B881001001\" "
                     u"jyds=\"100001\" memo=\"it's &lt;1> &amp; &quot;2&quot;\"/>"},
        DocumentCase{"MemoLineBreakSurvivesAsACharacterReference", [](EntryValues &e) { e.memo = u"第一行\n第二行"_s; },
                     u"<Param ywlb=\"4100\" ztbh=\"1001\" date=\"2026-12-01\" zqnm=\"5\" zqmc=\"甲债券\" fy=\"12.5\" "
                     u"sl=\"100\" je=\"1000\" cxs=\"1\" tj=\"3\" jsfs=\"2\" bfzh=\"B881001001\" jyds=\"100001\" "
                     u"memo=\"第一行&#10;第二行\"/>"},
        DocumentCase{"AmountsWithoutSeparatorsOrExponent",
                     [](EntryValues &e) {
                         // 2500000 must not turn into a form such as 2.5e+06, nor may 1234567.89
                         // gain thousands separators.
                         e.amount = dec("1234567.89");
                         e.fee = dec("0.125");
                         e.quantity = dec("2500000");
                     },
                     u"<Param ywlb=\"4100\" ztbh=\"1001\" date=\"2026-12-01\" zqnm=\"5\" zqmc=\"甲债券\" "
                     u"fy=\"0.125\" sl=\"2500000\" je=\"1234567.89\" cxs=\"1\" tj=\"3\" jsfs=\"2\" "
                     u"bfzh=\"B881001001\" jyds=\"100001\" memo=\"备注\"/>"},
        DocumentCase{"AmountsWithEveryDigit",
                     [](EntryValues &e) {
                         // This amount has sixteen significant digits, more than the fifteen a
                         // double is certain to keep, so a detour through floating point could
                         // change the text.
                         e.amount = dec("999999999999.9899");
                         e.fee = dec("0.003");
                         e.quantity = dec("1234567.891");
                     },
                     u"<Param ywlb=\"4100\" ztbh=\"1001\" date=\"2026-12-01\" zqnm=\"5\" zqmc=\"甲债券\" "
                     u"fy=\"0.003\" sl=\"1234567.891\" je=\"999999999999.9899\" cxs=\"1\" tj=\"3\" jsfs=\"2\" "
                     u"bfzh=\"B881001001\" jyds=\"100001\" memo=\"备注\"/>"},
        DocumentCase{"EditSendsTheKeyFirst", [](EntryValues &e) { e.id = 57; },
                     u"<Param id=\"57\" ywlb=\"4100\" ztbh=\"1001\" date=\"2026-12-01\" zqnm=\"5\" zqmc=\"甲债券\" "
                     u"fy=\"12.5\" sl=\"100\" je=\"1000\" cxs=\"1\" tj=\"3\" jsfs=\"2\" bfzh=\"B881001001\" "
                     u"jyds=\"100001\" memo=\"备注\"/>"},
        DocumentCase{"EditSendsTheLoadedRevisionLast",
                     [](EntryValues &e) {
                         // The revision is sent only when an id is present too. The case before
                         // this one has an id without a revision, the case after it a revision
                         // without an id, and neither document carries the attribute.
                         e.id = 57;
                         e.revision = u"3"_s;
                     },
                     u"<Param id=\"57\" ywlb=\"4100\" ztbh=\"1001\" date=\"2026-12-01\" zqnm=\"5\" zqmc=\"甲债券\" "
                     u"fy=\"12.5\" sl=\"100\" je=\"1000\" cxs=\"1\" tj=\"3\" jsfs=\"2\" bfzh=\"B881001001\" "
                     u"jyds=\"100001\" memo=\"备注\" revision=\"3\"/>"},
        DocumentCase{"NewEntrySendsNoRevision", [](EntryValues &e) { e.revision = u"3"_s; },
                     u"<Param ywlb=\"4100\" ztbh=\"1001\" date=\"2026-12-01\" zqnm=\"5\" zqmc=\"甲债券\" fy=\"12.5\" "
                     u"sl=\"100\" je=\"1000\" cxs=\"1\" tj=\"3\" jsfs=\"2\" bfzh=\"B881001001\" jyds=\"100001\" "
                     u"memo=\"备注\"/>"}),
    caseName);

// Keeps two states apart: an empty text means the band shows but nothing was chosen, while -1
// means the band is hidden, even if a number was chosen earlier.
TEST(CounterpartyValue, isTheChosenNumberOnlyWhileItsBandShows)
{
    EXPECT_EQ(CounterpartyValue(u"100001"_s, true), u"100001"_s);
    EXPECT_EQ(CounterpartyValue(QString(), true), QString());
    EXPECT_EQ(CounterpartyValue(u"100001"_s, false), u"-1"_s);
}

struct CheckCase
{
    const char *name;
    QString amount, fee, quantity; // as typed
    bool feeBand;
    QString security;
    // Whether the security is known is passed in as an answer, so the checks need no security
    // list.
    bool listed;
    // Holds nullopt where the input is expected to pass.
    std::optional<InputProblem> problem;
};

void PrintTo(const CheckCase &c, std::ostream *os)
{
    *os << c.name;
}

class InputChecks : public testing::TestWithParam<CheckCase>
{};

TEST_P(InputChecks, answerTheFirstThatFailsWithItsTextAndField)
{
    const CheckCase &c = GetParam();
    const MoneyInput money{typed(c.amount), typed(c.fee), typed(c.quantity), c.feeBand};
    const std::optional<InputProblem> problem = CheckInput(money, c.security, c.listed);
    // Has to be an ASSERT: if just one side held a problem, the lines below would read an empty
    // optional.
    ASSERT_EQ(problem.has_value(), c.problem.has_value());
    if (problem) {
        EXPECT_EQ(problem->message, c.problem->message);
        // Cast to int so that a failure prints a plain number for each field.
        EXPECT_EQ(int(problem->focus), int(c.problem->focus));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Order, InputChecks,
    testing::Values(
        CheckCase{"AmountZeroComesFirst", u"0"_s, u"-1"_s, u""_s, true, QString(), false,
                  InputProblem{InputField::Amount, u"金额应大于0"_s}},
        CheckCase{"AmountNegative", u"-1"_s, u""_s, u""_s, true, u"600000 x(SH)"_s, true,
                  InputProblem{InputField::Amount, u"金额应大于0"_s}},
        CheckCase{"AmountTooLarge", u"1e15"_s, u""_s, u""_s, true, u"600000 x(SH)"_s, true,
                  InputProblem{InputField::Amount, u"金额不能超过999,999,999,999.99"_s}},
        CheckCase{"AmountOfFiveDecimals", u"0.00001"_s, u""_s, u""_s, true, u"600000 x(SH)"_s, true,
                  InputProblem{InputField::Amount, u"金额的小数不能超过四位"_s}},
        CheckCase{"AmountThatIsNoNumber", u"1e"_s, u""_s, u""_s, true, u"600000 x(SH)"_s, true,
                  InputProblem{InputField::Amount, u"金额不是有效的数字"_s}},
        CheckCase{"NoSecurity", u"0.01"_s, u""_s, u""_s, true, QString(), false,
                  InputProblem{InputField::Security, u"请选择证券代码"_s}},
        CheckCase{"SecurityNotListed", u"10"_s, u""_s, u""_s, true, u"999999"_s, false,
                  InputProblem{InputField::Security, u"证券代码不存在"_s}},
        CheckCase{"NegativeFeeAfterTheSecurity", u"10"_s, u"-5"_s, u"1.00001"_s, true, u"600000 x(SH)"_s, true,
                  InputProblem{InputField::Fee, u"费用不能小于0"_s}},
        CheckCase{"QuantityOfFiveDecimals", u"10"_s, u"0"_s, u"1.00001"_s, true, u"600000 x(SH)"_s, true,
                  InputProblem{InputField::Quantity, u"数量的小数不能超过四位"_s}},
        CheckCase{"HiddenFeeBandIsNotChecked", u"10"_s, u"-5"_s, u"x"_s, false, u"600000 x(SH)"_s, true,
                  std::nullopt},
        CheckCase{"AllGood", u"0.003"_s, u"0.0001"_s, u"1234567.891"_s, true, u"600000 x(SH)"_s, true,
                  std::nullopt}),
    caseName);

TEST(InputChecks, areTitledAsTheSave)
{
    EXPECT_EQ(QString::fromUtf16(kCheckTitle), u"保存承分销业务条目"_s);
}

struct RefusalCase
{
    const char *name;
    QString refusal;
    // Empty for a refusal that concerns no single field.
    std::optional<InputField> field;
};

class SaveRefusals : public testing::TestWithParam<RefusalCase>
{};

// The service answers with text alone, so the field to point at has to be worked out from the
// wording.
TEST_P(SaveRefusals, nameTheFieldTheyAreAbout)
{
    const std::optional<InputField> field = FieldNamedBy(GetParam().refusal);
    ASSERT_EQ(field.has_value(), GetParam().field.has_value());
    if (field) {
        EXPECT_EQ(int(*field), int(*GetParam().field));
    }
}

// Some texts mention more than one field. The account refusal also contains 账套 but belongs to the
// own account, and the missing write grant begins with the user but belongs to the book. A changed
// wording in the service can therefore break the match. The last two rows name no field.
INSTANTIATE_TEST_SUITE_P(
    ServiceTexts, SaveRefusals,
    testing::Values(
        RefusalCase{"AmountRounded", u"金额保留四位小数后为0，应大于0"_s, InputField::Amount},
        RefusalCase{"FeeTooLarge", u"费用不能超过999,999,999,999.99"_s, InputField::Fee},
        RefusalCase{"QuantityNegative", u"数量不能小于0"_s, InputField::Quantity},
        RefusalCase{"SecurityGone", u"证券内码“4711”不存在"_s, InputField::Security},
        RefusalCase{"NameTooLong", u"证券名称不能超过100个字符"_s, InputField::Security},
        RefusalCase{"CounterpartyGone", u"交易对手“100099”不存在"_s, InputField::Counterparty},
        RefusalCase{"AccountOfAnotherBook", u"本方账号“B881002001”不是账套1001的账号"_s, InputField::OwnAccount},
        RefusalCase{"MemoTooLong", u"备注不能超过400个字符"_s, InputField::Memo},
        RefusalCase{"BeijingChannel", u"途径不正确，北交所目前只支持网下分销"_s, InputField::Channel},
        RefusalCase{"Role", u"承销商类别“4”不正确"_s, InputField::Role},
        RefusalCase{"Settlement", u"交收方式“5”不正确"_s, InputField::Settlement},
        RefusalCase{"Type", u"业务类型“4108”不正确"_s, InputField::BusinessType},
        RefusalCase{"Date", u"日期“2026-02-30”不正确"_s, InputField::Date},
        RefusalCase{"BookGone", u"账套“9999”不存在"_s, InputField::Book},
        RefusalCase{"NoWriteGrant", u"用户“clerk”没有账套1001的修改权限"_s, InputField::Book},
        RefusalCase{"ChangedMeanwhile", u"承分销业务条目“5”在打开后已由用户“clerk”于2026-12-01 09:30:00修改"_s,
                    std::nullopt},
        RefusalCase{"DatabaseBusy", u"数据库正忙，请稍后重试"_s, std::nullopt}),
    caseName);

} // namespace
