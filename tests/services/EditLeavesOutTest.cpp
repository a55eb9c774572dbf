// A change whose text leaves out an attribute keeps that field as stored (as a change
// written before a column existed would), whichever attribute it is, while an
// attribute given empty is taken as sent; the entry it makes is checked as a whole, as
// a save of every field is. A new entry still needs every required attribute. On
// SQLite and on PostgreSQL.
#include "ServiceFixture.h"
#include "ServiceRegistry.h"

#include "Decimal.h"
#include "ValueParser.h"

#include <QStringList>

#include <map>
#include <ostream>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The attributes of a save, in the editor's order.
using Attributes = QList<std::pair<QString, QString>>;

const Attributes kStored = {
    {u"ywlb"_s, u"4100"_s},     {u"ztbh"_s, u"1001"_s},       {u"date"_s, u"2024-03-05"_s}, {u"zqnm"_s, u"1"_s},
    {u"zqmc"_s, u"自定名称"_s}, {u"fy"_s, u"12.5"_s},         {u"sl"_s, u"1000"_s},         {u"je"_s, u"1500000"_s},
    {u"cxs"_s, u"1"_s},         {u"tj"_s, u"3"_s},            {u"jsfs"_s, u"1"_s},          {u"bfzh"_s, u"B881001001"_s},
    {u"jyds"_s, u"100001"_s},   {u"memo"_s, u"首次承销"_s}};

// Every field other than the book and the security with another value.
const Attributes kChanged = {
    {u"ywlb"_s, u"4101"_s},     {u"ztbh"_s, u"1001"_s},       {u"date"_s, u"2024-03-06"_s}, {u"zqnm"_s, u"1"_s},
    {u"zqmc"_s, u"改后名称"_s}, {u"fy"_s, u"7"_s},            {u"sl"_s, u"20"_s},           {u"je"_s, u"99"_s},
    {u"cxs"_s, u"2"_s},         {u"tj"_s, u"1"_s},            {u"jsfs"_s, u"2"_s},          {u"bfzh"_s, u"0899001002"_s},
    {u"jyds"_s, u"100002"_s},   {u"memo"_s, u"改后备注"_s}};

// Changes of a document's attributes by name; a null value leaves the attribute out.
using Changes = std::map<QString, QString>;

// A Param element of `attributes` as `changes` changes them, `head` before them.
QString documentOf(const QString &head, const Attributes &attributes, const Changes &changes = {})
{
    QStringList texts;
    if (!head.isEmpty())
        texts.append(head);
    for (const auto &[name, value] : attributes) {
        const auto changed = changes.find(name);
        if (changed == changes.end())
            texts.append(u"%1=\"%2\""_s.arg(name, value));
        else if (!changed->second.isNull())
            texts.append(u"%1=\"%2\""_s.arg(name, changed->second));
    }
    return u"<Param "_s + texts.join(u' ') + u"/>"_s;
}

Changes leavingOut(const QString &attribute, Changes changes = {})
{
    changes[attribute] = QString();
    return changes;
}

} // namespace

class LeftOutFixture : public ServiceFixture
{
protected:
    QString stored(const QString &id, const char *column)
    {
        return scalar(u"SELECT %1 FROM underwrite_trades WHERE L_ID = %2"_s.arg(QLatin1StringView(column), id))
            .toString();
    }
    // A money column's value as its decimal text: SQLite keeps ten-thousandths.
    QString storedMoney(const QString &id, const char *column)
    {
        const QVariant v =
            scalar(u"SELECT %1 FROM underwrite_trades WHERE L_ID = %2"_s.arg(QLatin1StringView(column), id));
        if (backend() == Backend::Sqlite)
            return Decimal::fromCurrencyUnits(v.toLongLong()).toString();
        Decimal d;
        ValueParser::parseDecimal(QStringView(v.toString()), d);
        return d.toString();
    }
    QString add(const Changes &changes = {})
    {
        return QString::number(addEntry(documentOf(QString(), kStored, changes)));
    }
    Answer change(const QString &id, const Changes &changes, const Attributes &attributes = kChanged,
                  const QString &user = u"admin"_s)
    {
        return call(u"UnderwriteTrade_Edit"_s, documentOf(u"id=\"%1\""_s.arg(id), attributes, changes), user);
    }
    // The test's own change of the stored entry, outside any service: as the owner on
    // PostgreSQL; on SQLite with the stamps its triggers want.
    void changeStored(const QString &id, const QString &assignments)
    {
        const QString stamps = backend() == Backend::Sqlite
                                   ? u", vc_changer = bw_user(), d_changed = bw_now(), l_revision = l_revision + 1"_s
                                   : QString();
        exec({u"UPDATE underwrite_trades SET %1%2 WHERE L_ID = %3"_s.arg(assignments, stamps, id)});
    }
};

class EditLeavesOut : public LeftOutFixture, public ::testing::WithParamInterface<Backend>
{
protected:
    Backend backend() const override { return GetParam(); }
};

namespace {

// A field of the entry: the attribute that carries it and its column, with the value
// kStored stores and the one kChanged gives, as the column holds them.
struct Field
{
    const char *name;
    const char *attribute;
    const char *column;
    QString stored;
    QString changed;
    bool money = false;
};

const std::vector<Field> kFields = {
    {"businessType", "ywlb", "l_ywlb", u"4100"_s, u"4101"_s},
    {"book", "ztbh", "l_ztbh", u"1001"_s, u"1001"_s},
    {"date", "date", "d_rq", u"20240305"_s, u"20240306"_s},
    {"security", "zqnm", "l_zqnm", u"1"_s, u"1"_s},
    {"name", "zqmc", "vc_zqmc", u"自定名称"_s, u"改后名称"_s},
    {"fee", "fy", "en_fy", u"12.5"_s, u"7"_s, true},
    {"quantity", "sl", "l_sl", u"1000"_s, u"20"_s, true},
    {"amount", "je", "en_je", u"1500000"_s, u"99"_s, true},
    {"role", "cxs", "l_cxs", u"1"_s, u"2"_s},
    {"channel", "tj", "l_tj", u"3"_s, u"1"_s},
    {"settlement", "jsfs", "l_jsfs", u"1"_s, u"2"_s},
    {"ownAccount", "bfzh", "vc_bfzh", u"B881001001"_s, u"0899001002"_s},
    {"counterparty", "jyds", "vc_jyds", u"100001"_s, u"100002"_s},
    {"memo", "memo", "vc_memo", u"首次承销"_s, u"改后备注"_s},
};

void PrintTo(const Field &field, std::ostream *os)
{
    *os << field.name;
}

using EditLeavesOutField = BackendCaseFixture<Field, LeftOutFixture>;

} // namespace

TEST_P(EditLeavesOutField, keepsThatFieldAsStoredAndTakesEveryOther)
{
    const Field &left = testCase();
    const QString id = add();
    const Answer changed = change(id, leavingOut(QLatin1StringView(left.attribute)));
    ASSERT_EQ(changed.error, QString());
    EXPECT_EQ(changed.code, id.toInt());
    for (const Field &f : kFields) {
        const QString expected = qstrcmp(f.attribute, left.attribute) == 0 ? f.stored : f.changed;
        const QString value = f.money ? storedMoney(id, f.column) : stored(id, f.column);
        EXPECT_EQ(value, expected) << "field " << f.column;
    }
    // The security's own fields follow the security, which stays.
    EXPECT_EQ(stored(id, "vc_zqdm"), u"600000"_s);
    EXPECT_EQ(stored(id, "l_sclb"), u"1"_s);
    EXPECT_EQ(stored(id, "l_revision"), u"1"_s);
}

INSTANTIATE_CASES_ON_BOTH_BACKENDS(EditLeavesOutField, kFields);

TEST_P(EditLeavesOut, aChangeOfTheMemoAloneKeepsEveryOtherField)
{
    const QString id = add();
    ASSERT_EQ(call(u"UnderwriteTrade_Edit"_s, u"<Param id=\"%1\" memo=\"只改备注\"/>"_s.arg(id)).error, QString());
    for (const Field &f : kFields) {
        const QString value = f.money ? storedMoney(id, f.column) : stored(id, f.column);
        EXPECT_EQ(value, qstrcmp(f.attribute, "memo") == 0 ? u"只改备注"_s : f.stored) << "field " << f.column;
    }
}

TEST_P(EditLeavesOut, aChangeThatLeavesOutTheBookKeepsItAndNeedsTheGrantOnThatBookAlone)
{
    const QString other = add({{u"ztbh"_s, u"1002"_s}, {u"bfzh"_s, u"B881002001"_s}});
    ASSERT_EQ(change(other, leavingOut(u"ztbh"_s, {{u"bfzh"_s, u"B881002001"_s}})).error, QString());
    EXPECT_EQ(stored(other, "l_ztbh"), u"1002"_s);
    EXPECT_EQ(stored(other, "vc_memo"), u"改后备注"_s);
    // clerk may write in 1001 only, which is where the entry stays.
    const QString id = add();
    ASSERT_EQ(change(id, leavingOut(u"ztbh"_s), kChanged, u"clerk"_s).error, QString());
    EXPECT_EQ(stored(id, "l_ztbh"), u"1001"_s);
    EXPECT_EQ(stored(id, "vc_changer"), u"clerk"_s);
}

TEST_P(EditLeavesOut, aChangeThatLeavesOutTheSecurityKeepsItWithItsCodeMarketAndName)
{
    const QString id = add({{u"zqnm"_s, u"2"_s}});
    ASSERT_EQ(change(id, leavingOut(u"zqnm"_s, leavingOut(u"zqmc"_s))).error, QString());
    EXPECT_EQ(stored(id, "l_zqnm"), u"2"_s);
    EXPECT_EQ(stored(id, "vc_zqdm"), u"000001"_s);
    EXPECT_EQ(stored(id, "l_sclb"), u"2"_s);
    EXPECT_EQ(stored(id, "vc_zqmc"), u"自定名称"_s);
    // A name given goes with the security kept.
    ASSERT_EQ(change(id, leavingOut(u"zqnm"_s)).error, QString());
    EXPECT_EQ(stored(id, "l_zqnm"), u"2"_s);
    EXPECT_EQ(stored(id, "vc_zqmc"), u"改后名称"_s);
}

TEST_P(EditLeavesOut, aNameLeftOutFollowsTheSecurityWhenTheChangeNamesAnother)
{
    const QString id = add();
    ASSERT_EQ(change(id, leavingOut(u"zqmc"_s, {{u"zqnm"_s, u"2"_s}})).error, QString());
    EXPECT_EQ(stored(id, "l_zqnm"), u"2"_s);
    EXPECT_EQ(stored(id, "vc_zqmc"), scalar(u"SELECT vc_zqmc FROM securities WHERE l_zqnm = 2"_s).toString());
    EXPECT_EQ(stored(id, "vc_zqdm"), u"000001"_s);
    EXPECT_EQ(stored(id, "l_sclb"), u"2"_s);
}

TEST_P(EditLeavesOut, aStoredNameIsKeptAsItIsAndOnlyAGivenOneLosesTheEditorsDoubledApostrophes)
{
    // The editor doubles every apostrophe of the name it sends: "O''Neil" was typed "O'Neil".
    const QString id = add({{u"zqmc"_s, u"O''''Neil"_s}});
    ASSERT_EQ(stored(id, "vc_zqmc"), u"O''Neil"_s);
    ASSERT_EQ(change(id, leavingOut(u"zqmc"_s)).error, QString());
    EXPECT_EQ(stored(id, "vc_zqmc"), u"O''Neil"_s);
    ASSERT_EQ(change(id, {{u"zqmc"_s, u"D''Arcy"_s}}).error, QString());
    EXPECT_EQ(stored(id, "vc_zqmc"), u"D'Arcy"_s);
}

TEST_P(EditLeavesOut, anAttributeGivenEmptyIsTakenAsSent)
{
    const QString id = add();
    ASSERT_EQ(change(id, {{u"jsfs"_s, u""_s}, {u"memo"_s, u""_s}}).error, QString());
    EXPECT_TRUE(scalar(u"SELECT l_jsfs FROM underwrite_trades WHERE L_ID = "_s + id).isNull());
    EXPECT_EQ(stored(id, "vc_memo"), QString());
    // An empty required number is no number, as in any save.
    EXPECT_EQ(change(id, {{u"je"_s, u""_s}}).error, u"参数“je”的值“”不是数字"_s);
    EXPECT_EQ(storedMoney(id, "en_je"), u"99"_s);
}

TEST_P(EditLeavesOut, aSettlementStoredAsNoneStaysNoneWhenLeftOut)
{
    const QString id = add({{u"jsfs"_s, u""_s}});
    ASSERT_TRUE(scalar(u"SELECT l_jsfs FROM underwrite_trades WHERE L_ID = "_s + id).isNull());
    ASSERT_EQ(change(id, leavingOut(u"jsfs"_s)).error, QString());
    EXPECT_TRUE(scalar(u"SELECT l_jsfs FROM underwrite_trades WHERE L_ID = "_s + id).isNull());
    EXPECT_EQ(stored(id, "l_cxs"), u"2"_s);
}

TEST_P(EditLeavesOut, aChangeMadeAtAnOlderRevisionIsRefusedAsSuchWhateverItLeavesOut)
{
    const QString id = add();
    // Another desk puts the entry on an exchange channel after it was loaded at revision 0.
    ASSERT_EQ(change(id, {{u"tj"_s, u"1"_s}}, kStored, u"clerk"_s).error, QString());
    // Left out, that channel would not do for the security this change names: the
    // refusal is that of the other desk's change, not of the channel.
    const Answer refused = call(
        u"UnderwriteTrade_Edit"_s,
        documentOf(u"id=\"%1\" revision=\"0\""_s.arg(id), kChanged, leavingOut(u"tj"_s, {{u"zqnm"_s, u"4"_s}})));
    EXPECT_EQ(refused.code, ServiceRegistry::kChangedMeanwhile);
    EXPECT_EQ(refused.error,
              u"承分销业务条目“%1”在打开后已由用户“clerk”于%2修改，本次修改没有保存；请重新打开该条目后再修改"_s.arg(
                  id, stored(id, "d_changed")));
    // At the revision it has, the same change is checked as a whole.
    const Answer checked = call(
        u"UnderwriteTrade_Edit"_s,
        documentOf(u"id=\"%1\" revision=\"1\""_s.arg(id), kChanged, leavingOut(u"tj"_s, {{u"zqnm"_s, u"4"_s}})));
    EXPECT_EQ(checked.error, u"途径不正确，北交所目前只支持网下分销"_s);
    EXPECT_EQ(stored(id, "l_zqnm"), u"1"_s);
    EXPECT_EQ(stored(id, "l_revision"), u"1"_s);
}

TEST_P(EditLeavesOut, theHistoryRecordsOnlyTheFieldsThatChanged)
{
    const QString id = add();
    ASSERT_EQ(call(u"UnderwriteTrade_Edit"_s, u"<Param id=\"%1\" memo=\"只改备注\"/>"_s.arg(id)).error, QString());
    // The name left out follows the security named.
    ASSERT_EQ(call(u"UnderwriteTrade_Edit"_s, u"<Param id=\"%1\" zqnm=\"2\"/>"_s.arg(id)).error, QString());
    // The same amount in other digits changes nothing.
    ASSERT_EQ(call(u"UnderwriteTrade_Edit"_s, u"<Param id=\"%1\" je=\"1500000.00\" tj=\"1\"/>"_s.arg(id)).error,
              QString());
    const Answer a = call(u"UnderwriteTrade_History"_s, u"<Param ztbh=\"1001\" id=\"%1\"/>"_s.arg(id));
    ASSERT_EQ(a.error, QString());
    QStringList changes;
    for (int row = 0; row < a.count(); ++row) {
        if (a.text(row, "l_action") == u"2"_s)
            changes.append(u"%1 %2→%3"_s.arg(a.text(row, "vc_field"), a.text(row, "vc_old"), a.text(row, "vc_new")));
    }
    const QString otherName = scalar(u"SELECT vc_zqmc FROM securities WHERE l_zqnm = 2"_s).toString();
    EXPECT_EQ(changes, (QStringList{u"vc_memo 首次承销→只改备注"_s, u"l_zqnm 1→2"_s, u"vc_zqdm 600000→000001"_s,
                                    u"vc_zqmc 自定名称→"_s + otherName, u"l_sclb 1→2"_s, u"l_tj 3→1"_s}));
}

namespace {

// A change that makes, with what is stored, an entry that breaks a rule; or (no
// error) one that gives a value in place of a stored one the rules refuse.
struct MergedCase
{
    const char *name;
    Changes stored;     // of kStored, for the entry added
    QString storedSql;  // then assignments of the test's own; empty: none
    Changes change;     // of kChanged
    QString error;      // empty: taken
};

std::vector<MergedCase> mergedCases()
{
    const QString offExchange = u"途径不正确，北交所目前只支持网下分销"_s;
    return {
        // Security 4 is a directed convertible of the Beijing exchange.
        {"channelLeftOutWhileTheSecurityBecomesABeijingDirectedConvertible", {{u"tj"_s, u"1"_s}}, QString(),
         leavingOut(u"tj"_s, {{u"zqnm"_s, u"4"_s}}), offExchange},
        {"securityLeftOutOfABeijingDirectedConvertibleWhileTheChannelBecomesAnExchange", {{u"zqnm"_s, u"4"_s}},
         QString(), leavingOut(u"zqnm"_s, {{u"tj"_s, u"2"_s}}), offExchange},
        {"bookLeftOutWhileTheOwnAccountIsAnotherBooks", {{u"ztbh"_s, u"1002"_s}, {u"bfzh"_s, u"B881002001"_s}},
         QString(), leavingOut(u"ztbh"_s), u"本方账号“0899001002”不是账套1002的账号"_s},
        {"ownAccountLeftOutWhileTheEntryMovesToAnotherBook", {}, QString(),
         leavingOut(u"bfzh"_s, {{u"ztbh"_s, u"1002"_s}}), u"本方账号“B881001001”不是账套1002的账号"_s},
        {"amountLeftOutWhereTheStoredOneIsNotAboveZero", {}, u"en_je = 0"_s, leavingOut(u"je"_s), u"金额应大于0"_s},
        {"amountGivenWhereTheStoredOneIsNotAboveZero", {}, u"en_je = 0"_s, {}, QString()},
        {"businessTypeLeftOutWhereTheStoredOneIsNoCode", {}, u"l_ywlb = 4199"_s, leavingOut(u"ywlb"_s),
         u"业务类型“4199”不正确"_s},
        {"counterpartyLeftOutThatIsGone", {}, u"vc_jyds = '999999'"_s, leavingOut(u"jyds"_s),
         u"交易对手“999999”不存在"_s},
        {"counterpartyGivenInPlaceOfOneThatIsGone", {}, u"vc_jyds = '999999'"_s, {}, QString()},
    };
}

void PrintTo(const MergedCase &c, std::ostream *os)
{
    *os << c.name;
}

using EditLeavesOutMerged = BackendCaseFixture<MergedCase, LeftOutFixture>;

} // namespace

TEST_P(EditLeavesOutMerged, isCheckedAsTheWholeEntryItMakes)
{
    const MergedCase &c = testCase();
    const QString id = add(c.stored);
    if (!c.storedSql.isEmpty())
        changeStored(id, c.storedSql);
    const QString revision = stored(id, "l_revision");
    const Answer a = change(id, c.change);
    EXPECT_EQ(a.error, c.error);
    if (c.error.isEmpty()) {
        EXPECT_EQ(a.code, id.toInt());
        EXPECT_EQ(stored(id, "vc_memo"), u"改后备注"_s);
    } else {
        EXPECT_EQ(a.code, -1);
        EXPECT_EQ(stored(id, "l_revision"), revision);
        EXPECT_EQ(stored(id, "vc_memo"), u"首次承销"_s);
    }
}

INSTANTIATE_CASES_ON_BOTH_BACKENDS(EditLeavesOutMerged, mergedCases());

TEST_P(EditLeavesOut, aNewEntryStillNeedsEveryRequiredAttribute)
{
    for (const char *required : {"ywlb", "ztbh", "date", "zqnm", "je", "cxs", "tj"}) {
        const QString attribute = QLatin1StringView(required);
        const Answer refused = call(u"UnderwriteTrade_Add"_s, documentOf(QString(), kStored, leavingOut(attribute)));
        EXPECT_EQ(refused.error, u"参数缺少属性“%1”"_s.arg(attribute));
        EXPECT_EQ(refused.code, -1) << required;
    }
    EXPECT_EQ(countRows(u"underwrite_trades"_s), 0);
}

TEST_P(EditLeavesOut, aChangeOfAnEntryThatIsGoneSaysSo)
{
    const Answer refused = call(u"UnderwriteTrade_Edit"_s, u"<Param id=\"999\" memo=\"x\"/>"_s);
    EXPECT_EQ(refused.error, u"承分销业务条目“999”不存在"_s);
    EXPECT_EQ(refused.code, ServiceRegistry::kChangedMeanwhile);
}

// SQLite keeps money as whole ten-thousandths; a value of another kind there, written
// past the services, is not taken for one.
using EditLeavesOutOnSqlite = LeftOutFixture;

TEST_F(EditLeavesOutOnSqlite, aStoredAmountThatIsNoCountOfTenThousandthsIsRefusedUnlessGiven)
{
    const QString id = add();
    changeStored(id, u"en_je = 12.5"_s);
    const Answer refused = change(id, leavingOut(u"je"_s));
    EXPECT_EQ(refused.error, u"条目所存的金额“12.5”无法读取，修改时请一并给出金额"_s);
    EXPECT_EQ(stored(id, "vc_memo"), u"首次承销"_s);
    ASSERT_EQ(change(id, {}).error, QString());
    EXPECT_EQ(storedMoney(id, "en_je"), u"99"_s);
}

INSTANTIATE_ON_BOTH_BACKENDS(EditLeavesOut);
