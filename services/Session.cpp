#include "Session.h"

#include "Migrations.h"
#include "ServiceError.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return u"bw-session-"_s + QString::number(++counter);
}

QString reason(const QSqlError &error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    return text;
}

} // namespace

Session::Session(const DatabaseUrl &url, const QString &userName)
    : m_url(url)
    , m_dialect(url.kind)
    , m_userName(userName)
    , m_connection(nextConnectionName())
{
    if (!QSqlDatabase::isDriverAvailable(m_dialect.driverName()))
        throw ServiceError(u"缺少数据库驱动%1"_s.arg(m_dialect.driverName()));
    QSqlDatabase db = QSqlDatabase::addDatabase(m_dialect.driverName(), m_connection);
    if (url.kind == DatabaseUrl::Kind::Sqlite) {
        const QFileInfo file(url.path);
        QDir().mkpath(file.absolutePath());
        db.setDatabaseName(file.absoluteFilePath());
        db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=10000"_s);
    } else {
        db.setHostName(url.host);
        db.setPort(url.port);
        db.setUserName(url.user);
        db.setPassword(url.password);
        db.setDatabaseName(url.database);
        db.setConnectOptions(u"connect_timeout=10"_s);
    }
    if (!db.open()) {
        const QString why = reason(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
        throw ServiceError(u"无法打开数据库%1：%2"_s.arg(url.redacted(), why));
    }
    try {
        if (url.kind == DatabaseUrl::Kind::Sqlite) {
            // WAL lets the host and bwctl use one file at the same time.
            for (const QString &pragma :
                 {u"PRAGMA foreign_keys = ON"_s, u"PRAGMA journal_mode = WAL"_s, u"PRAGMA synchronous = NORMAL"_s})
                execDirect(pragma);
        }
        Migrations::apply(*this);
    } catch (...) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
        throw;
    }
}

Session::~Session()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QSqlDatabase Session::database() const
{
    return QSqlDatabase::database(m_connection, false);
}

sqlite3 *Session::sqliteHandle() const
{
    if (m_dialect.kind() != DatabaseUrl::Kind::Sqlite)
        return nullptr;
    const QVariant handle = database().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

QSqlQuery Session::prepare(const QString &sql) const
{
    QSqlQuery query(database());
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!query.prepare(sql))
        throw ServiceError(u"数据库操作失败：%1"_s.arg(reason(query.lastError())));
    return query;
}

void Session::exec(QSqlQuery &query)
{
    if (!query.exec())
        throw ServiceError(u"数据库操作失败：%1"_s.arg(reason(query.lastError())));
}

void Session::execDirect(const QString &sql) const
{
    QSqlQuery query(database());
    if (!query.exec(sql))
        throw ServiceError(u"数据库操作失败：%1"_s.arg(reason(query.lastError())));
}

QString Session::databaseNowText() const
{
    QSqlQuery q = prepare(m_dialect.nowQuery());
    exec(q);
    if (!q.next())
        throw ServiceError(u"无法读取数据库时间"_s);
    return q.value(0).toString();
}

QDateTime Session::databaseNow() const
{
    return QDateTime::fromString(databaseNowText(), u"yyyy-MM-dd HH:mm:ss"_s);
}

void Session::requireKnownUser() const
{
    QSqlQuery q = prepare(u"SELECT 1 FROM users WHERE vc_code = ?"_s);
    q.bindValue(0, m_userName);
    exec(q);
    if (!q.next())
        throw ServiceError(u"用户“%1”未登记，不能使用业务服务"_s.arg(m_userName));
}

void Session::begin()
{
    if (!database().transaction())
        throw ServiceError(u"无法开始数据库事务：%1"_s.arg(reason(database().lastError())));
}

void Session::commit()
{
    if (!database().commit())
        throw ServiceError(u"无法提交数据库事务：%1"_s.arg(reason(database().lastError())));
}

void Session::rollback()
{
    database().rollback();
}
