// Who may do what in which book, decided by the grants table for the user signed in:
// the same cases on SQLite and on PostgreSQL, where each user is a database role.
#include "ServiceFixture.h"

using namespace Qt::StringLiterals;

namespace {

// Builds the entry a save sends. Without an id the attribute is left out whole, as an add needs
// it; with one, the text becomes `id="5" ` with its own trailing space, because %1 touches ywlb.
// The table passes "{id}" here, which goes through untouched and is filled in by the test.
QString saveOf(const QString &book, const QString &id = QString())
{
    const QString key = id.isEmpty() ? QString() : u"id=\"%1\" "_s.arg(id);
    return uR"(<Param %1ywlb="4100" ztbh="%2" date="2024-03-05" zqnm="1" zqmc="x" fy="0" sl="0" je="1" cxs="1" tj="3" jsfs="" bfzh="" jyds="-1" memo=""/>)"_s
        .arg(key, book);
}

QString listOf(const QString &book)
{
    return uR"(<Param fundid="%1" ksrq="2024-03-01" jsrq="2024-03-31" zqnm=""/>)"_s.arg(book);
}

// One Item, so each import that goes through adds exactly one row. The test imports this same text
// as its preparation, so the case clerkImports imports it a second time and still expects a new
// entry.
const QString kImport =
    uR"(<Param ztbh="1001"><Item date="20240306" zqnm="1" zqdm="600000" zqmc="岚屿银行" sclb="1" cxs="1" ywlb="4100" tj="3" jsfs="1" je="100" fy="0" sl="0" jyds="-1" bfzh="" memo=""/></Param>)"_s;

} // namespace

using BookGrants = BackendFixture;

namespace {

// One call of the table below on a database that holds an entry of 1001 ({id}) and an
// imported batch of one entry ({batch}); the entries left after it say whether it wrote.
struct GrantCase
{
    const char *name;
    QString user;
    QString service;
    // May hold {id} or {batch}, since the numbers are known only once the test has made its
    // entries.
    QString params;
    QString error; // empty: allowed
    // Starts from 2, one entry added and one imported: a refusal or a read leaves 2, a deletion or
    // a revoked batch of one leaves 1, a further import makes 3.
    qint64 entriesAfter;
};

std::vector<GrantCase> grantCases()
{
    const QString item = u"<Param id=\"{id}\"/>"_s;
    const QString del = u"<Param id=\"{id}\" />"_s;
    const QString revoke = u"<Param id=\"{batch}\"/>"_s;
    // The refusals come in three grades, and the exact text tells them apart: no right to the book
    // at all, no right to change it, no right to delete from it. The rights to change and to
    // delete are independent: clerk has the first without the second, remover the second without
    // the first. An unknown book or entry gets its own message, even for admin.
    return {
        {"readerLists", u"reader"_s, u"UnderwriteTrade_List"_s, listOf(u"1001"_s), QString(), 2},
        {"readerReadsAnItem", u"reader"_s, u"UnderwriteTrade_Item"_s, item, QString(), 2},
        {"strangerMayNotList", u"stranger"_s, u"UnderwriteTrade_List"_s, listOf(u"1001"_s),
         u"用户“stranger”没有账套1001的权限"_s, 2},
        {"strangerMayNotReadAnItem", u"stranger"_s, u"UnderwriteTrade_Item"_s, item,
         u"用户“stranger”没有账套1001的权限"_s, 2},
        {"strangerMayNotListAccounts", u"stranger"_s, u"UnderwriteTrade_AccountCode_List"_s,
         uR"(<param FundID="1001"/>)"_s, u"用户“stranger”没有账套1001的权限"_s, 2},
        {"adminHasNoGrantOnTheManagementBook", u"admin"_s, u"UnderwriteTrade_List"_s, listOf(u"1003"_s),
         u"用户“admin”没有账套1003的权限"_s, 2},
        {"unknownBook", u"admin"_s, u"UnderwriteTrade_List"_s, listOf(u"77"_s), u"账套“77”不存在"_s, 2},
        {"readerMayNotAdd", u"reader"_s, u"UnderwriteTrade_Add"_s, saveOf(u"1001"_s),
         u"用户“reader”没有账套1001的修改权限"_s, 2},
        {"removerMayNotAdd", u"remover"_s, u"UnderwriteTrade_Add"_s, saveOf(u"1001"_s),
         u"用户“remover”没有账套1001的修改权限"_s, 2},
        {"readerMayNotImport", u"reader"_s, u"UnderwriteTrade_Import"_s, kImport,
         u"用户“reader”没有账套1001的修改权限"_s, 2},
        {"clerkMayNotRevoke", u"clerk"_s, u"UnderwriteTrade_Batch_Revoke"_s, revoke,
         u"用户“clerk”没有账套1001的删除权限"_s, 2},
        {"readerMayNotAddACounterparty", u"reader"_s, u"Counterparty_Add"_s, uR"(<Param name="读者的对手" lb="1"/>)"_s,
         u"用户“reader”没有任何账套的修改权限，不能新增交易对手"_s, 2},
        {"clerkMayNotDelete", u"clerk"_s, u"UnderwriteTrade_Del"_s, del, u"用户“clerk”没有账套1001的删除权限"_s, 2},
        {"readerMayNotDelete", u"reader"_s, u"UnderwriteTrade_Del"_s, del, u"用户“reader”没有账套1001的删除权限"_s, 2},
        {"clerkMayNotMoveToABookWithoutGrant", u"clerk"_s, u"UnderwriteTrade_Edit"_s, saveOf(u"1002"_s, u"{id}"_s),
         u"用户“clerk”没有账套1002的权限"_s, 2},
        {"removerMayNotEdit", u"remover"_s, u"UnderwriteTrade_Edit"_s, saveOf(u"1001"_s, u"{id}"_s),
         u"用户“remover”没有账套1001的修改权限"_s, 2},
        {"editOfAnUnknownEntry", u"admin"_s, u"UnderwriteTrade_Edit"_s, saveOf(u"1001"_s, u"999"_s),
         u"承分销业务条目“999”不存在"_s, 2},
        {"deleteOfAnUnknownEntry", u"admin"_s, u"UnderwriteTrade_Del"_s, u"<Param id=\"999\" />"_s,
         u"承分销业务条目“999”不存在"_s, 2},
        {"clerkImports", u"clerk"_s, u"UnderwriteTrade_Import"_s, kImport, QString(), 3},
        {"clerkEdits", u"clerk"_s, u"UnderwriteTrade_Edit"_s, saveOf(u"1001"_s, u"{id}"_s), QString(), 2},
        {"removerDeletes", u"remover"_s, u"UnderwriteTrade_Del"_s, del, QString(), 1},
        {"removerRevokes", u"remover"_s, u"UnderwriteTrade_Batch_Revoke"_s, revoke, QString(), 1},
    };
}

// The calls of the table on SQLite and on PostgreSQL.
using BookGrantCall = BackendCaseFixture<GrantCase>;

} // namespace

TEST_P(BookGrantCall, isAllowedOrRefusedByTheGrantsOfTheBook)
{
    const GrantCase &c = testCase();
    // The entry and the batch are made without c.user, so that a user who may not write still has
    // something to be refused on.
    const qint64 id = addEntry(saveOf(u"1001"_s));
    const Answer imported = call(u"UnderwriteTrade_Import"_s, kImport);
    ASSERT_EQ(imported.error, QString());
    // Works on a copy, as the case is const. Params without a placeholder pass unchanged; with
    // entry 1, `<Param id="{id}"/>` becomes `<Param id="1"/>`.
    const QString params =
        QString(c.params).replace(u"{id}"_s, QString::number(id)).replace(u"{batch}"_s, imported.text(0, "l_batch"));
    const Answer a = call(c.service, params, c.user);
    EXPECT_EQ(a.error, c.error);
    // The code must agree with the message: negative exactly when an error is expected.
    EXPECT_EQ(a.code < 0, !c.error.isEmpty());
    EXPECT_EQ(countRows(u"underwrite_trades"_s), c.entriesAfter);
    // The entry count cannot show a counterparty that slipped in, so the refused Counterparty_Add
    // is caught here.
    EXPECT_EQ(countRows(u"counterparties"_s), 3);
}

INSTANTIATE_CASES_ON_BOTH_BACKENDS(BookGrantCall, grantCases());

// The same user is refused, then given a row, then cut back, with calls in between. Each call has
// to go by the table as it stands at that moment; rights remembered from an earlier call would
// fail here.
TEST_P(BookGrants, followTheTableWhileTheUserIsSignedIn)
{
    const qint64 id = addEntry(saveOf(u"1001"_s));
    // Stranger must start without rights, or the edit allowed after the INSERT would prove
    // nothing.
    ASSERT_EQ(call(u"UnderwriteTrade_Item"_s, u"<Param id=\"%1\"/>"_s.arg(id), u"stranger"_s).error,
              u"用户“stranger”没有账套1001的权限"_s);
    exec({u"INSERT INTO book_grants VALUES ('stranger', 1001, 1, 't', 't', 't', 't')"_s});
    EXPECT_EQ(call(u"UnderwriteTrade_Edit"_s, saveOf(u"1001"_s, QString::number(id)), u"stranger"_s).error, QString());
    // The row stays and only l_grant drops to 0: the edit is now refused for want of the right to
    // change, while reading, checked last, still works.
    exec({u"UPDATE book_grants SET l_grant = 0 WHERE vc_user = 'stranger'"_s});
    EXPECT_EQ(call(u"UnderwriteTrade_Edit"_s, saveOf(u"1001"_s, QString::number(id)), u"stranger"_s).error,
              u"用户“stranger”没有账套1001的修改权限"_s);
    EXPECT_EQ(call(u"UnderwriteTrade_Item"_s, u"<Param id=\"%1\"/>"_s.arg(id), u"stranger"_s).error, QString());
}

INSTANTIATE_ON_BOTH_BACKENDS(BookGrants);
