#include "ServiceFixture.h"

#include "RowsetXml.h"
#include "ServiceRegistry.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

QVariant Answer::value(int row, const char *field) const
{
    if (!rows || row >= rows->recordCount())
        return QVariant();
    const int column = rows->requireField(QString::fromLatin1(field));
    return rows->valueAt(rows->rowAt(row), column);
}

QString Answer::text(int row, const char *field) const
{
    const QVariant v = value(row, field);
    if (v.metaType() == QMetaType::fromType<DateTime>())
        return v.value<DateTime>().toQDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    return v.toString();
}

void ServiceFixture::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    Session &s = session(u"admin"_s);
    const QStringList statements = {
        u"INSERT INTO users VALUES ('admin', '管理员', 'test', '2024-01-01 00:00:00', 'test', '2024-01-01 00:00:00')"_s,
        u"INSERT INTO users VALUES ('clerk', '业务员', 'test', '2024-01-01 00:00:00', 'test', '2024-01-01 00:00:00')"_s,
        u"INSERT INTO users VALUES ('remover', '删除员', 'test', '2024-01-01 00:00:00', 'test', '2024-01-01 00:00:00')"_s,
        u"INSERT INTO users VALUES ('reader', '查询员', 'test', '2024-01-01 00:00:00', 'test', '2024-01-01 00:00:00')"_s,
        u"INSERT INTO users VALUES ('stranger', '外人', 'test', '2024-01-01 00:00:00', 'test', '2024-01-01 00:00:00')"_s,
        u"INSERT INTO account_books VALUES (1001, '成长基金', 1, 't', 't', 't', 't')"_s,
        u"INSERT INTO account_books VALUES (1002, '债券基金', 1, 't', 't', 't', 't')"_s,
        u"INSERT INTO account_books VALUES (1003, '资管计划', 2, 't', 't', 't', 't')"_s,
        u"INSERT INTO book_grants VALUES ('admin', 1001, 3, 't', 't', 't', 't')"_s,
        u"INSERT INTO book_grants VALUES ('admin', 1002, 3, 't', 't', 't', 't')"_s,
        u"INSERT INTO book_grants VALUES ('clerk', 1001, 1, 't', 't', 't', 't')"_s,
        u"INSERT INTO book_grants VALUES ('remover', 1001, 2, 't', 't', 't', 't')"_s,
        u"INSERT INTO book_grants VALUES ('reader', 1001, 0, 't', 't', 't', 't')"_s,
        u"INSERT INTO securities VALUES (1, '600000', '岚屿银行', 1, 1, 1, '600000', NULL, 't', 't', 't', 't')"_s,
        u"INSERT INTO securities VALUES (2, '000001', '澄砚银行', 2, 1, 1, '000001', NULL, 't', 't', 't', 't')"_s,
        u"INSERT INTO securities VALUES (3, '2100001.IB', '21国债01', 3, 2, 1, '2100001', NULL, 't', 't', 't', 't')"_s,
        u"INSERT INTO securities VALUES (4, '810001', '北交定转01', 52, 2, 4, '810001', 'BJ', 't', 't', 't', 't')"_s,
        u"INSERT INTO securities VALUES (5, '830799', '澜渡软件', 52, 1, 1, '830799', 'BJ', 't', 't', 't', 't')"_s,
        u"INSERT INTO counterparties VALUES ('100001', '栖枫证券股份有限公司', 1, 't', 't', 't', 't')"_s,
        u"INSERT INTO counterparties VALUES ('100002', '曜垣银行股份有限公司', 1, 't', 't', 't', 't')"_s,
        u"INSERT INTO counterparties VALUES ('100003', '某投资客户', 2, 't', 't', 't', 't')"_s,
        u"INSERT INTO own_accounts VALUES (1001, 'B881001001', '上海证券账户', 't', 't', 't', 't')"_s,
        u"INSERT INTO own_accounts VALUES (1001, '0899001002', '深圳证券账户', 't', 't', 't', 't')"_s,
        u"INSERT INTO own_accounts VALUES (1002, 'B881002001', '上海证券账户', 't', 't', 't', 't')"_s,
    };
    for (const QString &sql : statements) {
        QSqlQuery q = s.prepare(sql);
        Session::exec(q);
    }
}

void ServiceFixture::TearDown()
{
    m_sessions.clear();
}

Session &ServiceFixture::session(const QString &user)
{
    auto it = m_sessions.find(user);
    if (it == m_sessions.end())
        it = m_sessions
                 .emplace(user,
                          std::make_unique<Session>(DatabaseUrl::sqlite(databaseFile()), user, Session::Open::Create))
                 .first;
    return *it->second;
}

Answer ServiceFixture::call(const QString &service, const QString &params, const QString &user)
{
    Answer a;
    RecordsetPtr rows;
    a.code = ServiceRegistry::standard().run(session(user), service, params, rows, a.error);
    if (rows)
        a.rows = RowsetXml::read(RowsetXml::write(*rows));
    return a;
}

qint64 ServiceFixture::countRows(const QString &table)
{
    // The table name is the test's own constant.
    QSqlQuery q = session().prepare(u"SELECT COUNT(*) FROM "_s + table);
    Session::exec(q);
    return q.next() ? q.value(0).toLongLong() : -1;
}

QVariant ServiceFixture::scalar(const QString &select)
{
    QSqlQuery q = session().prepare(select);
    Session::exec(q);
    return q.next() ? q.value(0) : QVariant();
}

void ServiceFixture::exec(const QStringList &statements)
{
    for (const QString &sql : statements) {
        QSqlQuery q = session().prepare(sql);
        Session::exec(q);
    }
}

qint64 ServiceFixture::addEntry(const QString &params, const QString &user)
{
    const Answer a = call(u"UnderwriteTrade_Add"_s, params, user);
    EXPECT_EQ(a.error, QString());
    EXPECT_GT(a.code, 0);
    return a.code;
}
