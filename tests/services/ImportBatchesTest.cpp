/*
 * Follows import batches through the services: an import stamps its entries with a batch number
 * and records the batch, the list shows it, and a revoke takes those entries out again. Tests
 * start from one entry saved by hand, which belongs to no batch. The batch number from an import's
 * answer is what they pass to the revoke, and they then read the row count and the batch list to
 * see what changed. Refused requests must leave both as they were.
 */
#include "CaseName.h"
#include "ServiceFixture.h"

#include <QCryptographicHash>

using namespace Qt::StringLiterals;

namespace {

// The amount is always written as je="100"; a test below replaces exactly that text to make the
// items invalid.
QString item(const QString &date, const QString &memo = QString())
{
    return uR"(<Item date="%1" zqnm="1" zqdm="600000" zqmc="岚屿银行" sclb="1" cxs="1" ywlb="4100" tj="3" jsfs="1" je="100" fy="0" sl="0" jyds="-1" bfzh="" memo="%2"/>)"_s
        .arg(date, memo);
}

// Days run from 1 to 28 and start over, padded to two digits: item 0 falls on 20240301, item 27 on
// 20240328 and item 28 on 20240301 again. The memo carries the index, so items on the same day
// still differ.
QString request(int items, const QString &extra = QString())
{
    // The text before the bracket matters down to the space: the digest test expects a request
    // with a file attribute to hash like the one built without it.
    QString text = u"<Param ztbh=\"1001\"%1 >"_s.arg(extra);
    for (int i = 0; i < items; ++i)
        text += item(u"202403%1"_s.arg(i % 28 + 1, 2, 10, QLatin1Char('0')), QString::number(i));
    return text + u"</Param>"_s;
}

QString listOf(const QString &book = u"1001"_s)
{
    return u"<Param ztbh=\"%1\"/>"_s.arg(book);
}

QString revokeOf(qint64 batch)
{
    return u"<Param id=\"%1\"/>"_s.arg(batch);
}

} // namespace

class ImportBatchesTest : public ServiceFixture
{
protected:
    // The override replaces the base SetUp, so it has to call it, and does so before the entry is
    // added.
    void SetUp() override
    {
        ServiceFixture::SetUp();
        // One entry saved by hand, which no revoke may take.
        addEntry(
            uR"(<Param ywlb="4100" ztbh="1001" date="2024-03-05" zqnm="1" zqmc="x" fy="0" sl="0" je="1" cxs="1" tj="3" jsfs="" bfzh="" jyds="-1" memo=""/>)"_s);
    }

    // Imports `items` entries as admin; answers the batch number.
    qint64 import(int items, const QString &extra = QString())
    {
        const Answer a = call(u"UnderwriteTrade_Import"_s, request(items, extra));
        EXPECT_EQ(a.error, QString());
        EXPECT_EQ(a.code, items);
        // The answer's code counts the imported entries; the batch number is in its first row.
        return a.value(0, "l_batch").toLongLong();
    }
};

TEST_F(ImportBatchesTest, anImportIsRecordedWithItsEntriesStampedInTheSameTransaction)
{
    const QString text = request(3, u" file=\"三月 承销.xlsx\""_s);
    const Answer a = call(u"UnderwriteTrade_Import"_s, text, u"clerk"_s);
    ASSERT_EQ(a.error, QString());
    const qint64 batch = a.value(0, "l_batch").toLongLong();
    EXPECT_GT(batch, 0);
    EXPECT_EQ(a.value(0, "l_count").toLongLong(), 3);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM underwrite_trades WHERE l_batch = %1"_s.arg(batch)).toLongLong(), 3);
    // The entry saved by hand keeps a null batch, which is how it stays out of any revoke.
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM underwrite_trades WHERE l_batch IS NULL"_s).toLongLong(), 1);

    const Answer list = call(u"UnderwriteTrade_Batch_List"_s, listOf());
    ASSERT_EQ(list.error, QString());
    ASSERT_EQ(list.count(), 1);
    // Checked by position: the key has to be the first column of the list.
    EXPECT_EQ(list.rows->field(0).name, u"L_ID"_s);
    EXPECT_EQ(list.value(0, "L_ID").toLongLong(), batch);
    EXPECT_EQ(list.text(0, "l_ztbh"), u"1001"_s);
    EXPECT_EQ(list.text(0, "vc_user"), u"clerk"_s);
    EXPECT_EQ(list.text(0, "l_count"), u"3"_s);
    EXPECT_EQ(list.text(0, "vc_file"), u"三月 承销.xlsx"_s);
    // The digest of the rows: the request without its file name.
    EXPECT_EQ(list.text(0, "vc_hash"),
              QString::fromLatin1(QCryptographicHash::hash(request(3).toUtf8(), QCryptographicHash::Sha256).toHex()));
    // The batch and its entries carry the same time, so the import time can be compared with the
    // creation time of any one of them.
    EXPECT_EQ(list.text(0, "d_imported"),
              scalar(u"SELECT d_created FROM underwrite_trades WHERE l_batch = %1"_s.arg(batch)).toString());
    EXPECT_FALSE(list.value(0, "d_revoked").isValid());

    // A failed import records nothing.
    const Answer bad = call(u"UnderwriteTrade_Import"_s, QString(request(2)).replace(u"je=\"100\""_s, u"je=\"0\""_s));
    // Both items now have an amount of 0, which is refused, and the list still shows only the
    // earlier batch.
    EXPECT_LT(bad.code, 0);
    EXPECT_EQ(call(u"UnderwriteTrade_Batch_List"_s, listOf()).count(), 1);
    EXPECT_EQ(call(u"UnderwriteTrade_Batch_List"_s, listOf(), u"stranger"_s).error,
              u"用户“stranger”没有账套1001的权限"_s);
    // The list is bound to the book asked for: the batch in 1001 does not appear under 1002.
    EXPECT_EQ(call(u"UnderwriteTrade_Batch_List"_s, listOf(u"1002"_s)).count(), 0);
}

TEST_F(ImportBatchesTest, revokingABatchRemovesItsEntriesOnlyAndRestoresTheCount)
{
    const qint64 before = countRows(u"underwrite_trades"_s);
    const qint64 first = import(4);
    const qint64 second = import(2);
    // The count goes from 1 to 7 with batches of 4 and 2, then to 3 after the first revoke and
    // back to 1 after the second.
    EXPECT_EQ(countRows(u"underwrite_trades"_s), before + 6);

    const Answer revoked = call(u"UnderwriteTrade_Batch_Revoke"_s, revokeOf(first), u"remover"_s);
    ASSERT_EQ(revoked.error, QString());
    EXPECT_EQ(revoked.code, 4);
    EXPECT_EQ(countRows(u"underwrite_trades"_s), before + 2);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM underwrite_trades WHERE l_batch = %1"_s.arg(second)).toLongLong(), 2);

    const Answer list = call(u"UnderwriteTrade_Batch_List"_s, listOf());
    ASSERT_EQ(list.count(), 2);
    // The newest batch comes first, and a revoked batch stays in the list with its user and time.
    EXPECT_EQ(list.value(0, "L_ID").toLongLong(), second);
    EXPECT_EQ(list.value(1, "L_ID").toLongLong(), first);
    EXPECT_EQ(list.text(1, "vc_revoker"), u"remover"_s);
    EXPECT_TRUE(list.value(1, "d_revoked").isValid());

    const Answer again = call(u"UnderwriteTrade_Batch_Revoke"_s, revokeOf(first));
    // The expected time is taken from the list, since the moment of the revoke is not known
    // beforehand.
    EXPECT_EQ(again.error, u"导入批次%1已于%2由用户“remover”撤销"_s.arg(first).arg(list.text(1, "d_revoked")));
    EXPECT_EQ(call(u"UnderwriteTrade_Batch_Revoke"_s, revokeOf(second)).code, 2);
    EXPECT_EQ(countRows(u"underwrite_trades"_s), before);
    EXPECT_EQ(call(u"UnderwriteTrade_Batch_Revoke"_s, revokeOf(999)).error, u"导入批次“999”不存在"_s);
}

TEST_F(ImportBatchesTest, aBatchWithAnEntryChangedSinceIsNotRevoked)
{
    const qint64 batch = import(3);
    // Picks one of the three entries by its lowest key; the edit below makes it differ from what
    // was imported.
    const qint64 edited =
        scalar(u"SELECT MIN(L_ID) FROM underwrite_trades WHERE l_batch = %1"_s.arg(batch)).toLongLong();
    const Answer e = call(
        u"UnderwriteTrade_Edit"_s,
        uR"(<Param id="%1" ywlb="4100" ztbh="1001" date="2024-03-05" zqnm="1" zqmc="改过" fy="0" sl="0" je="7" cxs="1" tj="3" jsfs="" bfzh="" jyds="-1" memo=""/>)"_s
            .arg(edited));
    ASSERT_EQ(e.error, QString());
    const qint64 before = countRows(u"underwrite_trades"_s);

    const Answer refused = call(u"UnderwriteTrade_Batch_Revoke"_s, revokeOf(batch));
    EXPECT_EQ(refused.code, -1);
    EXPECT_EQ(refused.error, u"导入批次%1中有1条承分销业务条目在导入后修改过，不能撤销；请先处理这些条目"_s.arg(batch));
    EXPECT_EQ(countRows(u"underwrite_trades"_s), before);
    // The refusal covers the whole batch: the two untouched entries stay and the batch is not
    // marked as revoked.
    EXPECT_FALSE(call(u"UnderwriteTrade_Batch_List"_s, listOf()).value(0, "d_revoked").isValid());

    // Once the changed entry is gone by hand, the rest of the batch can go.
    EXPECT_EQ(call(u"UnderwriteTrade_Del"_s, u"<Param id=\"%1\" />"_s.arg(edited)).code, 1);
    const Answer revoked = call(u"UnderwriteTrade_Batch_Revoke"_s, revokeOf(batch));
    EXPECT_EQ(revoked.error, QString());
    // Two, not three: the code counts the entries removed now, and the edited one was already
    // deleted.
    EXPECT_EQ(revoked.code, 2);
}

namespace {

struct RefusedRevoke
{
    const char *name;
    QString user;
    QString error;
};

// Derives from ImportBatchesTest to reuse its import helper and its entry saved by hand.
class RefusedRevokeTest : public ImportBatchesTest, public ::testing::WithParamInterface<RefusedRevoke>
{};

} // namespace

TEST_P(RefusedRevokeTest, onlyAUserWhoMayDeleteInTheBookRevokes)
{
    const RefusedRevoke &c = GetParam();
    const qint64 batch = import(2);
    const qint64 before = countRows(u"underwrite_trades"_s);
    const Answer a = call(u"UnderwriteTrade_Batch_Revoke"_s, revokeOf(batch), c.user);
    EXPECT_EQ(a.error, c.error);
    EXPECT_EQ(a.code, -1);
    EXPECT_EQ(countRows(u"underwrite_trades"_s), before);
    // A user with the right then succeeds on the same batch, which shows that the refused try
    // neither marked it nor removed part of it.
    EXPECT_EQ(call(u"UnderwriteTrade_Batch_Revoke"_s, revokeOf(batch), u"remover"_s).code, 2);
}

// The clerk can import, as the first test shows, but that does not include deleting. A user
// without any grant in the book gets a different message from one who only lacks the right to
// delete.
INSTANTIATE_TEST_SUITE_P(Users, RefusedRevokeTest,
                         ::testing::ValuesIn(std::vector<RefusedRevoke>{
                             {"clerkMayNotDelete", u"clerk"_s, u"用户“clerk”没有账套1001的删除权限"_s},
                             {"readerMayNotDelete", u"reader"_s, u"用户“reader”没有账套1001的删除权限"_s},
                             {"strangerHasNoGrant", u"stranger"_s, u"用户“stranger”没有账套1001的权限"_s},
                         }),
                         caseName);

TEST_F(ImportBatchesTest, aFileNameLongerThanItsColumnIsRefused)
{
    // One character above the limit of 1000. The character takes three bytes in UTF-8, but the
    // message speaks of characters.
    const Answer a = call(u"UnderwriteTrade_Import"_s, request(1, u" file=\"%1\""_s.arg(QString(1001, u'长'))));
    EXPECT_EQ(a.error, u"导入文件名不能超过1000个字符"_s);
    // The refused import leaves no batch row behind, although its single item was valid.
    EXPECT_EQ(countRows(u"import_batches"_s), 0);
}
