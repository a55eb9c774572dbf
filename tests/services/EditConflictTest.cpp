// Two desks changing the same entry: a change saved on the entry as it was loaded, or
// a delete of the entry as it was listed, is refused once another desk has changed it
// since, naming who and when; on SQLite and on PostgreSQL.
#include "ServiceFixture.h"
#include "ServiceRegistry.h"

using namespace Qt::StringLiterals;

namespace {

// Builds the text of a new entry or, with `id`, of a change. The template stops short of the
// closing "/>" so that the revision can still be added as the last attribute.
QString saveOf(const QString &memo, const QString &id = QString(), const QString &revision = QString())
{
    QString text =
        uR"(<Param %1ywlb="4100" ztbh="1001" date="2024-03-05" zqnm="1" zqmc="岚屿银行" fy="0" sl="0" je="100" cxs="1" tj="3" jsfs="" bfzh="" jyds="-1" memo="%2")"_s
            .arg(id.isEmpty() ? QString() : u"id=\"%1\" "_s.arg(id), memo);
    // Null and empty differ here: a null revision leaves the attribute out, while u""_s sends
    // revision="". The tests of saves and deletes without a stamp use both.
    if (!revision.isNull())
        text += u" revision=\"%1\""_s.arg(revision);
    return text + u"/>"_s;
}

// The delete as the list sends it, with the revision it listed; a null one: as older
// clients send it.
QString deleteOf(const QString &id, const QString &revision = QString())
{
    if (revision.isNull())
        return u"<Param id=\"%1\" />"_s.arg(id);
    return u"<Param id=\"%1\" revision=\"%2\" />"_s.arg(id, revision);
}

} // namespace

// Gives each test one fresh entry at revision 0, on either database. A test reads the revision
// through load() or listed(), sends it back with a save or delete, and looks with stored() at what
// the database then holds.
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
        // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot stand in a
        // function that returns one.
        EXPECT_EQ(a.error, QString());
        return a.text(0, "l_revision");
    }
    // The entry's revision as the list of `user` shows it: a hidden field of its row.
    QString listed(const QString &user)
    {
        // The dates must enclose 2024-03-05, the day saveOf() gives its entries, or the entry
        // would not be listed.
        const Answer a =
            call(u"UnderwriteTrade_List"_s, uR"(<Param fundid="1001" ksrq="2024-03-01" jsrq="2024-03-31" zqnm=""/>)"_s, user);
        EXPECT_EQ(a.error, QString());
        if (!a.rows)
            return QString();
        const int column = a.rows->fieldIndex(u"l_revision");
        EXPECT_GE(column, 0);
        if (column < 0)
            return QString();
        EXPECT_TRUE(a.rows->field(column).hidden);
        for (int row = 0; row < a.count(); ++row) {
            if (a.text(row, "L_ID") == m_id)
                return a.text(row, "l_revision");
        }
        ADD_FAILURE() << "entry " << m_id.toStdString() << " not listed";
        return QString();
    }
    // The column's name becomes part of the statement's text, as a name cannot be a bound value;
    // pass literals.
    QString stored(const char *column)
    {
        return scalar(u"SELECT %1 FROM underwrite_trades WHERE L_ID = %2"_s.arg(QLatin1StringView(column), m_id))
            .toString();
    }

    // Kept as text, since it goes into the services' parameters and is compared with the text of
    // the list's L_ID.
    QString m_id;
};

TEST_P(EditConflict, theSecondSaveOfOneLoadIsRefusedNamingWhoChangedItAndWhen)
{
    // Both load before either saves, so both hold revision 0. The clerk's save raises the stored
    // one to 1, and the admin's 0 no longer matches.
    const QString seenByAdmin = load(u"admin"_s);
    const QString seenByClerk = load(u"clerk"_s);
    EXPECT_EQ(seenByAdmin, u"0"_s);
    ASSERT_EQ(call(u"UnderwriteTrade_Edit"_s, saveOf(u"业务员改"_s, m_id, seenByClerk), u"clerk"_s).error, QString());

    const Answer refused = call(u"UnderwriteTrade_Edit"_s, saveOf(u"管理员改"_s, m_id, seenByAdmin), u"admin"_s);
    EXPECT_EQ(refused.code, ServiceRegistry::kChangedMeanwhile);
    // The time is taken from the stored entry and not from a clock, so the test does not depend on
    // when it runs.
    EXPECT_EQ(refused.error,
              u"承分销业务条目“%1”在打开后已由用户“clerk”于%2修改，本次修改没有保存；请重新打开该条目后再修改"_s.arg(
                  m_id, stored("d_changed")));
    EXPECT_EQ(stored("vc_memo"), u"业务员改"_s);
    EXPECT_EQ(stored("vc_changer"), u"clerk"_s);
    // Still 1: the refused save must not count as a change.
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
    // Null leaves the attribute out and u""_s sends it empty; both must be taken as a save without
    // a stamp.
    for (const QString &none : {QString(), u""_s}) {
        EXPECT_EQ(call(u"UnderwriteTrade_Edit"_s, saveOf(u"旧客户端"_s, m_id, none)).error, QString());
        EXPECT_EQ(stored("vc_memo"), u"旧客户端"_s);
    }
    // One stamped change and two without a stamp: changes of older clients raise the revision too,
    // so desks that do send it notice them.
    EXPECT_EQ(stored("l_revision"), u"3"_s);
}

TEST_P(EditConflict, aStampOfAnEntryGoneOrNotANumberIsRefused)
{
    EXPECT_EQ(call(u"UnderwriteTrade_Edit"_s, saveOf(u"x"_s, m_id, u"第一版"_s)).error,
              u"参数“revision”的值“第一版”不是整数"_s);
    EXPECT_EQ(call(u"UnderwriteTrade_Del"_s, u"<Param id=\"%1\" />"_s.arg(m_id), u"admin"_s).code, 1);
    // For a deleted entry the answer is that it does not exist, not that somebody changed it,
    // although a revision is sent.
    EXPECT_EQ(call(u"UnderwriteTrade_Edit"_s, saveOf(u"x"_s, m_id, u"0"_s)).error,
              u"承分销业务条目“%1”不存在"_s.arg(m_id));
    EXPECT_EQ(countRows(u"underwrite_trades"_s), 0);
}

TEST_P(EditConflict, aDeleteOfAnEntryChangedSinceItWasListedIsRefusedNamingWhoChangedItAndWhen)
{
    const QString seen = listed(u"admin"_s);
    EXPECT_EQ(seen, u"0"_s);
    ASSERT_EQ(call(u"UnderwriteTrade_Edit"_s, saveOf(u"业务员改"_s, m_id, load(u"clerk"_s)), u"clerk"_s).error, QString());

    // The list showed revision 0 and the clerk's change has made it 1, so the delete must be
    // refused.
    const Answer refused = call(u"UnderwriteTrade_Del"_s, deleteOf(m_id, seen));
    EXPECT_EQ(refused.code, ServiceRegistry::kChangedMeanwhile);
    EXPECT_EQ(refused.error,
              u"承分销业务条目“%1”在列出后已由用户“clerk”于%2修改，本次删除没有执行；请核对最新内容后再决定是否删除"_s.arg(
                  m_id, stored("d_changed")));
    EXPECT_EQ(countRows(u"underwrite_trades"_s), 1);
    EXPECT_EQ(stored("vc_memo"), u"业务员改"_s);

    // Listed again, the delete goes through; another desk's delete of it after that
    // finds it gone.
    const QString again = listed(u"admin"_s);
    EXPECT_EQ(again, u"1"_s);
    const Answer done = call(u"UnderwriteTrade_Del"_s, deleteOf(m_id, again));
    EXPECT_EQ(done.error, QString());
    EXPECT_EQ(done.code, 1);
    EXPECT_EQ(countRows(u"underwrite_trades"_s), 0);
    const Answer gone = call(u"UnderwriteTrade_Del"_s, deleteOf(m_id, again));
    // The same code as for a changed entry; only the text tells that the entry is gone.
    EXPECT_EQ(gone.code, ServiceRegistry::kChangedMeanwhile);
    EXPECT_EQ(gone.error, u"承分销业务条目“%1”不存在"_s.arg(m_id));
}

TEST_P(EditConflict, aRevisionTheEntryNeverHadIsNamedAsSuchNotAsAnotherDesksChange)
{
    ASSERT_EQ(call(u"UnderwriteTrade_Edit"_s, saveOf(u"业务员改"_s, m_id, u"0"_s), u"clerk"_s).error, QString());
    // The entry is at revision 1 by now. The values lie below the first revision, just past the
    // present one, and one past the largest signed 32-bit number, which must be reported as it was
    // sent.
    for (const QString &never : {u"-1"_s, u"2"_s, u"2147483648"_s}) {
        const Answer del = call(u"UnderwriteTrade_Del"_s, deleteOf(m_id, never));
        // Plain -1 and not kChangedMeanwhile, as no other desk's change explains such a revision.
        EXPECT_EQ(del.code, -1);
        EXPECT_EQ(del.error,
                  u"承分销业务条目“%1”没有版本%2（现为版本1），本次删除没有执行；请刷新列表后再删除"_s.arg(m_id, never));
        const Answer edit = call(u"UnderwriteTrade_Edit"_s, saveOf(u"管理员改"_s, m_id, never));
        EXPECT_EQ(edit.code, -1);
        EXPECT_EQ(edit.error,
                  u"承分销业务条目“%1”没有版本%2（现为版本1），本次修改没有保存；请重新打开该条目后再修改"_s.arg(m_id, never));
    }
    EXPECT_EQ(countRows(u"underwrite_trades"_s), 1);
    EXPECT_EQ(stored("vc_memo"), u"业务员改"_s);
    EXPECT_EQ(stored("l_revision"), u"1"_s);
}

TEST_P(EditConflict, aDeleteWithoutTheStampIsMadeAsOlderClientsExpect)
{
    // A delete uses up its entry, so the null and the empty revision need one each.
    const QString second = QString::number(addEntry(saveOf(u"第二条"_s)));
    ASSERT_EQ(call(u"UnderwriteTrade_Edit"_s, saveOf(u"业务员改"_s, m_id, u"0"_s), u"clerk"_s).error, QString());
    // The clerk's change has raised this entry to revision 1, yet a delete without a stamp is made
    // regardless.
    EXPECT_EQ(call(u"UnderwriteTrade_Del"_s, deleteOf(m_id)).code, 1);
    EXPECT_EQ(call(u"UnderwriteTrade_Del"_s, deleteOf(second, u""_s)).code, 1);
    EXPECT_EQ(countRows(u"underwrite_trades"_s), 0);
    // The entry is already deleted, but the complaint is about the number: the revision is checked
    // before the entry is looked for.
    EXPECT_EQ(call(u"UnderwriteTrade_Del"_s, deleteOf(m_id, u"第一版"_s)).error, u"参数“revision”的值“第一版”不是整数"_s);
}

INSTANTIATE_ON_BOTH_BACKENDS(EditConflict);
