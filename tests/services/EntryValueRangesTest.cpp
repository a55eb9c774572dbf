#include "ServiceFixture.h"
#include "CaseName.h"

using namespace Qt::StringLiterals;

namespace {

QString addParams(const QString &je, const QString &fy, const QString &sl)
{
    return uR"(<Param ywlb="4100" ztbh="1001" date="2024-03-05" zqnm="1" zqmc="岚屿银行" fy="%2" sl="%3" je="%1" cxs="1" tj="3" jsfs="1" bfzh="" jyds="-1" memo=""/>)"_s
        .arg(je, fy, sl);
}

QString importParams(const QString &je, const QString &fy, const QString &sl)
{
    return uR"(<Param ztbh="1001" ><Item date="20240305" zqnm="1" zqdm="600000" zqmc="岚屿银行" sclb="1" cxs="1" ywlb="4100" tj="3" jsfs="1" je="%1" fy="%2" sl="%3" jyds="-1" bfzh="" memo=""/></Param>)"_s
        .arg(je, fy, sl);
}

const QString kList = uR"(<Param fundid="1001" ksrq="2024-03-01" jsrq="2024-03-31" zqnm=""/>)"_s;

} // namespace

struct ValueCase
{
    const char *name;
    QString je, fy, sl;
    QString reason; // empty: accepted
};

class EntryValueRange : public ServiceFixture, public ::testing::WithParamInterface<ValueCase>
{};

TEST_P(EntryValueRange, isCheckedAlikeWhenSavedAndWhenImported)
{
    const ValueCase &c = GetParam();
    const Answer added = call(u"UnderwriteTrade_Add"_s, addParams(c.je, c.fy, c.sl));
    EXPECT_EQ(added.error, c.reason);
    const Answer imported = call(u"UnderwriteTrade_Import"_s, importParams(c.je, c.fy, c.sl));
    EXPECT_EQ(imported.error, c.reason.isEmpty()
                                  ? QString()
                                  : u"第1条导入数据（证券代码600000）不正确：%1，未导入任何数据"_s.arg(c.reason));
    EXPECT_EQ(countRows(u"underwrite_trades"_s), c.reason.isEmpty() ? 2 : 0);
    // Whatever was kept lists.
    const Answer list = call(u"UnderwriteTrade_List"_s, kList);
    EXPECT_EQ(list.error, QString());
    EXPECT_EQ(list.count(), c.reason.isEmpty() ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    AmountFeeQuantity, EntryValueRange,
    ::testing::Values(
        ValueCase{"LargestAmount", u"999999999999.99"_s, u"0"_s, u"0"_s, QString()},
        ValueCase{"AmountOverTheLargest", u"1000000000000"_s, u"0"_s, u"0"_s, u"金额不能超过999,999,999,999.99"_s},
        ValueCase{"AmountOfAQuadrillion", u"1e15"_s, u"0"_s, u"0"_s, u"金额不能超过999,999,999,999.99"_s},
        ValueCase{"AmountJustOverTheLargest", u"999999999999.991"_s, u"0"_s, u"0"_s,
                  u"金额不能超过999,999,999,999.99"_s},
        ValueCase{"SmallestAmountKept", u"0.0001"_s, u"0"_s, u"0"_s, QString()},
        ValueCase{"AmountThatKeepsAsZero", u"0.00001"_s, u"0"_s, u"0"_s, u"金额保留四位小数后为0，应大于0"_s},
        ValueCase{"ZeroAmount", u"0"_s, u"0"_s, u"0"_s, u"金额应大于0"_s},
        ValueCase{"LargestFee", u"1"_s, u"999999999999.99"_s, u"0"_s, QString()},
        ValueCase{"FeeOfTenQuadrillion", u"1"_s, u"1e16"_s, u"0"_s, u"费用不能超过999,999,999,999.99"_s},
        ValueCase{"NegativeFee", u"1"_s, u"-0.01"_s, u"0"_s, u"费用不能小于0"_s},
        ValueCase{"LargestQuantity", u"1"_s, u"0"_s, u"999999999999.99"_s, QString()},
        ValueCase{"QuantityOverTheLargest", u"1"_s, u"0"_s, u"1e13"_s, u"数量不能超过999,999,999,999.99"_s},
        ValueCase{"NegativeQuantity", u"1"_s, u"0"_s, u"-5"_s, u"数量不能小于0"_s}),
    caseName);

class StoredValues : public ServiceFixture
{};

TEST_F(StoredValues, aValueNoAnswerCanHoldStillListsAsNull)
{
    // As an older database or another client may have written them: before the
    // database stamped its entries itself.
    const QString audit = u"'x', '2024-01-01 00:00:00', 'x', '2024-01-01 00:00:00'"_s;
    exec({u"DROP TRIGGER underwrite_trades_stamp_new"_s,
          u"INSERT INTO underwrite_trades (l_ztbh, d_rq, l_zqnm, vc_zqdm, vc_zqmc, l_sclb, l_cxs, l_ywlb, l_tj, "
          "en_je, en_fy, l_sl, vc_jyds, vc_bfzh, vc_memo, vc_creator, d_created, vc_changer, d_changed) VALUES "
          "(1001, 20240305, 1, '600000', '大额', 1, 1, 4100, 3, 1e15, 1e16, 1e400, '-1', '', '', "_s
              + audit + u")"_s,
          u"INSERT INTO underwrite_trades (l_ztbh, d_rq, l_zqnm, vc_zqdm, vc_zqmc, l_sclb, l_cxs, l_ywlb, l_tj, "
          "en_je, en_fy, l_sl, vc_jyds, vc_bfzh, vc_memo, vc_creator, d_created, vc_changer, d_changed) VALUES "
          "(1001, 20240306, 1, '600000', '正常', 1, 1, 4100, 3, 900000000000000, 0, 0, '-1', '', '', "
          "'x', 'not a time', 'x', '2024-13-45 99:00:00')"_s});
    const Answer list = call(u"UnderwriteTrade_List"_s, kList);
    ASSERT_EQ(list.error, QString());
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.text(0, "vc_zqmc"), u"大额"_s);
    EXPECT_FALSE(list.value(0, "en_je").isValid());
    EXPECT_FALSE(list.value(0, "en_fy").isValid());
    EXPECT_FALSE(list.value(0, "l_sl").isValid());
    EXPECT_EQ(list.value(1, "en_je").toDouble(), 900000000000000.0);

    const Answer item =
        call(u"UnderwriteTrade_Item"_s, u"<Param id=\"%1\"/>"_s.arg(list.value(1, "L_ID").toLongLong()));
    ASSERT_EQ(item.error, QString());
    EXPECT_FALSE(item.value(0, "d_created").isValid());
    EXPECT_FALSE(item.value(0, "d_changed").isValid());
    // The entry can still be taken away.
    const Answer removed =
        call(u"UnderwriteTrade_Del"_s, u"<Param id=\"%1\" />"_s.arg(list.value(0, "L_ID").toLongLong()));
    EXPECT_EQ(removed.error, QString());
    EXPECT_EQ(removed.code, 1);
}
