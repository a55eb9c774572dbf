#include "ServiceFixture.h"

#include "RowsetXml.h"
#include "ServiceError.h"
#include "ServiceRegistry.h"

#include "TemporaryPostgres.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

const QStringList kUsers = {u"admin"_s, u"clerk"_s, u"remover"_s, u"reader"_s, u"stranger"_s};
// The data set once on the server; every test copies it.
const QString kTemplate = u"bwfixture"_s;

void loadFixture(Session &s)
{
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

// The data set made by the owner "bw", its users roles in "bw_desk" with the grants
// the deployment gives the desks.
QString makeTemplate(TemporaryPostgres &server)
{
    QString sql = u"CREATE ROLE bw_desk NOLOGIN; CREATE DATABASE %1;"_s.arg(kTemplate);
    for (const QString &user : kUsers)
        sql += u"CREATE ROLE %1 LOGIN IN ROLE bw_desk;"_s.arg(user);
    if (QString failed = server.exec(sql); !failed.isEmpty())
        return failed;
    try {
        Session owner(DatabaseUrl::parse(server.url(u"bw"_s, kTemplate)), QString(), Session::Open::Create);
        loadFixture(owner);
    } catch (const ServiceError &e) {
        return e.message();
    }
    return server.exec(TemporaryPostgres::deskGrants(), kTemplate);
}

// One PostgreSQL server for the whole program, started when a test first needs it.
class PostgresEnvironment : public ::testing::Environment
{
public:
    TemporaryPostgres *server()
    {
        if (!m_started) {
            m_started = true;
            m_server = std::make_unique<TemporaryPostgres>();
            m_error = m_server->start(u"bwtest"_s);
            if (m_error.isEmpty())
                m_error = makeTemplate(*m_server);
        }
        return m_error.isEmpty() ? m_server.get() : nullptr;
    }
    const QString &error() const { return m_error; }
    int nextDatabase() { return ++m_databases; }
    void TearDown() override { m_server.reset(); }

private:
    std::unique_ptr<TemporaryPostgres> m_server;
    QString m_error;
    bool m_started = false;
    int m_databases = 0;
};

PostgresEnvironment *const postgres =
    static_cast<PostgresEnvironment *>(::testing::AddGlobalTestEnvironment(new PostgresEnvironment));

} // namespace

std::string BackendName(const ::testing::TestParamInfo<Backend> &info)
{
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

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
    if (backend() == Backend::Sqlite) {
        loadFixture(session(u"admin"_s));
        return;
    }
    TemporaryPostgres *server = postgres->server();
    // test.sh installs the server, so a missing one is a fault of the set-up.
    ASSERT_TRUE(server) << "no PostgreSQL server to test against: " << postgres->error().toStdString();
    m_postgresDatabase = u"bwtest%1"_s.arg(postgres->nextDatabase());
    ASSERT_EQ(server->exec(u"CREATE DATABASE %1 TEMPLATE %2"_s.arg(m_postgresDatabase, kTemplate)), QString());
}

void ServiceFixture::TearDown()
{
    m_sessions.clear();
    m_owner.reset();
}

QString ServiceFixture::urlOf(const QString &user) const
{
    if (backend() == Backend::Sqlite)
        return u"sqlite:"_s + databaseFile();
    return postgres->server()->url(user, m_postgresDatabase);
}

void ServiceFixture::addRole(const QString &role)
{
    // Roles belong to the server: the first test that needs one makes it.
    asOwner(u"DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '%1') THEN "
            "CREATE ROLE \"%1\" LOGIN IN ROLE bw_desk; END IF; END $$"_s.arg(role));
}

void ServiceFixture::asOwner(const QString &sql)
{
    ASSERT_EQ(backend(), Backend::Postgres);
    EXPECT_EQ(postgres->server()->exec(sql, m_postgresDatabase), QString()) << sql.toStdString();
}

Session &ServiceFixture::session(const QString &user)
{
    auto it = m_sessions.find(user);
    if (it == m_sessions.end())
        it = m_sessions
                 .emplace(user, std::make_unique<Session>(DatabaseUrl::parse(urlOf(user)), user,
                                                          backend() == Backend::Sqlite ? Session::Open::Create
                                                                                       : Session::Open::Existing))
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

Session &ServiceFixture::owner()
{
    if (backend() == Backend::Sqlite)
        return session();
    if (!m_owner)
        m_owner = std::make_unique<Session>(DatabaseUrl::parse(postgres->server()->url(u"bw"_s, m_postgresDatabase)),
                                            QString());
    return *m_owner;
}

qint64 ServiceFixture::countRows(const QString &table)
{
    // The table name is the test's own constant.
    QSqlQuery q = owner().prepare(u"SELECT COUNT(*) FROM "_s + table);
    Session::exec(q);
    return q.next() ? q.value(0).toLongLong() : -1;
}

QVariant ServiceFixture::scalar(const QString &select)
{
    QSqlQuery q = owner().prepare(select);
    Session::exec(q);
    return q.next() ? q.value(0) : QVariant();
}

void ServiceFixture::exec(const QStringList &statements)
{
    for (const QString &sql : statements) {
        QSqlQuery q = owner().prepare(sql);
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
