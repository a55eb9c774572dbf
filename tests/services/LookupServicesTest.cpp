/*
 * Checks the lookups of securities, counterparties, accounts, dictionaries, books and the clock,
 * and the one service here that writes, Counterparty_Add. A test passes a service name, an XML
 * parameter text and, where rights matter, a user to call, then reads the Answer: the error, the
 * row count, then cells by row and column name. The expected numbers and texts belong to the data
 * the fixture starts with, so a change of that data has to be followed here. The parameterised
 * suite at the end repeats one add under four users to settle who may write.
 */
#include "CaseName.h"
#include "ServiceFixture.h"

#include "ServiceRegistry.h"

using namespace Qt::StringLiterals;

// Adds nothing to the fixture; it gives these tests a suite name of their own and
// CounterpartyAdderTest a base to derive from.
class LookupServicesTest : public ServiceFixture
{};

TEST_F(LookupServicesTest, stockListGivesEverySecurityWithTheFieldsOfTheLabels)
{
    const Answer a = call(u"Stock_List"_s, uR"(<param ZQLB="" SCLB=""/>)"_s);
    ASSERT_EQ(a.error, QString());
    // An ASSERT and not an EXPECT, because the cell checks below index rows that a shorter answer
    // would not have.
    ASSERT_EQ(a.count(), 5);
    EXPECT_EQ(a.text(0, "l_zqnm"), u"1"_s);
    EXPECT_EQ(a.text(0, "vc_zqdm"), u"600000"_s);
    EXPECT_EQ(a.text(0, "vc_zqmc"), u"岚屿银行"_s);
    EXPECT_EQ(a.text(0, "l_sclb"), u"1"_s);
    EXPECT_EQ(a.text(0, "l_zqlb"), u"1"_s);
    // Read with value and not text, because the point is a null, which a comparison of texts might
    // not tell from an empty string.
    EXPECT_TRUE(a.value(0, "vc_scbm").isNull());
    EXPECT_EQ(a.text(2, "vc_zqdm"), u"2100001.IB"_s);
    EXPECT_EQ(a.text(2, "vc_isin"), u"2100001"_s);
    EXPECT_EQ(a.text(3, "vc_scbm"), u"BJ"_s);

    // An empty filter attribute restricts nothing, a filled one takes a comma-separated list. SCLB
    // 52 alone gives two securities; with ZQLB 2 as well only number 4 is left, although SCLB then
    // also admits 1, so both filters must hold at once.
    EXPECT_EQ(call(u"Stock_List"_s, uR"(<param ZQLB="" SCLB="52"/>)"_s).count(), 2);
    const Answer bj = call(u"Stock_List"_s, uR"(<param ZQLB="2" SCLB="52,1"/>)"_s);
    ASSERT_EQ(bj.count(), 1);
    EXPECT_EQ(bj.text(0, "l_zqnm"), u"4"_s);
    EXPECT_EQ(call(u"Stock_List"_s, uR"(<param ZQLB="x" SCLB=""/>)"_s).error,
              u"参数“ZQLB”的值“x”不是以逗号分隔的代码"_s);
}

TEST_F(LookupServicesTest, stockInfoItemGivesTheCategoriesOfOneSecurity)
{
    const Answer a = call(u"Stock_Info_Item"_s, uR"(<param ItemID="4"/>)"_s);
    ASSERT_EQ(a.count(), 1);
    EXPECT_EQ(a.text(0, "l_sclb"), u"52"_s);
    EXPECT_EQ(a.text(0, "l_zqlb"), u"2"_s);
    EXPECT_EQ(a.text(0, "l_zqlbmx1"), u"4"_s);
    // A security without details (the screen asks with 0 for a text it cannot read) has no row.
    const Answer none = call(u"Stock_Info_Item"_s, uR"(<param ItemID="0"/>)"_s);
    EXPECT_EQ(none.error, QString());
    EXPECT_EQ(none.count(), 0);
    // Attribute names are case-sensitive: itemid does not stand in for ItemID, and the call is
    // refused instead of answered without rows.
    EXPECT_EQ(call(u"Stock_Info_Item"_s, uR"(<param itemid="4"/>)"_s).error, u"参数缺少属性“ItemID”"_s);
}

TEST_F(LookupServicesTest, counterpartiesByKindAndByNumber)
{
    // An empty dsbh and an absent one mean the same, no restriction by number, which leaves lb as
    // the only filter.
    for (const QString &params : {uR"(<Param dsbh="" lb="1"/>)"_s, uR"(<Param lb="1"/>)"_s}) {
        const Answer a = call(u"GetJyds_List"_s, params);
        ASSERT_EQ(a.count(), 2) << params.toStdString();
        EXPECT_EQ(a.text(0, "vc_dsbh"), u"100001"_s);
        EXPECT_EQ(a.text(0, "vc_name"), u"栖枫证券股份有限公司"_s);
    }
    EXPECT_EQ(call(u"GetJyds_List"_s, uR"(<Param dsbh="100003" lb="2"/>)"_s).count(), 1);

    const Answer one = call(u"BondSale_GetJYDS"_s, uR"(<param jydsid="100002" jydsname="" lx="#"/>)"_s);
    ASSERT_EQ(one.count(), 1);
    EXPECT_EQ(one.text(0, "JYDS"), u"曜垣银行股份有限公司"_s);
    EXPECT_EQ(call(u"BondSale_GetJYDS"_s, uR"(<param jydsid="4711" jydsname="" lx="#"/>)"_s).count(), 0);
}

TEST_F(LookupServicesTest, addingACounterpartyGivesTheNextNumber)
{
    const Answer a = call(u"Counterparty_Add"_s, uR"(<Param name="新增对手 &amp; 合伙" lb="1"/>)"_s, u"clerk"_s);
    ASSERT_EQ(a.error, QString());
    // The return code is itself the new number. The three counterparties present end at 100003, so
    // this one becomes 100004, and vc_dsbh repeats it as text.
    EXPECT_EQ(a.code, 100004);
    EXPECT_EQ(a.text(0, "vc_dsbh"), u"100004"_s);
    const Answer list = call(u"GetJyds_List"_s, uR"(<Param dsbh="100004" lb="1"/>)"_s);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.text(0, "vc_name"), u"新增对手 & 合伙"_s);
    EXPECT_EQ(call(u"Counterparty_Add"_s, uR"(<Param name="新增对手 &amp; 合伙" lb="1"/>)"_s).error,
              u"交易对手“新增对手 & 合伙”已存在，编号100004"_s);
    // A name of one space counts as empty, so a blank name cannot get in.
    EXPECT_EQ(call(u"Counterparty_Add"_s, uR"(<Param name=" " lb="1"/>)"_s).error, u"交易对手名称不能为空"_s);
    // Three at the start plus the one add that succeeded; the two refused ones left no row.
    EXPECT_EQ(countRows(u"counterparties"_s), 4);
}

TEST_F(LookupServicesTest, addingACounterpartyKeepsTheNumberTheUserGave)
{
    // A number given in dsbh is stored as it stands, letters included; the next number is
    // generated when none is given.
    const Answer a = call(u"Counterparty_Add"_s, uR"(<Param dsbh="A-77" name="手工编号对手" lb="2"/>)"_s);
    ASSERT_EQ(a.error, QString());
    EXPECT_EQ(a.text(0, "vc_dsbh"), u"A-77"_s);
    EXPECT_EQ(call(u"GetJyds_List"_s, uR"(<Param dsbh="A-77" lb="2"/>)"_s).text(0, "vc_name"), u"手工编号对手"_s);
    // The number has to be unique whatever the name, and the error tells who holds it.
    EXPECT_EQ(call(u"Counterparty_Add"_s, uR"(<Param dsbh="A-77" name="另一个对手" lb="2"/>)"_s).error,
              u"交易对手编号“A-77”已被“手工编号对手”使用"_s);
    EXPECT_EQ(countRows(u"counterparties"_s), 4);
}

TEST_F(LookupServicesTest, ownAccountsOfABook)
{
    const Answer a = call(u"UnderwriteTrade_AccountCode_List"_s, uR"(<param FundID="1001"/>)"_s);
    ASSERT_EQ(a.count(), 2);
    EXPECT_EQ(a.text(0, "vc_zh"), u"0899001002"_s);
    EXPECT_EQ(a.text(0, "vc_zhmc"), u"深圳证券账户"_s);
    EXPECT_EQ(a.text(1, "vc_zh"), u"B881001001"_s);
    // A missing right is an error and not an empty list, so the caller can tell it from a book
    // that has no accounts.
    EXPECT_EQ(call(u"UnderwriteTrade_AccountCode_List"_s, uR"(<param FundID="1001"/>)"_s, u"stranger"_s).error,
              u"用户“stranger”没有账套1001的权限"_s);
    EXPECT_EQ(call(u"UnderwriteTrade_AccountCode_List"_s, uR"(<param FundID=""/>)"_s).error,
              u"参数“FundID”的值“”不是整数"_s);
}

TEST_F(LookupServicesTest, dictionariesByName)
{
    const Answer markets = call(u"Dictionary_Items"_s, uR"(<Param name="交易市场"/>)"_s);
    ASSERT_EQ(markets.count(), 4);
    const QStringList codes = {u"1"_s, u"2"_s, u"3"_s, u"52"_s};
    const QStringList names = {u"上海"_s, u"深圳"_s, u"国内银行间"_s, u"北交所"_s};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(markets.text(i, "vc_code"), codes[i]);
        EXPECT_EQ(markets.text(i, "vc_name"), names[i]);
    }
    const Answer users = call(u"Dictionary_Items"_s, uR"(<Param name="用户列表"/>)"_s);
    ASSERT_EQ(users.count(), 5);
    EXPECT_EQ(users.text(0, "vc_code"), u"admin"_s);
    EXPECT_EQ(users.text(0, "vc_name"), u"管理员"_s);

    // The content of this dictionary depends on who asks: clerk gets the single book 1001.
    const Answer books = call(u"Dictionary_Items"_s, uR"(<Param name="用户账套"/>)"_s, u"clerk"_s);
    ASSERT_EQ(books.count(), 1);
    EXPECT_EQ(books.text(0, "vc_code"), u"1001"_s);
    EXPECT_EQ(books.text(0, "vc_name"), u"成长基金"_s);
    EXPECT_EQ(call(u"Dictionary_Items"_s, uR"(<Param name="基金账套"/>)"_s).count(), 2);
    // A known dictionary may have no items, which is no error; a name that is not known at all is
    // one, as the next call shows.
    EXPECT_EQ(call(u"Dictionary_Items"_s, uR"(<Param name="管理账套"/>)"_s).count(), 0);
    EXPECT_EQ(call(u"Dictionary_Items"_s, uR"(<Param name="币种"/>)"_s).error, u"字典“币种”不存在"_s);
}

TEST_F(LookupServicesTest, booksOfTheUserWithTheGrantOnEach)
{
    const Answer admin = call(u"UserBook_List"_s, uR"(<Param BookType="用户账套"/>)"_s);
    ASSERT_EQ(admin.count(), 2);
    EXPECT_EQ(admin.text(0, "l_ztbh"), u"1001"_s);
    EXPECT_EQ(admin.text(0, "l_grant"), u"3"_s);
    // BookType may be left out. A grant of 0 still lists the book for reader, whereas stranger
    // gets no row.
    const Answer reader = call(u"UserBook_List"_s, u"<Param/>"_s, u"reader"_s);
    ASSERT_EQ(reader.count(), 1);
    EXPECT_EQ(reader.text(0, "l_grant"), u"0"_s);
    EXPECT_EQ(call(u"UserBook_List"_s, u"<Param/>"_s, u"stranger"_s).count(), 0);
}

TEST_F(LookupServicesTest, databaseDateIsTheDatabasesClock)
{
    // Two seconds of slack on either side let a value cut to whole seconds still pass.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    const Answer a = call(u"GetDatabaseDate"_s, u"<Param/>"_s);
    ASSERT_EQ(a.count(), 1);
    const QDateTime now = a.value(0, "d_now").value<DateTime>().toQDateTime();
    EXPECT_GE(now, before);
    EXPECT_LE(now, QDateTime::currentDateTime().addSecs(2));
}

TEST_F(LookupServicesTest, aCounterpartyByNumberIsThatNumberOnly)
{
    // None of these gives a number, and the third shows that a name is not searched for instead:
    // that counterparty exists, yet no row comes back.
    for (const QString &params :
         {uR"(<param jydsid="" jydsname="" lx="#"/>)"_s, uR"(<param jydsid=" " jydsname="" lx="#"/>)"_s,
          uR"(<param jydsid="" jydsname="栖枫证券股份有限公司" lx="1"/>)"_s}) {
        const Answer a = call(u"BondSale_GetJYDS"_s, params);
        EXPECT_EQ(a.error, QString()) << params.toStdString();
        EXPECT_EQ(a.count(), 0) << params.toStdString();
    }
    // lx restricts by kind: 100001 is found under 1 and not under 2. The # used in the other calls
    // lets the number through without naming a kind.
    EXPECT_EQ(call(u"BondSale_GetJYDS"_s, uR"(<param jydsid="100001" jydsname="" lx="1"/>)"_s).count(), 1);
    EXPECT_EQ(call(u"BondSale_GetJYDS"_s, uR"(<param jydsid="100001" jydsname="" lx="2"/>)"_s).count(), 0);
}

namespace {

// One user's attempt to add a counterparty and what must come of it.
struct CounterpartyAdder
{
    const char *name;
    QString user;
    QString error; // empty: allowed
    qint64 counterpartiesAfter;
};

// WithParamInterface adds GetParam to a fixture that is already a Test; TestWithParam would bring
// in a second Test base.
class CounterpartyAdderTest : public LookupServicesTest, public ::testing::WithParamInterface<CounterpartyAdder>
{};

} // namespace

TEST_P(CounterpartyAdderTest, addingACounterpartyNeedsWriteInSomeBook)
{
    const CounterpartyAdder &c = GetParam();
    // The user goes into the name as well, so the names differ from case to case, for example
    // 对手clerk.
    const Answer a = call(u"Counterparty_Add"_s, uR"(<Param name="对手%1" lb="1"/>)"_s.arg(c.user), c.user);
    EXPECT_EQ(a.error, c.error);
    // The code has to be negative exactly when an error text is expected.
    EXPECT_EQ(a.code < 0, !c.error.isEmpty());
    EXPECT_EQ(countRows(u"counterparties"_s), c.counterpartiesAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Users, CounterpartyAdderTest,
    ::testing::ValuesIn(std::vector<CounterpartyAdder>{
        {"readerMayNot", u"reader"_s, u"用户“reader”没有任何账套的修改权限，不能新增交易对手"_s, 3},
        {"removerMayNot", u"remover"_s, u"用户“remover”没有任何账套的修改权限，不能新增交易对手"_s, 3},
        {"strangerMayNot", u"stranger"_s, u"用户“stranger”没有任何账套的修改权限，不能新增交易对手"_s, 3},
        {"clerkMay", u"clerk"_s, QString(), 4},
    }),
    caseName);
