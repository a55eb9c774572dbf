/*
 * Sends trade imports and their dry check through the fixture's call() and compares codes,
 * messages, returned rows and table counts. item() writes one good entry with chosen attributes
 * changed, request() wraps items for a book, and listAll() asks for what was stored. The import is
 * all or nothing: one bad item refuses the request and no trade is written. The check reads the
 * same request but answers one row per refused item, which refusedItems() turns into comparable
 * values. The expected texts rely on the securities, accounts and grants the fixture sets up.
 */
#include "CaseName.h"
#include "ServiceFixture.h"

#include <map>

using namespace Qt::StringLiterals;

namespace {

// One Item as the import writes it; `changes` replaces attribute values, an empty
// QString() value drops the attribute.
QString item(const std::map<QString, QString> &changes = {})
{
    // zqnm, zqdm and sclb describe one security and are checked against each other, so a case that
    // picks another security must change all three. bfzh and memo default to a null value here,
    // yet are still written as empty attributes: only a null in `changes` drops one. A name in
    // `changes` that is not listed here has no effect.
    const std::vector<std::pair<QString, QString>> defaults = {
        {u"date"_s, u"20240305"_s}, {u"zqnm"_s, u"1"_s},    {u"zqdm"_s, u"600000"_s}, {u"zqmc"_s, u"岚屿银行"_s},
        {u"sclb"_s, u"1"_s},        {u"cxs"_s, u"1"_s},     {u"ywlb"_s, u"4100"_s},   {u"tj"_s, u"3"_s},
        {u"jsfs"_s, u"1"_s},        {u"je"_s, u"100"_s},    {u"fy"_s, u"0.25"_s},     {u"sl"_s, u"0"_s},
        {u"jyds"_s, u"-1"_s},       {u"bfzh"_s, QString()}, {u"memo"_s, QString()}};
    QString text = u"<Item"_s;
    for (const auto &[name, value] : defaults) {
        const auto it = changes.find(name);
        if (it != changes.end() && it->second.isNull())
            continue;
        // Values go in unescaped, so a caller writes quotes, ampersands and angle brackets as XML
        // entities itself.
        text += u' ' + name + u"=\""_s + (it != changes.end() ? it->second : value) + u'"';
    }
    return text + u"/>"_s;
}

QString request(const QStringList &items, const QString &book = u"1001"_s)
{
    // arg() fills in the book before the items are joined on, so a percent sign in an item's text
    // is left alone.
    return u"<Param ztbh=\"%1\" >"_s.arg(book) + items.join(QString()) + u"</Param>"_s;
}

QString listAll(const QString &book = u"1001"_s)
{
    // The range spans every date imported here and the empty zqnm does not filter, so the answer
    // is the whole book.
    return uR"(<Param fundid="%1" ksrq="1899-12-30" jsrq="2099-12-31" zqnm=""/>)"_s.arg(book);
}

} // namespace

class UnderwriteImportServiceTest : public ServiceFixture
{};

TEST_F(UnderwriteImportServiceTest, importsEveryItemOfTheRequest)
{
    // The items are sent out of date order, so the reading below also shows that the list sorts: 1
    // March (4105), 2 March (4102), then the default 5 March.
    const Answer a = call(u"UnderwriteTrade_Import"_s,
                          request({item({{u"ywlb"_s, u"4102"_s}, {u"date"_s, u"20240302"_s}, {u"jsfs"_s, u""_s}}),
                                   item({{u"ywlb"_s, u"4105"_s}, {u"date"_s, u"20240301"_s}, {u"jsfs"_s, u""_s}}),
                                   item({{u"zqnm"_s, u"3"_s},
                                         {u"zqdm"_s, u"2100001"_s},
                                         {u"sclb"_s, u"3"_s},
                                         {u"zqmc"_s, u"O'Neil &quot;债&quot;"_s},
                                         {u"jyds"_s, u"100002"_s},
                                         {u"bfzh"_s, u"0899001002"_s},
                                         {u"sl"_s, u"1500"_s},
                                         {u"memo"_s, u"A&amp;B &quot;x&quot; &lt;y&gt; ' OR 1=1"_s}})}),
                          u"clerk"_s);
    ASSERT_EQ(a.error, QString());
    // The code of a successful import is the number of items, here 3.
    EXPECT_EQ(a.code, 3);

    const Answer list = call(u"UnderwriteTrade_List"_s, listAll());
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.text(0, "d_rq"), u"2024-03-01 00:00:00"_s);
    EXPECT_EQ(list.text(0, "l_ywlb"), u"4105"_s);
    EXPECT_TRUE(list.value(0, "l_jsfs").isNull());
    EXPECT_EQ(list.text(1, "l_ywlb"), u"4102"_s);
    EXPECT_EQ(list.value(1, "en_fy").toDouble(), 0.25);
    // Sent as 2100001 with sclb 3, the code is listed with the suffix .IB.
    EXPECT_EQ(list.text(2, "vc_zqdm"), u"2100001.IB"_s);
    EXPECT_EQ(list.text(2, "vc_zqmc"), u"O'Neil \"债\""_s);
    EXPECT_EQ(list.text(2, "vc_memo"), u"A&B \"x\" <y> ' OR 1=1"_s);
    EXPECT_EQ(list.text(2, "vc_jyds"), u"100002"_s);
    EXPECT_EQ(list.text(2, "vc_bfzh"), u"0899001002"_s);
    EXPECT_EQ(list.value(2, "l_sl").toDouble(), 1500.0);

    const Answer entry = call(u"UnderwriteTrade_Item"_s, u"<Param id=\"%1\"/>"_s.arg(list.text(2, "L_ID")));
    EXPECT_EQ(entry.text(0, "vc_creator"), u"clerk"_s);
}

TEST_F(UnderwriteImportServiceTest, aBadItemInTheMiddleWritesNothing)
{
    QStringList items;
    for (int i = 0; i < 5; ++i)
        items.append(item());
    // Index 3 makes the bad item the fourth of six, as the message counts from 1. Three good items
    // stand before it, so an import that wrote as it went would leave rows behind.
    items.insert(3, item({{u"zqnm"_s, u"999"_s}}));
    const Answer a = call(u"UnderwriteTrade_Import"_s, request(items));
    EXPECT_EQ(a.code, -1);
    EXPECT_EQ(a.error, u"第4条导入数据（证券代码600000）不正确：证券内码“999”不存在，未导入任何数据"_s);
    EXPECT_EQ(countRows(u"underwrite_trades"_s), 0);
}

namespace {

// A changed item and the reason expected for it; the test puts the position and the security code
// around the reason.
struct ItemFault
{
    const char *name;
    std::map<QString, QString> changes;
    QString reason;
};

class ItemFaultTest : public UnderwriteImportServiceTest, public ::testing::WithParamInterface<ItemFault>
{};

} // namespace

TEST_P(ItemFaultTest, isNamedAndNothingIsImported)
{
    const ItemFault &c = GetParam();
    // A good item goes first, so the fault is at position 2 and the zero count shows the good one
    // was held back too.
    const Answer a = call(u"UnderwriteTrade_Import"_s, request({item(), item(c.changes)}));
    // The message quotes the code as sent, not that of the security found by zqnm: 600001 in
    // codeOfAnotherSecurity, 600000 where the case leaves zqdm alone. No case drops zqdm, so at()
    // gives a real value.
    const QString code = c.changes.contains(u"zqdm"_s) ? c.changes.at(u"zqdm"_s) : u"600000"_s;
    EXPECT_EQ(a.error, u"第2条导入数据（证券代码%1）不正确：%2，未导入任何数据"_s.arg(code, c.reason));
    EXPECT_EQ(a.code, -1);
    EXPECT_EQ(countRows(u"underwrite_trades"_s), 0);
}

// Each case but the last two alters one attribute of a good item, so the reason can have one
// cause. The Beijing cases change zqnm, zqdm and sclb together to stay consistent and leave tj as
// the fault. A QString() value tests a missing attribute. GoogleTest needs the names unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Items, ItemFaultTest,
    ::testing::ValuesIn(std::vector<ItemFault>{
        {"noSuchDay", {{u"date"_s, u"20240230"_s}}, u"日期“20240230”不正确"_s},
        {"shortDate", {{u"date"_s, u"2024"_s}}, u"日期“2024”不正确"_s},
        {"businessType", {{u"ywlb"_s, u"-1"_s}}, u"业务类型“-1”不正确"_s},
        {"role", {{u"cxs"_s, u"-1"_s}}, u"承销商类别“-1”不正确"_s},
        {"zeroAmount", {{u"je"_s, u"0"_s}}, u"金额应大于0"_s},
        {"negativeAmount", {{u"je"_s, u"-100"_s}}, u"金额应大于0"_s},
        {"amountWithComma", {{u"je"_s, u"1,000"_s}}, u"“je”的值“1,000”不是数字"_s},
        {"market", {{u"sclb"_s, u"-1"_s}}, u"市场“-1”不正确"_s},
        {"marketOfAnotherSecurity", {{u"sclb"_s, u"2"_s}}, u"市场“2”与证券内码“1”不符"_s},
        {"codeOfAnotherSecurity", {{u"zqdm"_s, u"600001"_s}}, u"证券代码“600001”与证券内码“1”不符"_s},
        {"noSecurity", {{u"zqnm"_s, QString()}}, u"缺少属性“zqnm”"_s},
        {"noDate", {{u"date"_s, QString()}}, u"缺少属性“date”"_s},
        {"noBusinessType", {{u"ywlb"_s, QString()}}, u"缺少属性“ywlb”"_s},
        {"noRole", {{u"cxs"_s, QString()}}, u"缺少属性“cxs”"_s},
        {"noChannel", {{u"tj"_s, QString()}}, u"缺少属性“tj”"_s},
        {"noAmount", {{u"je"_s, QString()}}, u"缺少属性“je”"_s},
        {"counterparty", {{u"jyds"_s, u"555"_s}}, u"交易对手“555”不存在"_s},
        {"accountOfAnotherBook", {{u"bfzh"_s, u"B881002001"_s}}, u"本方账号“B881002001”不是账套1001的账号"_s},
        {"channel", {{u"tj"_s, u"9"_s}}, u"途径“9”不正确"_s},
        // The Beijing exchange's directed convertibles go off-exchange only, as a save has it.
        {"beijingDirectedConvertibleOnAnExchange",
         {{u"zqnm"_s, u"4"_s}, {u"zqdm"_s, u"810001"_s}, {u"sclb"_s, u"52"_s}, {u"tj"_s, u"1"_s}},
         u"途径不正确，北交所目前只支持网下分销"_s},
        {"beijingDirectedConvertibleInShenzhen",
         {{u"zqnm"_s, u"4"_s}, {u"zqdm"_s, u"810001"_s}, {u"sclb"_s, u"52"_s}, {u"tj"_s, u"2"_s}},
         u"途径不正确，北交所目前只支持网下分销"_s},
    }),
    caseName);

TEST_F(UnderwriteImportServiceTest, theCodeUsersWriteMatchesIgnoringCaseAndOptionalCellsDefault)
{
    const Answer a = call(u"UnderwriteTrade_Import"_s, request({item({{u"fy"_s, u""_s},
                                                                      {u"sl"_s, u""_s},
                                                                      {u"jyds"_s, QString()},
                                                                      {u"bfzh"_s, QString()},
                                                                      {u"memo"_s, QString()}})}));
    ASSERT_EQ(a.error, QString());
    const Answer list = call(u"UnderwriteTrade_List"_s, listAll());
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.value(0, "en_fy").toDouble(), 0.0);
    EXPECT_EQ(list.value(0, "l_sl").toDouble(), 0.0);
    // A missing jyds is stored as -1, the value the default item sends.
    EXPECT_EQ(list.text(0, "vc_jyds"), u"-1"_s);
}

TEST_F(UnderwriteImportServiceTest, onlyTheBeijingDirectedConvertiblesAreHeldOffExchange)
{
    const auto beijing = [](const QString &security, const QString &code, const QString &channel) {
        return item({{u"zqnm"_s, security}, {u"zqdm"_s, code}, {u"sclb"_s, u"52"_s}, {u"tj"_s, channel}});
    };
    // Off-exchange it is imported; a Beijing share of another kind, on any channel.
    const Answer a = call(u"UnderwriteTrade_Import"_s,
                          request({beijing(u"4"_s, u"810001"_s, u"3"_s), beijing(u"5"_s, u"830799"_s, u"1"_s)}));
    ASSERT_EQ(a.error, QString());
    EXPECT_EQ(a.code, 2);

    // The check names the channel of the item the import refuses.
    const Answer check = call(u"UnderwriteTrade_Import_Check"_s,
                              request({beijing(u"4"_s, u"810001"_s, u"3"_s), beijing(u"4"_s, u"810001"_s, u"1"_s)}));
    ASSERT_EQ(check.error, QString());
    // The good first item gets no row; l_item is the position in the request, 2, not the row
    // number.
    ASSERT_EQ(check.count(), 1);
    EXPECT_EQ(check.value(0, "l_item").toLongLong(), 2);
    EXPECT_EQ(check.text(0, "vc_attribute"), u"tj"_s);
    EXPECT_EQ(check.text(0, "vc_message"), u"途径不正确，北交所目前只支持网下分销"_s);
}

TEST_F(UnderwriteImportServiceTest, theBooksWriteGrantIsRequired)
{
    // The item is good in each call, so the book decides: reader lacks the write grant on 1001,
    // admin has no grant on 1003, and 4711 does not exist.
    EXPECT_EQ(call(u"UnderwriteTrade_Import"_s, request({item()}), u"reader"_s).error,
              u"用户“reader”没有账套1001的修改权限"_s);
    EXPECT_EQ(call(u"UnderwriteTrade_Import"_s, request({item()}, u"1003"_s)).error,
              u"用户“admin”没有账套1003的权限"_s);
    EXPECT_EQ(call(u"UnderwriteTrade_Import"_s, request({item()}, u"4711"_s)).error, u"账套“4711”不存在"_s);
    EXPECT_EQ(call(u"UnderwriteTrade_Import"_s, u"<Param ztbh=\"1001\" ><Row/></Param>"_s).error,
              u"第1条导入数据不是Item元素，未导入任何数据"_s);
    EXPECT_EQ(countRows(u"underwrite_trades"_s), 0);
    // A request without items is no error: it succeeds with code 0.
    const Answer empty = call(u"UnderwriteTrade_Import"_s, u"<Param ztbh=\"1001\" ></Param>"_s);
    EXPECT_EQ(empty.error, QString());
    EXPECT_EQ(empty.code, 0);
}

struct RefusedItem
{
    int item;
    QString attribute;
    QString message;

    bool operator==(const RefusedItem &) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RefusedItem; without it a failed comparison prints raw bytes.
void PrintTo(const RefusedItem &r, std::ostream *os)
{
    *os << '{' << r.item << ' ' << r.attribute.toStdString() << ": " << r.message.toStdString() << '}';
}

// Keeps the order of the answer, so comparing lists also checks that refusals come in request
// order.
QList<RefusedItem> refusedItems(const Answer &a)
{
    QList<RefusedItem> out;
    for (qsizetype i = 0; i < a.count(); ++i)
        out.append({int(a.value(int(i), "l_item").toLongLong()), a.text(int(i), "vc_attribute"),
                    a.text(int(i), "vc_message")});
    return out;
}

TEST_F(UnderwriteImportServiceTest, theCheckNamesEveryItemTheImportRefusesAndWritesNothing)
{
    const qint64 before = countRows(u"underwrite_trades"_s);
    // The lengths are one over the limits: 401 against 400 for memo, 101 against 100 for zqmc.
    // Item 4 breaks both and is listed once, for zqmc. Items 1 and 3 are good, which leaves seven
    // refusals out of nine.
    const QString text =
        request({item(), item({{u"memo"_s, QString(401, u'备')}}), item(),
                 item({{u"zqmc"_s, QString(101, u'名')}, {u"memo"_s, QString(401, u'备')}}),
                 item({{u"jyds"_s, u"999999"_s}}), item({{u"bfzh"_s, u"B881002001"_s}}), item({{u"zqnm"_s, u"77"_s}}),
                 item({{u"ywlb"_s, u"4999"_s}}), item({{u"je"_s, u"abc"_s}})});
    const Answer check = call(u"UnderwriteTrade_Import_Check"_s, text, u"clerk"_s);
    ASSERT_EQ(check.error, QString());
    EXPECT_EQ(check.code, 7);
    const QList<RefusedItem> expected{
        {2, u"memo"_s, u"备注不能超过400个字符"_s},  {4, u"zqmc"_s, u"证券名称不能超过100个字符"_s},
        {5, u"jyds"_s, u"交易对手“999999”不存在"_s}, {6, u"bfzh"_s, u"本方账号“B881002001”不是账套1001的账号"_s},
        {7, u"zqnm"_s, u"证券内码“77”不存在"_s},     {8, u"ywlb"_s, u"业务类型“4999”不正确"_s},
        {9, u"je"_s, u"“je”的值“abc”不是数字"_s},
    };
    EXPECT_EQ(refusedItems(check), expected);
    EXPECT_EQ(countRows(u"underwrite_trades"_s), before);
    EXPECT_EQ(countRows(u"import_batches"_s), 0);

    // Each refusal is the one the import gives for that item alone.
    const Answer memo = call(u"UnderwriteTrade_Import"_s, request({item(), item({{u"memo"_s, QString(401, u'备')}})}));
    EXPECT_EQ(memo.error, u"第2条导入数据（证券代码600000）不正确：备注不能超过400个字符，未导入任何数据"_s);

    // A good request: nothing refused.
    const Answer good = call(u"UnderwriteTrade_Import_Check"_s, request({item(), item()}), u"clerk"_s);
    EXPECT_EQ(good.error, QString());
    EXPECT_EQ(good.code, 0);
    EXPECT_EQ(good.count(), 0);

    // What would stop the import stops the check.
    EXPECT_EQ(call(u"UnderwriteTrade_Import_Check"_s, text, u"reader"_s).error,
              call(u"UnderwriteTrade_Import"_s, text, u"reader"_s).error);
}
