/*
 * Gives the editor tests their database access, their dialog driver and their simulated input. The
 * lookups and entry helpers work through the current gateway session, so one must be open before
 * they are called; changeMemoAs instead opens a session of its own to act as a second user on the
 * same database file. EditorRun takes over dialogs as they come up, hands an editor to the test's
 * drive function and returns the dialog's result. The free functions at the end imitate a user's
 * choices, typing and clicks.
 */
#include "EditorFixture.h"

#include "Decimal.h"

#include "ActiveWindow.h"

#include "BussinessMethod.h"
#include "GatewayScript.h"
#include "GatewaySession.h"
#include "bwMsgBox.h"
#include "TbwComboBoxValue.h"
#include "ziVoduzuzazaDaradEditForm.h"
#include "DatabaseUrl.h"
#include "Session.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace Qt::StringLiterals;

void PrintTo(const GatewayCall &call, std::ostream *os)
{
    *os << call.service.toStdString() << ' ' << call.params.toStdString();
}

void PrintTo(const MsgBoxCall &call, std::ostream *os)
{
    *os << '{' << call.text.toStdString() << " | " << call.caption.toStdString() << " | " << call.flags << '}';
}

namespace {

QSqlQuery query(const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q = CurrentGatewaySession()->prepare(sql);
    // Values bind by position from 0, in the order of the question marks.
    for (qsizetype i = 0; i < values.size(); ++i)
        q.bindValue(int(i), values[i]);
    Session::exec(q);
    return q;
}

} // namespace

QString EditorFixture::securityNumber(const QString &code)
{
    QSqlQuery q = query(u"SELECT l_zqnm FROM securities WHERE vc_zqdm = ?"_s, {code});
    return q.next() ? q.value(0).toString() : QString();
}

QString EditorFixture::securityName(const QString &code)
{
    QSqlQuery q = query(u"SELECT vc_zqmc FROM securities WHERE vc_zqdm = ?"_s, {code});
    return q.next() ? q.value(0).toString() : QString();
}

// The check does not end the test, so after a failure the caller still receives the negative id.
int EditorFixture::addEntry(const QString &params)
{
    QVariant result;
    QString error;
    const int id = BussinessMethod(u"UnderwriteTrade_Add"_s, params, result, error);
    EXPECT_GE(id, 0) << error.toStdString();
    return id;
}

QString EditorFixture::storedEntry(int id)
{
    QSqlQuery q = query(u"SELECT l_ztbh, d_rq, l_zqnm, vc_zqmc, l_cxs, l_ywlb, l_tj, l_jsfs, en_je, en_fy, l_sl, "
                        "vc_jyds, vc_bfzh, vc_memo FROM underwrite_trades WHERE L_ID = ?"_s,
                        {id});
    if (!q.next())
        return QString();
    QStringList columns;
    for (int i = 0; i < q.record().count(); ++i) {
        // The money columns hold ten-thousandths.
        const bool money = i >= 8 && i <= 10 && !q.isNull(i);
        columns.append(q.isNull(i) ? u"<null>"_s
                       : money     ? Decimal::fromCurrencyUnits(q.value(i).toLongLong()).toString()
                                   : q.value(i).toString());
    }
    return columns.join(u'|');
}

std::pair<QString, QString> EditorFixture::lastChange(int id)
{
    QSqlQuery q = query(u"SELECT vc_changer, d_changed FROM underwrite_trades WHERE L_ID = ?"_s, {id});
    return q.next() ? std::pair{q.value(0).toString(), q.value(1).toString()} : std::pair<QString, QString>();
}

int EditorFixture::entryCount()
{
    QSqlQuery q = query(u"SELECT COUNT(*) FROM underwrite_trades"_s);
    return q.next() ? q.value(0).toInt() : -1;
}

void EditorFixture::execSql(const QString &statement)
{
    CurrentGatewaySession()->execDirect(statement);
}

// Raises l_revision along with the memo, as a change by another user during an open edit. Returns
// the new change time, read back through the same session.
QString EditorFixture::changeMemoAs(const QString &user, int id, const QString &memo) const
{
    Session desk(DatabaseUrl::sqlite(m_dir.filePath(u"demo.sqlite"_s)), user);
    QSqlQuery change = desk.prepare(u"UPDATE underwrite_trades SET vc_memo = ?, l_revision = l_revision + 1, "
                                    "vc_changer = bw_user(), d_changed = bw_now() WHERE L_ID = ?"_s);
    change.bindValue(0, memo);
    change.bindValue(1, id);
    Session::exec(change);
    QSqlQuery q = desk.prepare(u"SELECT d_changed FROM underwrite_trades WHERE L_ID = ?"_s);
    q.bindValue(0, id);
    Session::exec(q);
    return q.next() ? q.value(0).toString() : QString();
}

void EditorFixture::signInAs(const QString &user)
{
    QString error;
    // ASSERT_TRUE returns from this function only, which is why it has to be void; the calling
    // test goes on unless it checks for the failure.
    ASSERT_TRUE(OpenGatewaySession(u"sqlite:"_s + m_dir.filePath(u"demo.sqlite"_s), user, &error, GatewayOpen::Create))
        << error.toStdString();
}

EditorRun::EditorRun(Drive drive, Other other)
    : m_drive(std::move(drive))
    , m_other(std::move(other))
    , m_run([this](QDialog &dialog) {
        // Only the editor goes to m_drive. Any other dialog is counted apart and answered by
        // m_other or, without one, by Rejected.
        auto *editor = qobject_cast<TUnderwriteTradeEditForm *>(&dialog);
        if (!editor) {
            ++m_others;
            return m_other ? m_other(dialog) : int(QDialog::Rejected);
        }
        ++m_editors;
        activate(dialog);
        m_drive(*editor);
        // The drive function may leave the editor open, so it is hidden here before its result is
        // handed back.
        dialog.hide();
        return dialog.result();
    })
{
}

void chooseSecurity(TbwComboBoxValue *combo, const QString &code)
{
    const QStringList items = combo->Items();
    for (qsizetype i = 0; i < items.size(); ++i) {
        // The space after the code prevents a prefix match: 1001 does not select an item that
        // starts with 10012.
        if (items[i].startsWith(code + u' ')) {
            combo->setItemIndex(int(i));
            // QComboBox sends activated for a user's choice and not for an index set by code, so
            // it is emitted by hand to reach the handlers.
            emit combo->activated(int(i));
            return;
        }
    }
    ADD_FAILURE() << "no security " << code.toStdString();
}

void typeInto(TbwComboBoxValue *combo, const QString &text)
{
    combo->setFocus();
    combo->lineEdit()->clear();
    QTest::keyClicks(combo->lineEdit(), text);
}

void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        // QTest::keyClick takes a plain char, so only ASCII goes that way. Other characters, such
        // as Chinese ones, travel as the text of hand-made key events; sendEvent delivers these at
        // once and does not take ownership, so they can live on the stack.
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, char(c.unicode()));
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}
