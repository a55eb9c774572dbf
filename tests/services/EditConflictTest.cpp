// Two desks changing the same entry: a change saved on the entry as it was loaded is
// refused once another desk has changed it since, naming who and when; on SQLite and
// on PostgreSQL.
#include "ServiceFixture.h"

using namespace Qt::StringLiterals;

namespace {

QString saveOf(const QString &memo, const QString &id = QString(), const QString &revision = QString())
{
    QString text =
        uR"(<Param %1ywlb="4100" ztbh="1001" date="2024-03-05" zqnm="1" zqmc="岚屿银行" fy="0" sl="0" je="100" cxs="1" tj="3" jsfs="" bfzh="" jyds="-1" memo="%2")"_s
            .arg(id.isEmpty() ? QString() : u"id=\"%1\" "_s.arg(id), memo);
    if (!revision.isNull())
        text += u" revision=\"%1\""_s.arg(revision);
    return text + u"/>"_s;
}

} // namespace

class EditConflict : public BackendFixture
{
protected:
    void SetUp() override
    {
        BackendFixture::SetUp();
        m_id = QString::number(addEntry(saveOf(u"原样"_s)));
    }

    // The entry's revision as the editor of `user` loads it.
    QString load(const QString &user)
    {
        const Answer a = call(u"UnderwriteTrade_Item"_s, u"<Param id=\"%1\"/>"_s.arg(m_id), user);
        EXPECT_EQ(a.error, QString());
        return a.text(0, "l_revision");
    }
    QString stored(const char *column)
    {
        return scalar(u"SELECT %1 FROM underwrite_trades WHERE L_ID = %2"_s.arg(QLatin1StringView(column), m_id))
            .toString();
    }

    QString m_id;
};

TEST_P(EditConflict, theSecondSaveOfOneLoadIsRefusedNamingWhoChangedItAndWhen)
{
    const QString seenByAdmin = load(u"admin"_s);
    const QString seenByClerk = load(u"clerk"_s);
    EXPECT_EQ(seenByAdmin, u"0"_s);
    ASSERT_EQ(call(u"UnderwriteTrade_Edit"_s, saveOf(u"业务员改"_s, m_id, seenByClerk), u"clerk"_s).error, QString());

    const Answer refused = call(u"UnderwriteTrade_Edit"_s, saveOf(u"管理员改"_s, m_id, seenByAdmin), u"admin"_s);
    EXPECT_EQ(refused.code, -1);
    EXPECT_EQ(refused.error,
              u"承分销业务条目“%1”在打开后已由用户“clerk”于%2修改，本次修改没有保存；请重新打开该条目后再修改"_s.arg(
                  m_id, stored("d_changed")));
    EXPECT_EQ(stored("vc_memo"), u"业务员改"_s);
    EXPECT_EQ(stored("vc_changer"), u"clerk"_s);
    EXPECT_EQ(stored("l_revision"), u"1"_s);

    // Loaded again, the change goes in.
    const QString again = load(u"admin"_s);
    EXPECT_EQ(again, u"1"_s);
    EXPECT_EQ(call(u"UnderwriteTrade_Edit"_s, saveOf(u"管理员改"_s, m_id, again), u"admin"_s).error, QString());
    EXPECT_EQ(stored("vc_memo"), u"管理员改"_s);
    EXPECT_EQ(stored("vc_changer"), u"admin"_s);
    EXPECT_EQ(stored("l_revision"), u"2"_s);
}

TEST_P(EditConflict, aSaveWithoutTheStampIsMadeAsOlderClientsExpect)
{
    ASSERT_EQ(call(u"UnderwriteTrade_Edit"_s, saveOf(u"业务员改"_s, m_id, u"0"_s), u"clerk"_s).error, QString());
    for (const QString &none : {QString(), u""_s}) {
        EXPECT_EQ(call(u"UnderwriteTrade_Edit"_s, saveOf(u"旧客户端"_s, m_id, none)).error, QString());
        EXPECT_EQ(stored("vc_memo"), u"旧客户端"_s);
    }
    EXPECT_EQ(stored("l_revision"), u"3"_s);
}

TEST_P(EditConflict, aStampOfAnEntryGoneOrNotANumberIsRefused)
{
    EXPECT_EQ(call(u"UnderwriteTrade_Edit"_s, saveOf(u"x"_s, m_id, u"第一版"_s)).error,
              u"参数“revision”的值“第一版”不是整数"_s);
    EXPECT_EQ(call(u"UnderwriteTrade_Del"_s, u"<Param id=\"%1\" />"_s.arg(m_id), u"admin"_s).code, 1);
    EXPECT_EQ(call(u"UnderwriteTrade_Edit"_s, saveOf(u"x"_s, m_id, u"0"_s)).error,
              u"承分销业务条目“%1”不存在"_s.arg(m_id));
    EXPECT_EQ(countRows(u"underwrite_trades"_s), 0);
}

INSTANTIATE_ON_BOTH_BACKENDS(EditConflict);
