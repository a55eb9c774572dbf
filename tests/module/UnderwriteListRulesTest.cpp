/*
 * Checks the rules behind the underwriting list without opening a screen: the labels for stored
 * codes, the default date range, which commands are enabled, the exact parameter texts sent to the
 * services, and the totals line under the list. Most rules are plain functions compared with
 * tables of cases; those on rows get small recordsets built in memory. The enabling rules take the
 * grant as a function, so the tests can also count how often it is asked for.
 */
#include "UnderwriteListRules.h"
#include "UnderwriteListTotals.h"
#include "ValueParser.h"
#include "CaseName.h"

#include <gtest/gtest.h>

#include <string>

using namespace Qt::StringLiterals;
namespace Rules = UnderwriteListRules;

namespace {

// Finds the table of the field, then the label at the code's position. An unknown field or code
// gives a null text, which differs from each expected label and so fails the case.
QString labelOf(const QString &field, const QString &code)
{
    for (const Rules::CodeLabels &table : Rules::FixedCodeLabels()) {
        if (table.field == field) {
            const qsizetype at = table.codes.indexOf(code);
            return at >= 0 ? table.labels.value(at) : QString();
        }
    }
    return QString();
}

struct LabelCase
{
    const char *name;
    QString field;
    QString code;
    QString label;
};

class CodeLabelTable : public ::testing::TestWithParam<LabelCase>
{};

// These 18 rows serve two tests: each is looked up on its own, and their number must equal the
// number of codes in the tables. A new code therefore needs a row here.
const LabelCase kLabelCases[] = {
    {"role1", u"l_cxs"_s, u"1"_s, u"主承销商"_s},
    {"role2", u"l_cxs"_s, u"2"_s, u"分销商"_s},
    {"role3", u"l_cxs"_s, u"3"_s, u"副主承销商"_s},
    {"type4100", u"l_ywlb"_s, u"4100"_s, u"承销缴款"_s},
    {"type4101", u"l_ywlb"_s, u"4101"_s, u"分销卖出"_s},
    {"type4102", u"l_ywlb"_s, u"4102"_s, u"承销手续费到账"_s},
    {"type4103", u"l_ywlb"_s, u"4103"_s, u"分销手续费支付"_s},
    {"type4104", u"l_ywlb"_s, u"4104"_s, u"确认承销收益"_s},
    {"type4105", u"l_ywlb"_s, u"4105"_s, u"承销手续费收款挂账"_s},
    {"type4106", u"l_ywlb"_s, u"4106"_s, u"分销手续费付款挂账"_s},
    {"type4107", u"l_ywlb"_s, u"4107"_s, u"承销转入"_s},
    {"channel1", u"l_tj"_s, u"1"_s, u"上交所"_s},
    {"channel2", u"l_tj"_s, u"2"_s, u"深交所"_s},
    {"channel3", u"l_tj"_s, u"3"_s, u"网下"_s},
    {"settlement1", u"l_jsfs"_s, u"1"_s, u"见券付款"_s},
    {"settlement2", u"l_jsfs"_s, u"2"_s, u"见款付券"_s},
    {"settlement3", u"l_jsfs"_s, u"3"_s, u"券款对付"_s},
    {"settlement4", u"l_jsfs"_s, u"4"_s, u"纯券过户"_s},
};

} // namespace

TEST_P(CodeLabelTable, showsTheLabelOfEachCode)
{
    EXPECT_EQ(labelOf(GetParam().field, GetParam().code), GetParam().label);
}

INSTANTIATE_TEST_SUITE_P(ListColumns, CodeLabelTable, ::testing::ValuesIn(kLabelCases), caseName);

TEST(UnderwriteListRules, tablesHoldExactlyTheirCodesInOrder)
{
    QStringList fields;
    qsizetype codes = 0;
    for (const Rules::CodeLabels &table : Rules::FixedCodeLabels()) {
        fields << table.field;
        // Codes and labels are parallel lists joined by position, so a missing label would shift
        // or empty those after it.
        EXPECT_EQ(table.codes.size(), table.labels.size()) << table.field.toStdString();
        codes += table.codes.size();
    }
    EXPECT_EQ(fields, (QStringList{u"l_cxs"_s, u"l_ywlb"_s, u"l_tj"_s, u"l_jsfs"_s}));
    // Since each listed case is found by the other test, an equal total means that the tables hold
    // no further code: 3 + 8 + 3 + 4 = 18.
    EXPECT_EQ(codes, qsizetype(std::size(kLabelCases)));
    // l_sclb also shows labels but is not among the fixed tables, so it appears only here, at the
    // end.
    EXPECT_EQ(Rules::LabelColumns(), (QStringList{u"l_cxs"_s, u"l_ywlb"_s, u"l_tj"_s, u"l_jsfs"_s, u"l_sclb"_s}));
    EXPECT_EQ(Rules::NoCounterparty(), u"-1"_s);
}

namespace {

struct RangeCase
{
    const char *name;
    QDate account;
    QDate begin;
};

class DefaultRange : public ::testing::TestWithParam<RangeCase>
{};

} // namespace

TEST_P(DefaultRange, startsOneCalendarMonthBeforeTheAccountDate)
{
    // The same day one month earlier, or that month's last day when it is shorter: 2024-03-31
    // begins at 2024-02-29, and 2023-03-31 at 2023-02-28. The end stays the account date itself.
    const Rules::DateRange range = Rules::DefaultDateRange(DateTime::fromDate(GetParam().account));
    EXPECT_EQ(range.begin, DateTime::fromDate(GetParam().begin));
    EXPECT_EQ(range.end, DateTime::fromDate(GetParam().account));
}

INSTANTIATE_TEST_SUITE_P(AccountDates, DefaultRange,
                         ::testing::Values(RangeCase{"leapFebruary", {2024, 3, 31}, {2024, 2, 29}},
                                           RangeCase{"shortFebruary", {2023, 3, 31}, {2023, 2, 28}},
                                           RangeCase{"intoThePreviousYear", {2024, 1, 15}, {2023, 12, 15}},
                                           RangeCase{"thirtyDayMonth", {2024, 5, 31}, {2024, 4, 30}},
                                           RangeCase{"sameDay", {2024, 6, 10}, {2024, 5, 10}}),
                         caseName);

namespace {

struct EnablingCase
{
    const char *name;
    // As the case names show, 1 is the write grant, 2 the delete grant, 3 both and 0 none.
    int grant;
    Rules::ListState list;
    bool add, edit, del, import;
};

class CommandEnabling : public ::testing::TestWithParam<EnablingCase>
{};

using LS = Rules::ListState;

} // namespace

TEST_P(CommandEnabling, followsTheGrantAndTheList)
{
    const EnablingCase &c = GetParam();
    // The rules take a function and not a number, which lets them decide from the list's state
    // before they ask for the grant.
    const auto grant = [&] { return c.grant; };
    EXPECT_EQ(Rules::AddAllowed(c.list, grant), c.add);
    EXPECT_EQ(Rules::EditAllowed(c.list, grant), c.edit);
    EXPECT_EQ(Rules::DeleteAllowed(c.list, grant), c.del);
    // Import takes no list state: with the write grant it is allowed even while the list is not
    // loaded.
    EXPECT_EQ(Rules::ImportAllowed(grant), c.import);
}

// All four grants against all three list states. Adding needs the write grant and a loaded list,
// which may be empty; editing needs the write grant and rows; deleting needs the delete grant and
// rows, so grant 2 alone allows nothing else.
INSTANTIATE_TEST_SUITE_P(
    Grants, CommandEnabling,
    ::testing::Values(EnablingCase{"noGrantNotLoaded", 0, LS::NotLoaded, false, false, false, false},
                      EnablingCase{"noGrantEmpty", 0, LS::Empty, false, false, false, false},
                      EnablingCase{"noGrantWithRows", 0, LS::WithRows, false, false, false, false},
                      EnablingCase{"writeNotLoaded", 1, LS::NotLoaded, false, false, false, true},
                      EnablingCase{"writeEmpty", 1, LS::Empty, true, false, false, true},
                      EnablingCase{"writeWithRows", 1, LS::WithRows, true, true, false, true},
                      EnablingCase{"deleteNotLoaded", 2, LS::NotLoaded, false, false, false, false},
                      EnablingCase{"deleteEmpty", 2, LS::Empty, false, false, false, false},
                      EnablingCase{"deleteWithRows", 2, LS::WithRows, false, false, true, false},
                      EnablingCase{"bothNotLoaded", 3, LS::NotLoaded, false, false, false, true},
                      EnablingCase{"bothEmpty", 3, LS::Empty, true, false, false, true},
                      EnablingCase{"bothWithRows", 3, LS::WithRows, true, true, true, true}),
    caseName);

TEST(UnderwriteListRules, asksForTheGrantOnlyWhenTheListAllowsTheCommand)
{
    int asked = 0;
    const auto grant = [&] {
        ++asked;
        // Grants everything, so the refusals below can come only from the list's state.
        return 3;
    };
    EXPECT_FALSE(Rules::AddAllowed(LS::NotLoaded, grant));
    EXPECT_FALSE(Rules::EditAllowed(LS::Empty, grant));
    EXPECT_FALSE(Rules::DeleteAllowed(LS::NotLoaded, grant));
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(Rules::EditAllowed(LS::WithRows, grant));
    EXPECT_TRUE(Rules::ImportAllowed(grant));
    // One question for each of the two commands that the list's state allowed.
    EXPECT_EQ(asked, 2);
}

TEST(UnderwriteListRules, parameterTextsAreExactAndEscapeTheirValues)
{
    const DateTime begin = DateTime::fromDate(QDate(2024, 2, 29));
    // The time of day is there to show that it is dropped: 13:45 on 2024-03-31 is sent as
    // jsrq="2024-03-31".
    const DateTime end = DateTime::fromDateTime(QDateTime(QDate(2024, 3, 31), QTime(13, 45), Qt::UTC));
    EXPECT_EQ(Rules::ListQueryParams({u"1001"_s, begin, end, u"28"_s}),
              u"<Param fundid=\"1001\" ksrq=\"2024-02-29\" jsrq=\"2024-03-31\" zqnm=\"28\"/>"_s);
    EXPECT_EQ(Rules::ListQueryParams({QString(), begin, end, QString()}),
              u"<Param fundid=\"\" ksrq=\"2024-02-29\" jsrq=\"2024-03-31\" zqnm=\"\"/>"_s);
    // A value cannot end the attribute or add one.
    EXPECT_EQ(Rules::ListQueryParams({u"1\" x=\"&<"_s, begin, end, u"'"_s}),
              u"<Param fundid=\"1&quot; x=&quot;&amp;&lt;\" ksrq=\"2024-02-29\" jsrq=\"2024-03-31\" zqnm=\"'\"/>"_s);
    // Upper and lower case count in these comparisons: this text has "param" and "FundID" where
    // the list query has "Param" and "fundid".
    EXPECT_EQ(Rules::AccountCodeParams(u"1002"_s), u"<param FundID=\"1002\"/>"_s);
    EXPECT_EQ(Rules::AccountCodeParams(u"a\"b"_s), u"<param FundID=\"a&quot;b\"/>"_s);
    EXPECT_EQ(Rules::StockListParams(), u"<param ZQLB=\"\" SCLB=\"\"/>"_s);
    EXPECT_EQ(Rules::CounterpartyListParams(), u"<Param dsbh=\"\" lb=\"1\"/>"_s);
    EXPECT_EQ(Rules::CounterpartyColumnParams(), u"<Param lb=\"1\"/>"_s);
}

TEST(UnderwriteListRules, messageTitlesNameTheOperation)
{
    EXPECT_EQ(Rules::ListFailedTitle(), u"获取承分销业务列表"_s);
    EXPECT_EQ(Rules::CounterpartyFailedTitle(), u"获取交易对手"_s);
    EXPECT_EQ(Rules::AccountCodeFailedTitle(), u"获取本方账号信息"_s);
}

// ---- the 合计 line -----------------------------------------------------------------

namespace {

// Goes through the parser and not through double, so the digits of the literal arrive exactly.
// EXPECT does not stop the test: a literal that cannot be read is reported and the function still
// returns a value.
Decimal decimalOf(const char *text)
{
    Decimal value;
    EXPECT_EQ(ValueParser::parseDecimal(std::string_view(text), value), ValueParser::Status::Ok) << text;
    return value;
}

} // namespace

struct AmountTextCase
{
    const char *name;
    const char *plain;
    QString shown;
};

class TotalsAmountText : public ::testing::TestWithParam<AmountTextCase>
{};

TEST_P(TotalsAmountText, separatesThousandsAndKeepsEveryDecimal)
{
    const AmountTextCase &c = GetParam();
    // Two decimals are the minimum and further ones are kept without rounding: 0.5 becomes 0.50
    // and 12.3456 stays.
    EXPECT_EQ(UnderwriteListTotals::AmountText(decimalOf(c.plain)), c.shown);
}

// The last case is larger than 999,999,999,999.99, because a sum of several amounts may pass the
// limit set for one.
INSTANTIATE_TEST_SUITE_P(
    UnderwriteListTotals, TotalsAmountText,
    ::testing::Values(AmountTextCase{"zero", "0", u"0.00"_s}, AmountTextCase{"oneDecimal", "0.5", u"0.50"_s},
                      AmountTextCase{"fourDecimals", "12.3456", u"12.3456"_s},
                      AmountTextCase{"thousand", "1000", u"1,000.00"_s},
                      AmountTextCase{"millions", "1500000.5", u"1,500,000.50"_s},
                      AmountTextCase{"negative", "-1234.5", u"-1,234.50"_s},
                      AmountTextCase{"beyondTheSingleLimit", "2999999999999.97", u"2,999,999,999,999.97"_s}),
    caseName);

TEST(UnderwriteListTotals, countsTheRowsShownAndSumsExactlyWithoutTheNulls)
{
    RecordsetBuilder b({{u"L_ID"_s, FieldType::Integer}, {u"en_je"_s, FieldType::Currency},
                        {u"en_fy"_s, FieldType::Numeric}, {u"l_ztbh"_s, FieldType::Integer}});
    // A null pointer leaves the cell unset, which makes it Null and not zero.
    const auto add = [&b](int id, const char *amount, const char *fee, int book) {
        b.addRow();
        b.setInt(0, id);
        if (amount)
            b.setValue(1, QVariant::fromValue(decimalOf(amount)));
        if (fee)
            b.setValue(2, QVariant::fromValue(decimalOf(fee)));
        b.setInt(3, book);
    };
    // 0.1 + 0.2 in binary would not give 0.3.
    add(1, "0.1", "0.0001", 1001);
    add(2, "0.2", nullptr, 1001);
    add(3, "999999999999.99", "0.125", 1002);
    add(4, nullptr, "3", 1001);
    const RecordsetPtr rows = b.build();
    UnderwriteListTotals::Totals totals = UnderwriteListTotals::Of(*rows);
    // Rows 2 and 4 each have a Null and are still counted. The amounts add up to 0.1 + 0.2 +
    // 999999999999.99 = 1000000000000.29, the fees to 0.0001 + 0.125 + 3 = 3.1251.
    EXPECT_EQ(totals.entries, 4);
    EXPECT_EQ(UnderwriteListTotals::AmountText(totals.amount), u"1,000,000,000,000.29"_s);
    EXPECT_EQ(UnderwriteListTotals::Text(totals), u"合计：4条　金额：1,000,000,000,000.29　费用：3.1251"_s);

    // The filter decides what is shown, and so what is summed.
    rows->setFilter(u"l_ztbh=1001"_s);
    // Rows 1, 2 and 4 remain: the amounts give 0.1 + 0.2 = 0.30, the fees 0.0001 + 3 = 3.0001.
    totals = UnderwriteListTotals::Of(*rows);
    EXPECT_EQ(UnderwriteListTotals::Text(totals), u"合计：3条　金额：0.30　费用：3.0001"_s);
    rows->setFilter(u"l_ztbh=7"_s);
    // With no row left the sums show as 0.00 instead of being left out.
    EXPECT_EQ(UnderwriteListTotals::Text(UnderwriteListTotals::Of(*rows)), u"合计：0条　金额：0.00　费用：0.00"_s);
}

namespace {

RecordsetPtr listedRows()
{
    FieldDef revision{u"l_revision"_s, FieldType::Integer};
    // The revision travels with the rows although its column is marked hidden, so the rule has to
    // find it there too.
    revision.hidden = true;
    RecordsetBuilder b({{u"L_ID"_s, FieldType::Integer}, {u"vc_memo"_s, FieldType::Text}, revision});
    for (const auto &[id, rev] : {std::pair{11, 0}, std::pair{57, 3}, std::pair{80, 12}}) {
        b.addRow();
        b.setInt(0, id);
        b.setText(1, u"备注"_s);
        b.setInt(2, rev);
    }
    return b.build();
}

} // namespace

TEST(UnderwriteListRules, theDeleteSendsTheRevisionTheListCarriesOfTheEntry)
{
    const RecordsetPtr rows = listedRows();
    // On the current row and on any other.
    rows->setAbsolutePosition(2);
    // The current row is the second, entry 57. The other two are looked up before and after it, so
    // the search cannot depend on where the recordset stands.
    EXPECT_EQ(Rules::ListedRevision(*rows, 57), u"3"_s);
    EXPECT_EQ(Rules::ListedRevision(*rows, 80), u"12"_s);
    // Revision 0 is a real revision and gives the text "0", unlike an entry that is not listed.
    EXPECT_EQ(Rules::ListedRevision(*rows, 11), u"0"_s);
    // The lookup must leave the current row where it was, or the user's selection in the list
    // would move.
    EXPECT_EQ(rows->absolutePosition(), 2);
    EXPECT_EQ(Rules::ListedRevision(*rows, 99), QString());
    EXPECT_EQ(Rules::DeleteParams(57, Rules::ListedRevision(*rows, 57)), u"<Param id=\"57\" revision=\"3\" />"_s);
}

TEST(UnderwriteListRules, aListWithoutRevisionsDeletesAsTheFormatAlwaysHad)
{
    // The rowset has no l_revision column at all, which has to read as having no revision and not
    // as an error.
    RecordsetBuilder b({{u"L_ID"_s, FieldType::Integer}});
    b.addRow();
    b.setInt(0, 57);
    const RecordsetPtr rows = b.build();
    EXPECT_EQ(Rules::ListedRevision(*rows, 57), QString());
    // Without a revision the whole attribute is left out; it is not sent empty.
    EXPECT_EQ(Rules::DeleteParams(57, QString()), u"<Param id=\"57\" />"_s);
    EXPECT_EQ(Rules::DeleteFailedTitle(), u"承分销业务删除条目"_s);
}
