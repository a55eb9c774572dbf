#include "Session.h"

#include "Migrations.h"
#include "ServiceError.h"
#include "SqlRowset.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>

#include <sqlite3.h>

#include <atomic>

#include <pwd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kBusyTimeoutMs = 10000;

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

// Whether the statement failed on a lock another connection held too long: SQLite's
// busy code (extended codes included), PostgreSQL's SQLSTATE.
bool busy(const QSqlQuery &query)
{
    const QString code = query.lastError().nativeErrorCode();
    if (query.driver() && query.driver()->dbmsType() == QSqlDriver::PostgreSQL)
        return Session::postgresBusy(code);
    bool ok = false;
    const int number = code.toInt(&ok);
    return ok && (number & 0xFF) == SQLITE_BUSY;
}

ServiceError failureOf(const QSqlQuery &query)
{
    return Session::failure(reason(query.lastError()), busy(query));
}

void stampUser(sqlite3_context *context, int, sqlite3_value **)
{
    const auto *stamps = static_cast<const Session::Stamps *>(sqlite3_user_data(context));
    sqlite3_result_text(context, stamps->user.constData(), int(stamps->user.size()), SQLITE_TRANSIENT);
}

void stampTime(sqlite3_context *context, int, sqlite3_value **)
{
    auto *stamps = static_cast<Session::Stamps *>(sqlite3_user_data(context));
    if (stamps->time.isEmpty())
        stamps->time = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s).toLatin1();
    sqlite3_result_text(context, stamps->time.constData(), int(stamps->time.size()), SQLITE_TRANSIENT);
}

// A transaction's end ends its time.
int clearTimeOnCommit(void *stamps)
{
    static_cast<Session::Stamps *>(stamps)->time.clear();
    return 0;
}

void clearTimeOnRollback(void *stamps)
{
    static_cast<Session::Stamps *>(stamps)->time.clear();
}

} // namespace

Session::Session(const DatabaseUrl &url, const QString &userName, Open open)
    : m_url(url)
    , m_dialect(url.kind)
    , m_userName(userName.trimmed())
    , m_connection(nextConnectionName())
    , m_statements(std::make_unique<StatementCache>())
    , m_stamps(std::make_unique<Stamps>())
{
    if (!QSqlDatabase::isDriverAvailable(m_dialect.driverName()))
        throw ServiceError(u"缺少数据库驱动%1"_s.arg(m_dialect.driverName()));
    if (url.kind == DatabaseUrl::Kind::Sqlite && open == Open::Existing && !QFileInfo(url.path).isFile())
        throw ServiceError(u"数据库文件不存在：%1"_s.arg(url.path));
    QSqlDatabase db = QSqlDatabase::addDatabase(m_dialect.driverName(), m_connection);
    if (url.kind == DatabaseUrl::Kind::Sqlite) {
        openSqlite(db, open);
    } else {
        db.setHostName(url.host);
        db.setPort(url.port);
        db.setUserName(url.user);
        db.setPassword(url.password);
        db.setDatabaseName(url.database);
        QString options = u"connect_timeout=10"_s;
        if (!url.tls.isEmpty())
            options += u';' + url.tlsOptions();
        db.setConnectOptions(options);
    }
    if (!db.open()) {
        const QString why = reason(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
        if (url.kind == DatabaseUrl::Kind::Sqlite && open == Open::Existing && !QFileInfo(url.path).isFile())
            throw ServiceError(u"数据库文件不存在：%1"_s.arg(url.path));
        throw ServiceError(u"无法打开数据库%1：%2"_s.arg(url.redacted(), why));
    }
    try {
        signIn();
        if (url.kind == DatabaseUrl::Kind::Postgres)
            setBusyTimeout(kBusyTimeoutMs);
        if (url.kind == DatabaseUrl::Kind::Sqlite) {
            // WAL lets the host and bwctl use one file at the same time.
            for (const QString &pragma :
                 {u"PRAGMA foreign_keys = ON"_s, u"PRAGMA journal_mode = WAL"_s, u"PRAGMA synchronous = NORMAL"_s})
                execDirect(pragma);
        }
        if (open == Open::Existing && !db.tables().contains(u"schema_migrations"_s))
            throw ServiceError(u"数据库%1中没有承分销业务的数据，请先用 bwctl init-db 建立"_s.arg(url.redacted()));
        if (open != Open::Bare)
            Migrations::apply(*this);
    } catch (...) {
        m_statements->clear();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
        throw;
    }
}

void Session::signIn()
{
    if (m_url.kind == DatabaseUrl::Kind::Sqlite) {
        if (m_userName.isEmpty())
            m_userName = loginName();
        registerStampFunctions();
        return;
    }
    // A shared server: the name is the role it authenticated, never one the desk claims.
    QSqlQuery q = prepare(u"SELECT session_user"_s);
    exec(q);
    const QString role = q.next() ? q.value(0).toString() : QString();
    if (m_userName.isEmpty()) {
        m_userName = role;
    } else if (m_userName != role) {
        throw ServiceError(u"用户“%1”与数据库服务器验证的用户“%2”不符：使用PostgreSQL数据库时以数据库用户登录，"
                           "请在数据库地址中写明用户名，不要另给用户"_s.arg(ServiceError::excerpt(m_userName),
                                                                            ServiceError::excerpt(role)));
    }
}

void Session::registerStampFunctions()
{
    sqlite3 *db = sqliteHandle();
    if (!db)
        throw ServiceError(u"无法取得SQLite数据库连接"_s);
    m_stamps->user = m_userName.toUtf8();
    // Innocuous: the triggers may call them whatever trusted_schema says.
    const int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS;
    if (sqlite3_create_function_v2(db, "bw_user", 0, flags, m_stamps.get(), stampUser, nullptr, nullptr, nullptr)
            != SQLITE_OK
        || sqlite3_create_function_v2(db, "bw_now", 0, flags, m_stamps.get(), stampTime, nullptr, nullptr, nullptr)
               != SQLITE_OK)
        throw ServiceError(u"无法在SQLite数据库连接上登记函数：%1"_s.arg(QString::fromUtf8(sqlite3_errmsg(db))));
    sqlite3_commit_hook(db, clearTimeOnCommit, m_stamps.get());
    sqlite3_rollback_hook(db, clearTimeOnRollback, m_stamps.get());
}

QString Session::loginName()
{
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("LOGNAME");
    if (name.isEmpty()) {
        if (const passwd *pw = getpwuid(getuid()))
            name = QString::fromLocal8Bit(pw->pw_name);
    }
    return name;
}

void Session::openSqlite(QSqlDatabase &db, Open open) const
{
    const QFileInfo file(m_url.path);
    QString options = u"QSQLITE_BUSY_TIMEOUT=%1"_s.arg(kBusyTimeoutMs);
    if (open != Open::Existing) {
        QDir().mkpath(file.absolutePath());
        db.setDatabaseName(file.absoluteFilePath());
    } else {
        // Opened for reading and writing but never created, even when the file goes
        // away between the check above and here.
        db.setDatabaseName(QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded) + u"?mode=rw"_s);
        options += u";QSQLITE_OPEN_URI"_s;
    }
    db.setConnectOptions(options);
}

Session::~Session()
{
    // Its queries go before the connection they run on.
    m_statements.reset();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen()) {
            if (sqlite3 *handle = sqliteHandle()) {
                sqlite3_commit_hook(handle, nullptr, nullptr);
                sqlite3_rollback_hook(handle, nullptr, nullptr);
            }
            db.close();
        }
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

pg_conn *Session::postgresHandle() const
{
    if (m_dialect.kind() != DatabaseUrl::Kind::Postgres)
        return nullptr;
    const QVariant handle = database().driver()->handle();
    // Qt names the type by the struct behind libpq's typedef.
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<pg_conn *const *>(handle.constData());
}

void Session::setBusyTimeout(int milliseconds)
{
    if (sqlite3 *db = sqliteHandle())
        sqlite3_busy_timeout(db, milliseconds);
    else
        execDirect(u"SET lock_timeout = %1"_s.arg(milliseconds));
}

bool Session::postgresBusy(const QString &sqlstate)
{
    // lock_not_available (the lock timeout passed) and deadlock_detected: the
    // transaction is gone and may simply be tried again.
    return sqlstate == u"55P03"_s || sqlstate == u"40P01"_s;
}

ServiceError Session::failure(const QString &reason, bool busy)
{
    if (busy)
        return ServiceError(u"数据库正忙，请稍后重试"_s);
    return ServiceError(u"数据库操作失败：%1"_s.arg(reason));
}

QSqlQuery Session::prepare(const QString &sql) const
{
    QSqlQuery query(database());
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!query.prepare(sql))
        throw failureOf(query);
    return query;
}

StatementCache::Lease Session::cached(const QString &sql) const
{
    return m_statements->take(sql, [this](const QString &text) { return prepare(text); });
}

void Session::exec(QSqlQuery &query)
{
    if (!query.exec())
        throw failureOf(query);
}

void Session::execDirect(const QString &sql) const
{
    QSqlQuery query(database());
    if (!query.exec(sql))
        throw failureOf(query);
}

QString Session::databaseNowText() const
{
    const auto q = cached(m_dialect.nowQuery());
    exec(*q);
    if (!q->next())
        throw ServiceError(u"无法读取数据库时间"_s);
    return q->value(0).toString();
}

QDateTime Session::databaseNow() const
{
    return SqlRowset::fromStampText(databaseNowText());
}

void Session::requireKnownUser() const
{
    const auto q = cached(u"SELECT 1 FROM users WHERE vc_code = ?"_s);
    q->bindValue(0, m_userName);
    exec(*q);
    if (!q->next())
        throw ServiceError(u"用户“%1”未登记，不能使用业务服务"_s.arg(ServiceError::excerpt(m_userName)));
}

bool Session::control(const QString &sql, const std::function<void(const QSqlQuery &)> &failed) const
{
    if (m_url.kind != DatabaseUrl::Kind::Sqlite) {
        QSqlQuery query(database());
        if (query.exec(sql))
            return true;
        failed(query);
        return false;
    }
    // SQLite prepares these like any statement, so they are kept with the others; one
    // that does not prepare is not kept.
    struct NotPrepared
    {};
    try {
        const auto query = m_statements->take(sql, [&](const QString &text) {
            QSqlQuery q(database());
            if (!q.prepare(text)) {
                failed(q);
                throw NotPrepared();
            }
            return q;
        });
        if (query->exec())
            return true;
        failed(*query);
    } catch (const NotPrepared &) {
    }
    return false;
}

void Session::begin(Access access)
{
    m_stamps->time.clear();
    control(m_dialect.beginStatement(access == Access::Write), [](const QSqlQuery &query) {
        if (busy(query))
            throw failure(QString(), true);
        throw ServiceError(u"无法开始数据库事务：%1"_s.arg(reason(query.lastError())));
    });
}

void Session::commit()
{
    control(u"COMMIT"_s, [](const QSqlQuery &query) {
        if (busy(query))
            throw failure(QString(), true);
        throw ServiceError(u"无法提交数据库事务：%1"_s.arg(reason(query.lastError())));
    });
}

void Session::rollback()
{
    control(u"ROLLBACK"_s, [](const QSqlQuery &) {});
}
