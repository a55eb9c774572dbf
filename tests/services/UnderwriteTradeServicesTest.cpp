/*
 * Exercises the services for single underwriting trades: add, edit, delete, item, list and the
 * query whether a book has entries on a date. addParams() gives one good save, from which tests
 * make variants by text replacement; call() sends it as a given user and answers a code, an error
 * text and rows. A test typically stores with addEntry(), uses the returned key in the next call
 * and reads the entry back through another service, so writing and reading are checked together.
 * The refused saves run as a table, each expecting its full message and an empty trade table.
 */
#include "CaseName.h"
#include "ServiceFixture.h"
#include "ServiceRegistry.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

// An editor save of a new entry; `extra` replaces or adds attributes.
QString addParams(const QString &date = u"2024-03-05"_s, const QString &zqnm = u"1"_s, const QString &je = u"1500000"_s,
                  const QString &ztbh = u"1001"_s)
{
    // All five values go in by one arg() call, so a percent sign in one is not expanded by the
    // next. bfzh must be an account of the book, so it follows ztbh: B881001001 for 1001,
    // otherwise B881002001, an account of 1002. Other tests replace exact pieces of this text,
    // such as the one for tj, so a changed default or spelling here breaks those variants.
    return uR"(<Param ywlb="4100" ztbh="%1" date="%2" zqnm="%3" zqmc="岚屿银行" fy="12.5" sl="1000" je="%4" cxs="1" tj="3" jsfs="1" bfzh="%5" jyds="100001" memo="首次承销"/>)"_s
        .arg(ztbh, date, zqnm, je, ztbh == u"1001"_s ? u"B881001001"_s : u"B881002001"_s);
}

QString listParams(const QString &from, const QString &to, const QString &zqnm = QString(),
                   const QString &book = u"1001"_s)
{
    // Both dates are part of the range. An empty zqnm lists the entries of every security.
    return uR"(<Param fundid="%1" ksrq="%2" jsrq="%3" zqnm="%4"/>)"_s.arg(book, from, to, zqnm);
}

} // namespace

class UnderwriteTradeServicesTest : public ServiceFixture
{};

TEST_F(UnderwriteTradeServicesTest, addAnswersNewKeyAndItemGivesEveryEditorField)
{
    const qint64 id = addEntry(addParams());
    const Answer a = call(u"UnderwriteTrade_Item"_s, u"<Param id=\"%1\"/>"_s.arg(id));
    ASSERT_EQ(a.error, QString());
    ASSERT_EQ(a.count(), 1);
    // For Item and List the code is the number of rows.
    EXPECT_EQ(a.code, 1);
    EXPECT_EQ(a.value(0, "L_ID").toLongLong(), id);
    EXPECT_EQ(a.text(0, "l_ywlb"), u"4100"_s);
    EXPECT_EQ(a.text(0, "l_ztbh"), u"1001"_s);
    EXPECT_EQ(a.text(0, "d_rq"), u"2024-03-05 00:00:00"_s);
    EXPECT_EQ(a.text(0, "l_zqnm"), u"1"_s);
    // The save sends neither code nor market: vc_zqdm and l_sclb are looked up from zqnm 1.
    EXPECT_EQ(a.text(0, "vc_zqdm"), u"600000"_s);
    EXPECT_EQ(a.text(0, "vc_zqmc"), u"岚屿银行"_s);
    EXPECT_EQ(a.text(0, "l_sclb"), u"1"_s);
    EXPECT_EQ(a.value(0, "en_fy").toDouble(), 12.5);
    EXPECT_EQ(a.value(0, "l_sl").toDouble(), 1000.0);
    EXPECT_EQ(a.value(0, "en_je").toDouble(), 1500000.0);
    EXPECT_EQ(a.text(0, "l_cxs"), u"1"_s);
    EXPECT_EQ(a.text(0, "l_tj"), u"3"_s);
    EXPECT_EQ(a.text(0, "l_jsfs"), u"1"_s);
    EXPECT_EQ(a.text(0, "vc_jyds"), u"100001"_s);
    EXPECT_EQ(a.text(0, "vc_bfzh"), u"B881001001"_s);
    EXPECT_EQ(a.text(0, "vc_memo"), u"首次承销"_s);
    EXPECT_EQ(a.text(0, "vc_creator"), u"admin"_s);
    // A new entry names its creator as changer too.
    EXPECT_EQ(a.text(0, "vc_changer"), u"admin"_s);
    EXPECT_FALSE(a.text(0, "d_created").isEmpty());

    const qint64 second = addEntry(addParams());
    EXPECT_EQ(second, id + 1);
}

TEST_F(UnderwriteTradeServicesTest, hiddenFieldsOfTheEditorAreStoredAsSent)
{
    // A 4104 entry: fee band, settlement method and counterparty band hidden.
    const qint64 id = addEntry(
        uR"(<Param ywlb="4104" ztbh="1001" date="2024-03-05" zqnm="2" zqmc="澄砚银行" fy="0" sl="0" je="88.8" cxs="2" tj="3" jsfs="" bfzh="" jyds="-1" memo=""/>)"_s);
    const Answer a = call(u"UnderwriteTrade_Item"_s, u"<Param id=\"%1\"/>"_s.arg(id));
    ASSERT_EQ(a.count(), 1);
    // An empty jsfs is stored as null, which differs from the 0 that the second entry sends and
    // gets back.
    EXPECT_TRUE(a.value(0, "l_jsfs").isNull());
    EXPECT_EQ(a.text(0, "vc_jyds"), u"-1"_s);
    EXPECT_EQ(a.text(0, "vc_bfzh"), QString());
    EXPECT_EQ(a.text(0, "vc_memo"), QString());

    // A counterparty never chosen arrives empty and stays empty.
    const qint64 other = addEntry(
        uR"(<Param ywlb="4100" ztbh="1001" date="2024-03-05" zqnm="2" zqmc="澄砚银行" fy="0" sl="0" je="1" cxs="2" tj="3" jsfs="0" bfzh="" jyds="" memo=""/>)"_s);
    const Answer b = call(u"UnderwriteTrade_Item"_s, u"<Param id=\"%1\"/>"_s.arg(other));
    EXPECT_EQ(b.text(0, "vc_jyds"), QString());
    EXPECT_EQ(b.text(0, "l_jsfs"), u"0"_s);
}

TEST_F(UnderwriteTradeServicesTest, listGivesTheBooksEntriesInTheDateRangeInDateOrder)
{
    // Added out of date order, so sorting by key would give late, early, middle and fail. 29
    // February and 1 April lie one day outside the range, and the last entry is in it but belongs
    // to book 1002.
    const qint64 late = addEntry(addParams(u"2024-03-31"_s));
    const qint64 early = addEntry(addParams(u"2024-03-01"_s, u"2"_s));
    const qint64 middle = addEntry(addParams(u"2024-03-05"_s));
    addEntry(addParams(u"2024-02-29"_s));
    addEntry(addParams(u"2024-04-01"_s));
    addEntry(addParams(u"2024-03-05"_s, u"1"_s, u"5"_s, u"1002"_s));

    const Answer all = call(u"UnderwriteTrade_List"_s, listParams(u"2024-03-01"_s, u"2024-03-31"_s));
    ASSERT_EQ(all.error, QString());
    ASSERT_EQ(all.count(), 3);
    EXPECT_EQ(all.code, 3);
    EXPECT_EQ(all.value(0, "L_ID").toLongLong(), early);
    EXPECT_EQ(all.value(1, "L_ID").toLongLong(), middle);
    EXPECT_EQ(all.value(2, "L_ID").toLongLong(), late);
    // fieldIndex() is negative for a name the answer lacks; the field is streamed so a failure
    // tells which one.
    for (const char *field : {"L_ID", "d_rq", "vc_zqdm", "vc_zqmc", "l_sclb", "l_cxs", "l_ywlb", "l_tj", "l_jsfs",
                              "en_je", "en_fy", "l_sl", "vc_jyds", "vc_bfzh", "vc_memo"})
        EXPECT_GE(all.rows->fieldIndex(QString::fromLatin1(field)), 0) << field;
    EXPECT_EQ(all.rows->field(all.rows->fieldIndex(u"L_ID")).type, FieldType::Integer);
    EXPECT_EQ(all.text(0, "vc_zqdm"), u"000001"_s);
    EXPECT_EQ(all.text(0, "l_sclb"), u"2"_s);

    // Security 1 leaves `middle` and `late`; `early` is of security 2.
    const Answer one = call(u"UnderwriteTrade_List"_s, listParams(u"2024-03-01"_s, u"2024-03-31"_s, u"1"_s));
    ASSERT_EQ(one.count(), 2);
    EXPECT_EQ(one.value(0, "L_ID").toLongLong(), middle);

    // bwDateToStr may carry a time of day; it does not narrow the range.
    const Answer timed =
        call(u"UnderwriteTrade_List"_s, listParams(u"2024-03-05 00:00:00"_s, u"2024-03-05 00:00:00"_s));
    EXPECT_EQ(timed.count(), 1);

    // A range without entries is a success with no rows, not an error.
    const Answer none = call(u"UnderwriteTrade_List"_s, listParams(u"2024-05-01"_s, u"2024-05-31"_s));
    EXPECT_EQ(none.error, QString());
    EXPECT_EQ(none.count(), 0);
    EXPECT_EQ(none.code, 0);
}

TEST_F(UnderwriteTradeServicesTest, editChangesTheEntryAndRecordsTheChanger)
{
    const qint64 id = addEntry(addParams());
    // Saved by admin and edited by clerk, so the two stamps can be told apart.
    const Answer e = call(
        u"UnderwriteTrade_Edit"_s,
        uR"(<Param id="%1" ywlb="4101" ztbh="1001" date="2024-03-06" zqnm="2" zqmc="澄砚银行" fy="0" sl="300" je="99.5" cxs="3" tj="1" jsfs="4" bfzh="0899001002" jyds="100002" memo="改"/>)"_s
            .arg(id),
        u"clerk"_s);
    ASSERT_EQ(e.error, QString());
    EXPECT_EQ(e.code, id);
    const Answer a = call(u"UnderwriteTrade_Item"_s, u"<Param id=\"%1\"/>"_s.arg(id));
    EXPECT_EQ(a.text(0, "l_ywlb"), u"4101"_s);
    EXPECT_EQ(a.text(0, "d_rq"), u"2024-03-06 00:00:00"_s);
    EXPECT_EQ(a.text(0, "vc_zqdm"), u"000001"_s);
    EXPECT_EQ(a.value(0, "en_je").toDouble(), 99.5);
    EXPECT_EQ(a.text(0, "l_tj"), u"1"_s);
    EXPECT_EQ(a.text(0, "l_jsfs"), u"4"_s);
    EXPECT_EQ(a.text(0, "vc_bfzh"), u"0899001002"_s);
    EXPECT_EQ(a.text(0, "vc_jyds"), u"100002"_s);
    EXPECT_EQ(a.text(0, "vc_creator"), u"admin"_s);
    EXPECT_EQ(a.text(0, "vc_changer"), u"clerk"_s);
    // Still one row: the edit changed the entry in place instead of adding another.
    EXPECT_EQ(countRows(u"underwrite_trades"_s), 1);
}

TEST_F(UnderwriteTradeServicesTest, deleteRemovesTheEntry)
{
    const qint64 id = addEntry(addParams());
    // remover may delete in book 1001, though refusedAdds() shows that this user may not write
    // there: the two grants are separate.
    const Answer d = call(u"UnderwriteTrade_Del"_s, u"<Param id=\"%1\" />"_s.arg(id), u"remover"_s);
    ASSERT_EQ(d.error, QString());
    EXPECT_GE(d.code, 0);
    EXPECT_EQ(countRows(u"underwrite_trades"_s), 0);
    // Gone since the caller listed it.
    const Answer item = call(u"UnderwriteTrade_Item"_s, u"<Param id=\"%1\"/>"_s.arg(id));
    // Asking for a vanished entry is answered with kChangedMeanwhile and a message, not with an
    // empty result.
    EXPECT_EQ(item.code, ServiceRegistry::kChangedMeanwhile);
    EXPECT_EQ(item.error, u"承分销业务条目“%1”不存在"_s.arg(id));
}

TEST_F(UnderwriteTradeServicesTest, textsAreStoredAndReadBackVerbatim)
{
    // The editor doubles every apostrophe of zqmc and writes the rest with the XML writer's escapes.
    const QString params =
        uR"(<Param ywlb="4100" ztbh="1001" date="2024-03-05" zqnm="1" zqmc="O''Neil &quot;债&quot; &lt;A&gt; &amp; x''; DROP TABLE underwrite_trades; --" fy="0" sl="0" je="1" cxs="1" tj="3" jsfs="" bfzh="" jyds="-1" memo="It''s &quot;q&quot; &lt;b&gt; &amp; ' OR '1'='1&#10;第二行"/>)"_s;
    const qint64 id = addEntry(params);
    const Answer a = call(u"UnderwriteTrade_Item"_s, u"<Param id=\"%1\"/>"_s.arg(id));
    // In zqmc each doubled apostrophe becomes one again and the entities are decoded; the rest,
    // DROP TABLE included, is plain text.
    EXPECT_EQ(a.text(0, "vc_zqmc"), u"O'Neil \"债\" <A> & x'; DROP TABLE underwrite_trades; --"_s);
    // memo is not undoubled, so the pair of apostrophes stays. Its line break survives because it
    // was sent as a character reference; a raw one in an attribute would be read as a space.
    EXPECT_EQ(a.text(0, "vc_memo"), u"It''s \"q\" <b> & ' OR '1'='1\n第二行"_s);
    const Answer list = call(u"UnderwriteTrade_List"_s, listParams(u"2024-03-05"_s, u"2024-03-05"_s));
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.text(0, "vc_zqmc"), u"O'Neil \"债\" <A> & x'; DROP TABLE underwrite_trades; --"_s);
}

namespace {

// One save that must be refused, who sends it, and the complete error text expected.
struct RefusedAdd
{
    const char *name;
    QString params;
    QString user;
    QString error;
};

// Each case is the good save below with one thing wrong, or sent by a user who may not write.
std::vector<RefusedAdd> refusedAdds()
{
    const QString good = addParams();
    // Changes a copy of the good save. A pattern that does not occur changes nothing, and the case
    // then fails because the save is accepted. The plain auto return type copies the string out; a
    // returned reference would outlive the temporary it points to.
    auto with = [&](const QString &from, const QString &to) { return QString(good).replace(from, to); };
    // notXml breaks off after 23 characters, so the error is reported at the 24th. A save sends no
    // code or market, so the Beijing cases switch security by zqnm alone. The cases for reader,
    // remover, stranger and nobody send the good save unchanged and differ only in the user. With
    // book 9999 or 1003 the book or its grant is what gets refused, although bfzh still names an
    // account of 1001.
    return {
        {"notXml", u"<Param ywlb=\"4100\" ztbh"_s, u"admin"_s, u"参数不是有效的XML文本（第24个字符附近有误）"_s},
        {"otherRoot", u"<Item ywlb=\"4100\"/>"_s, u"admin"_s, u"参数的根元素应为Param，而不是“Item”"_s},
        {"noAmount", with(u" je=\"1500000\""_s, QString()), u"admin"_s, u"参数缺少属性“je”"_s},
        {"amountText", with(u"je=\"1500000\""_s, u"je=\"abc\""_s), u"admin"_s, u"参数“je”的值“abc”不是数字"_s},
        {"bookText", with(u"ztbh=\"1001\""_s, u"ztbh=\"x\""_s), u"admin"_s, u"参数“ztbh”的值“x”不是整数"_s},
        {"badDate", with(u"2024-03-05"_s, u"2024-02-30"_s), u"admin"_s, u"参数“date”的值“2024-02-30”不是有效日期"_s},
        {"unknownBook", with(u"ztbh=\"1001\""_s, u"ztbh=\"9999\""_s), u"admin"_s, u"账套“9999”不存在"_s},
        {"unknownSecurity", with(u"zqnm=\"1\""_s, u"zqnm=\"999\""_s), u"admin"_s, u"证券内码“999”不存在"_s},
        {"zeroAmount", with(u"je=\"1500000\""_s, u"je=\"0\""_s), u"admin"_s, u"金额应大于0"_s},
        {"negativeAmount", with(u"je=\"1500000\""_s, u"je=\"-100\""_s), u"admin"_s, u"金额应大于0"_s},
        {"businessType", with(u"ywlb=\"4100\""_s, u"ywlb=\"4108\""_s), u"admin"_s, u"业务类型“4108”不正确"_s},
        {"role", with(u"cxs=\"1\""_s, u"cxs=\"4\""_s), u"admin"_s, u"承销商类别“4”不正确"_s},
        {"channel", with(u"tj=\"3\""_s, u"tj=\"0\""_s), u"admin"_s, u"途径“0”不正确"_s},
        {"settlement", with(u"jsfs=\"1\""_s, u"jsfs=\"5\""_s), u"admin"_s, u"交收方式“5”不正确"_s},
        {"counterparty", with(u"jyds=\"100001\""_s, u"jyds=\"999999\""_s), u"admin"_s, u"交易对手“999999”不存在"_s},
        {"accountOfAnotherBook", with(u"bfzh=\"B881001001\""_s, u"bfzh=\"B881002001\""_s), u"admin"_s,
         u"本方账号“B881002001”不是账套1001的账号"_s},
        {"grantZero", good, u"reader"_s, u"用户“reader”没有账套1001的修改权限"_s},
        {"grantTwo", good, u"remover"_s, u"用户“remover”没有账套1001的修改权限"_s},
        {"noGrantEntry", good, u"stranger"_s, u"用户“stranger”没有账套1001的权限"_s},
        {"noGrantOnTheManagementBook", with(u"ztbh=\"1001\""_s, u"ztbh=\"1003\""_s), u"admin"_s,
         u"用户“admin”没有账套1003的权限"_s},
        {"unregisteredUser", good, u"nobody"_s, u"用户“nobody”未登记，不能使用业务服务"_s},
        {"beijingDirectedConvertibleOnAnExchange", with(u"zqnm=\"1\""_s, u"zqnm=\"4\""_s).replace(u"tj=\"3\""_s, u"tj=\"1\""_s),
         u"admin"_s, u"途径不正确，北交所目前只支持网下分销"_s},
        {"beijingDirectedConvertibleInShenzhen", with(u"zqnm=\"1\""_s, u"zqnm=\"4\""_s).replace(u"tj=\"3\""_s, u"tj=\"2\""_s),
         u"admin"_s, u"途径不正确，北交所目前只支持网下分销"_s},
    };
}

class RefusedAddTest : public UnderwriteTradeServicesTest, public ::testing::WithParamInterface<RefusedAdd>
{};

} // namespace

TEST_P(RefusedAddTest, answersWhyAndWritesNothing)
{
    const RefusedAdd &c = GetParam();
    const Answer a = call(u"UnderwriteTrade_Add"_s, c.params, c.user);
    EXPECT_LT(a.code, 0);
    EXPECT_EQ(a.error, c.error);
    // A refusal carries no recordset at all, not an empty one.
    EXPECT_EQ(a.rows, nullptr);
    EXPECT_EQ(countRows(u"underwrite_trades"_s), 0);
}

INSTANTIATE_TEST_SUITE_P(Saves, RefusedAddTest, ::testing::ValuesIn(refusedAdds()), caseName);

TEST_F(UnderwriteTradeServicesTest, onlyTheBeijingDirectedConvertiblesAreHeldOffExchange)
{
    const auto with = [](const QString &security, const QString &channel) {
        return addParams().replace(u"zqnm=\"1\""_s, u"zqnm=\"%1\""_s.arg(security))
            .replace(u"tj=\"3\""_s, u"tj=\"%1\""_s.arg(channel));
    };
    // Off-exchange it is stored; a Beijing share of another kind, and any other security, on any channel.
    EXPECT_GT(addEntry(with(u"4"_s, u"3"_s)), 0);
    EXPECT_GT(addEntry(with(u"5"_s, u"1"_s)), 0);
    // Security 1 is taken on channel 2, where security 4 is refused: the rule hangs on the
    // security, not on the channel alone.
    EXPECT_GT(addEntry(with(u"1"_s, u"2"_s)), 0);
    // A change to another channel is refused as the new entry is.
    const qint64 id = addEntry(with(u"4"_s, u"3"_s));
    const Answer e = call(u"UnderwriteTrade_Edit"_s,
                          with(u"4"_s, u"1"_s).replace(u"<Param "_s, u"<Param id=\"%1\" "_s.arg(id)));
    EXPECT_LT(e.code, 0);
    EXPECT_EQ(e.error, u"途径不正确，北交所目前只支持网下分销"_s);
    // Read back to show that the refused edit left tj at 3.
    EXPECT_EQ(call(u"UnderwriteTrade_Item"_s, u"<Param id=\"%1\"/>"_s.arg(id)).text(0, "l_tj"), u"3"_s);
}

TEST_F(UnderwriteTradeServicesTest, theElementNameMayBeLowerCase)
{
    // The element closes itself, so the one replacement changes its whole name. A different name
    // such as Item is still refused.
    EXPECT_GT(addEntry(addParams().replace(u"<Param"_s, u"<param"_s)), 0);
}

TEST_F(UnderwriteTradeServicesTest, editMayMoveAnEntryToAnotherWritableBook)
{
    const qint64 id = addEntry(addParams());
    // bfzh changes with the book, as the account must belong to the book being saved.
    const Answer e = call(
        u"UnderwriteTrade_Edit"_s,
        uR"(<Param id="%1" ywlb="4100" ztbh="1002" date="2024-03-05" zqnm="1" zqmc="x" fy="0" sl="0" je="1" cxs="1" tj="3" jsfs="" bfzh="B881002001" jyds="-1" memo=""/>)"_s
            .arg(id));
    ASSERT_EQ(e.error, QString());
    // Gone from 1001 and present in 1002, so the entry was moved, not copied.
    EXPECT_EQ(call(u"UnderwriteTrade_List"_s, listParams(u"2024-03-01"_s, u"2024-03-31"_s)).count(), 0);
    EXPECT_EQ(
        call(u"UnderwriteTrade_List"_s, listParams(u"2024-03-01"_s, u"2024-03-31"_s, QString(), u"1002"_s)).count(), 1);
}

TEST_F(UnderwriteTradeServicesTest, isImportedFindsEntriesOfTheBookOnThatDate)
{
    const QString params = uR"(<Param ztbh="1001" date="2024-03-05"/>)"_s;
    Answer a = call(u"UnderwriteTrade_IsImported"_s, params);
    ASSERT_EQ(a.error, QString());
    EXPECT_EQ(a.count(), 0);
    // Neither the day before in this book nor the same day in book 1002 counts; both must match.
    addEntry(addParams(u"2024-03-04"_s));
    addEntry(addParams(u"2024-03-05"_s, u"1"_s, u"1"_s, u"1002"_s));
    EXPECT_EQ(call(u"UnderwriteTrade_IsImported"_s, params).count(), 0);
    addEntry(addParams(u"2024-03-05"_s));
    EXPECT_EQ(call(u"UnderwriteTrade_IsImported"_s, params).count(), 1);
    // The question needs a grant on the book too, even though it only reads.
    EXPECT_EQ(call(u"UnderwriteTrade_IsImported"_s, params, u"stranger"_s).error,
              u"用户“stranger”没有账套1001的权限"_s);
}

TEST_F(UnderwriteTradeServicesTest, unknownServiceIsRefused)
{
    const Answer a = call(u"UnderwriteTrade_Nope"_s, u"<Param/>"_s);
    EXPECT_EQ(a.code, -1);
    EXPECT_EQ(a.error, u"业务服务“UnderwriteTrade_Nope”不存在"_s);
}
