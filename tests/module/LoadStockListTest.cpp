/*
 * Checks the keys and labels that LoadStockList fills in, its two filters, and its behaviour when
 * there is nothing to list or the service fails. Each test has its own GatewayDatabase, inserts
 * the securities it needs and then calls the function, which gets its data through the gateway
 * session. The output lists often start with an "old" entry, so anything left over from before the
 * call would show. The message recorder proves whether the user was told something.
 */
#include "bwPubUtils.h"

#include "GatewaySession.h"
#include "bwMsgBox.h"
#include "GatewayDatabase.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class LoadStockListTest : public ::testing::Test
{
protected:
    // The database is opened by its constructor; this only stops the test with the error text if
    // that failed.
    void SetUp() override { ASSERT_TRUE(database.isOpen()) << database.error().toStdString(); }

    // Each string supplies the first eight values of a securities row, and the helper appends four
    // fillers to make the twelve the table takes.
    bool addSecurities(const QStringList &values)
    {
        QStringList statements;
        for (const QString &v : values)
            statements << u"INSERT INTO securities VALUES ("_s + v + u", 't', 't', 't', 't')"_s;
        return database.exec(statements);
    }

    GatewayDatabase database;
    MsgBoxRecorder messages;
};

} // namespace

TEST_F(LoadStockListTest, labelsEverySecurityByCodeNameAndMarket)
{
    // In each row the fourth value is the market, the fifth the kind, the seventh vc_isin and the
    // eighth vc_scbm. Together they decide which code and which market suffix the label gets.
    ASSERT_TRUE(addSecurities({
        u"1, '123', 'ABC', 2, 1, 1, '123', NULL"_s,
        u"2, '600000', '远洋银行', 1, 1, 1, '600000', NULL"_s,
        u"3, '2100001.IB', '21国债01', 3, 2, 1, 'IB01', NULL"_s,
        u"4, '1234567890', '长代码', 1, 1, 1, '1234567890', NULL"_s,
        u"5, '810001', '北交定转01', 52, 2, 4, '810001', 'BJ'"_s,
        u"6, '888', '某证券', 52, 1, 1, '888', NULL"_s,
        u"7, '3000', '银行间股', 3, 1, 1, 'ZZ', NULL"_s,
        u"8, '600001', '沪市', 1, 1, 1, '600001', 'XSHG'"_s,
        u"9, '1234567', '七位', 2, 1, 1, '1234567', NULL"_s,
    })) << database.error().toStdString();

    QStringList keys{u"old"_s};
    QStringList labels{u"old"_s};
    EXPECT_EQ(LoadStockList(QString(), QString(), &keys, &labels), 9);
    EXPECT_EQ(keys, (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s, u"9"_s}));
    const QStringList expected{
        u"123     ABC(SZ)"_s, // padded to 7, then the separating blank
        u"600000  远洋银行(SH)"_s,
        u"IB01 21国债01(YH)"_s,      // interbank kind 2: its vc_isin, unpadded
        u"1234567890 长代码(SH)"_s,  // a longer code stays whole
        u"810001  北交定转01(BJ)"_s, // vc_scbm when present
        u"888     某证券(52)"_s,     // other markets by number
        u"3000    银行间股(YH)"_s,   // interbank of another kind: its code
        u"600001  沪市(XSHG)"_s,     // vc_scbm whatever the market
        u"1234567 七位(SZ)"_s,
    };
    EXPECT_EQ(labels, expected);

    // A null list pointer is allowed: that list is skipped, and the count and the other list stay
    // the same.
    QStringList onlyLabels;
    EXPECT_EQ(LoadStockList(QString(), QString(), nullptr, &onlyLabels), 9);
    EXPECT_EQ(onlyLabels, expected);
    EXPECT_TRUE(messages.calls().isEmpty());
}

TEST_F(LoadStockListTest, filtersReachTheService)
{
    ASSERT_TRUE(addSecurities({
        u"1, '600000', '远洋银行', 1, 1, 1, '600000', NULL"_s,
        u"2, '2100001.IB', '21国债01', 3, 2, 1, '2100001', NULL"_s,
        u"3, '810001', '北交定转01', 52, 2, 4, '810001', 'BJ'"_s,
    })) << database.error().toStdString();

    QStringList keys;
    // The first filter selects by kind and the second by market: kind 2 keeps securities 2 and 3,
    // and adding market 52 leaves only 3. Reusing keys also shows that a call replaces its
    // contents.
    EXPECT_EQ(LoadStockList(u"2"_s, QString(), &keys, nullptr), 2);
    EXPECT_EQ(keys, (QStringList{u"2"_s, u"3"_s}));
    EXPECT_EQ(LoadStockList(u"2"_s, u"52"_s, &keys, nullptr), 1);
    EXPECT_EQ(keys, QStringList{u"3"_s});
    EXPECT_TRUE(messages.calls().isEmpty());
}

TEST_F(LoadStockListTest, noSecuritiesGiveEmptyLists)
{
    QStringList keys{u"old"_s};
    QStringList labels{u"old"_s};
    // An empty result is no failure: the old entries go, the count is 0 and no message appears.
    EXPECT_EQ(LoadStockList(QString(), QString(), &keys, &labels), 0);
    EXPECT_TRUE(keys.isEmpty());
    EXPECT_TRUE(labels.isEmpty());
    EXPECT_TRUE(messages.calls().isEmpty());
}

TEST_F(LoadStockListTest, aServiceFailureIsShownAndEmptiesTheLists)
{
    // One security is present, so the empty lists below come from the failure and not from an
    // empty table.
    ASSERT_TRUE(addSecurities({u"1, '600000', '远洋银行', 1, 1, 1, '600000', NULL"_s}));
    QStringList keys{u"old"_s};
    QStringList labels{u"old"_s};
    // A filter that is no list of codes; the quote travels escaped.
    EXPECT_EQ(LoadStockList(u"1\"2"_s, QString(), &keys, &labels), 0);
    EXPECT_TRUE(keys.isEmpty());
    EXPECT_TRUE(labels.isEmpty());
    ASSERT_EQ(messages.calls().size(), 1);
    EXPECT_EQ(messages.calls().first().caption, u"获取证券列表"_s);
    EXPECT_EQ(messages.calls().first().flags, 48);
    EXPECT_EQ(messages.calls().first().text, u"参数“ZQLB”的值“1\"2”不是以逗号分隔的代码"_s);

    // Clearing the recorder lets the second failure be compared on its own. With the session
    // closed the call cannot reach the service, yet it ends the same way: 0, an emptied list and
    // one message.
    messages.clear();
    CloseGatewaySession();
    keys = {u"old"_s};
    EXPECT_EQ(LoadStockList(QString(), QString(), &keys, nullptr), 0);
    EXPECT_TRUE(keys.isEmpty());
    const QList<MsgBoxCall> expected{{u"尚未连接数据库，无法调用业务服务“Stock_List”"_s, u"获取证券列表"_s, 48}};
    EXPECT_EQ(messages.calls(), expected);
}
