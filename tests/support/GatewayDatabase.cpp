/*
 * Creates an SQLite file in a temporary folder, opens it as the current gateway session and fills
 * it with users, account books and grants. The object keeps no session of its own: exec and rows
 * ask for the current one on each call, and the destructor closes it.
 */
#include "GatewayDatabase.h"

#include "GatewaySession.h"
#include "ServiceError.h"
#include "Session.h"

#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

GatewayDatabase::GatewayDatabase()
{
    if (!m_dir.isValid()) {
        m_error = u"no temporary folder"_s;
        return;
    }
    m_open = OpenGatewaySession(u"sqlite:"_s + m_dir.filePath(u"lookups.sqlite"_s), u"admin"_s, &m_error,
                                GatewayOpen::Create);
    if (!m_open)
        return;
    // The four closing columns that the rows of these three tables share.
    const QString audit = u"'t', '2024-01-01 00:00:00', 't', '2024-01-01 00:00:00'"_s;
    // From here on `m_open` also says that the rows went in. Only admin gets grants, with a
    // different level for each book: 3, 1 and 0.
    m_open = exec({
        u"INSERT INTO users VALUES ('admin', '管理员', "_s + audit + u')',
        u"INSERT INTO users VALUES ('clerk', '业务员', "_s + audit + u')',
        u"INSERT INTO account_books VALUES (1001, '成长基金', 1, "_s + audit + u')',
        u"INSERT INTO account_books VALUES (1002, '债券基金', 1, "_s + audit + u')',
        u"INSERT INTO account_books VALUES (1003, '资管计划', 2, "_s + audit + u')',
        u"INSERT INTO book_grants VALUES ('admin', 1001, 3, "_s + audit + u')',
        u"INSERT INTO book_grants VALUES ('admin', 1002, 1, "_s + audit + u')',
        u"INSERT INTO book_grants VALUES ('admin', 1003, 0, "_s + audit + u')',
    });
}

GatewayDatabase::~GatewayDatabase()
{
    // Runs before the members are destroyed, so the database is closed before its folder is
    // removed.
    CloseGatewaySession();
}

bool GatewayDatabase::exec(const QStringList &statements)
{
    Session *session = CurrentGatewaySession();
    if (!session) {
        m_error = u"no session"_s;
        return false;
    }
    try {
        // A ServiceError ends the loop, so later statements are not run.
        for (const QString &sql : statements) {
            QSqlQuery q = session->prepare(sql);
            Session::exec(q);
        }
    } catch (const ServiceError &e) {
        m_error = e.message();
        return false;
    }
    return true;
}

QStringList GatewayDatabase::rows(const QString &select)
{
    QStringList found;
    Session *session = CurrentGatewaySession();
    if (!session)
        return found;
    // Unlike in exec, a ServiceError passes on to the caller.
    QSqlQuery q = session->prepare(select);
    Session::exec(q);
    while (q.next()) {
        QStringList columns;
        for (int i = 0; i < q.record().count(); ++i)
            columns << q.value(i).toString();
        found << columns.join(u'|');
    }
    return found;
}
