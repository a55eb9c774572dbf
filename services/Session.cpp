#include "Session.h"

#include "DatabaseFailure.h"
#include "Migrations.h"
#include "ServiceError.h"
#include "SqlRowset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kBusyTimeoutMs = 10000;

QString nextConnectionName()
{
    // Qt keeps connections in one table for the whole process, where a repeated name would replace
    // the earlier connection. The atomic counter gives sessions opened on different threads
    // different names, starting with "bw-session-1".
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

sqlite3 *sqliteOf(const QSqlDriver *driver)
{
    const QVariant handle = driver ? driver->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

PGconn *postgresOf(const QSqlDriver *driver)
{
    const QVariant handle = driver ? driver->handle() : QVariant();
    // Qt names the type by the struct behind libpq's typedef.
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

// SQLite's result code of a failed query: Qt keeps the primary one, the connection
// knows the extended one (a unique key, a moved file) as long as nothing ran since.
int sqliteCode(const QSqlQuery &query)
{
    bool ok = false;
    const int code = query.lastError().nativeErrorCode().toInt(&ok);
    if (sqlite3 *db = sqliteOf(query.driver())) {
        const int extended = sqlite3_extended_errcode(db);
        if (!ok || (extended & 0xFF) == (code & 0xFF))
            return extended;
    }
    return ok ? code : SQLITE_ERROR;
}

bool isPostgres(const QSqlQuery &query)
{
    return query.driver() && query.driver()->dbmsType() == QSqlDriver::PostgreSQL;
}

// Whether the statement failed on a lock another connection held too long: SQLite's
// busy code (extended codes included), PostgreSQL's SQLSTATE.
bool busy(const QSqlQuery &query)
{
    if (isPostgres(query))
        return DatabaseFailure::postgresBusy(query.lastError().nativeErrorCode());
    return DatabaseFailure::sqliteBusy(sqliteCode(query));
}

// The database's reason for a failed query, in Chinese.
QString reasonOf(const QSqlQuery &query)
{
    const QSqlError error = query.lastError();
    if (isPostgres(query)) {
        const PGconn *connection = postgresOf(query.driver());
        return DatabaseFailure::postgresReason(error.nativeErrorCode(), reason(error),
                                               connection && PQstatus(connection) == CONNECTION_BAD);
    }
    return DatabaseFailure::sqliteReason(sqliteCode(query), reason(error));
}

ServiceError failureOf(const QSqlQuery &query)
{
    return Session::failure(reasonOf(query), busy(query));
}

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(QFileInfo(path).absoluteFilePath());
}

// Why this process cannot write the SQLite file at `path`, nor make beside it the
// journal files a writer needs; empty when it can.
QString whyNotWritable(const QString &path)
{
    const QByteArray file = nativePath(path);
    struct statvfs medium{};
    if (::statvfs(file.constData(), &medium) == 0 && (medium.f_flag & ST_RDONLY))
        return u"所在的磁盘或文件系统是只读的"_s;
    if (::access(file.constData(), W_OK) != 0)
        return u"文件没有写权限"_s;
    if (::access(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), W_OK) != 0)
        return u"所在的文件夹没有写权限"_s;
    return QString();
}

// Makes the folders of the SQLite file at `path` that are missing, and the empty file
// when it is missing, for their owner alone whatever the process's umask (which stays
// as it is: exports keep it). SQLite gives its -wal and -shm files the file's mode.
void createOwnersOnly(const QString &path)
{
    QStringList missing;
    for (QFileInfo folder(QFileInfo(path).absolutePath()); !folder.exists() && !folder.isRoot();
         folder = QFileInfo(folder.absolutePath()))
        missing.prepend(folder.absoluteFilePath());
    for (const QString &folder : missing) {
        const QByteArray name = QFile::encodeName(folder);
        if (::mkdir(name.constData(), 0700) == 0) {
            ::chmod(name.constData(), 0700);
        } else if (errno != EEXIST) {
            throw ServiceError(u"无法建立数据库文件夹%1：%2"_s.arg(folder, DatabaseFailure::fileReason(errno)));
        }
    }
    const QByteArray file = nativePath(path);
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        // Nothing holds a lock on a file this moment made, so closing it drops none.
        ::fchmod(fd, 0600);
        ::close(fd);
    } else if (errno != EEXIST) {
        throw ServiceError(u"无法建立数据库文件%1：%2"_s.arg(QFileInfo(path).absoluteFilePath(),
                                                             DatabaseFailure::fileReason(errno)));
    }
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
        const QSqlError error = db.lastError();
        const QString why = url.kind == DatabaseUrl::Kind::Sqlite
            ? DatabaseFailure::sqliteReason(error.nativeErrorCode().toInt(), reason(error))
            : DatabaseFailure::postgresConnectReason(error.nativeErrorCode(), reason(error));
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
            if (!readOnly() && sqlite3_db_readonly(sqliteHandle(), "main") == 1)
                m_readOnly = u"文件没有写权限"_s;
            if (!readOnly())
                rememberFile();
            execDirect(u"PRAGMA foreign_keys = ON"_s);
            // WAL lets the host and bwctl use one file at the same time. Switching
            // writes the file, so a file read as it is keeps its mode.
            if (!readOnly())
                execDirect(u"PRAGMA journal_mode = WAL"_s);
            execDirect(u"PRAGMA synchronous = NORMAL"_s);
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

void Session::openSqlite(QSqlDatabase &db, Open open)
{
    const QFileInfo file(m_url.path);
    QString options = u"QSQLITE_BUSY_TIMEOUT=%1"_s.arg(kBusyTimeoutMs);
    if (open != Open::Existing) {
        createOwnersOnly(file.absoluteFilePath());
        db.setDatabaseName(file.absoluteFilePath());
    } else {
        // Never created, even when the file goes away between the check above and here.
        QString uri = QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded);
        m_readOnly = whyNotWritable(file.absoluteFilePath());
        if (m_readOnly.isEmpty()) {
            uri += u"?mode=rw"_s;
        } else {
            uri += u"?mode=ro"_s;
            // Without a -wal or -shm beside it nobody has the file open for writing,
            // and this desk cannot make them (nor should it leave files of its own
            // beside a database it may not write): the file is read as it is.
            if (!QFileInfo::exists(file.absoluteFilePath() + u"-wal"_s)
                && !QFileInfo::exists(file.absoluteFilePath() + u"-shm"_s))
                uri += u"&immutable=1"_s;
        }
        db.setDatabaseName(uri);
        options += u";QSQLITE_OPEN_URI"_s;
    }
    db.setConnectOptions(options);
}

void Session::rememberFile()
{
    struct stat opened{};
    if (::stat(nativePath(m_url.path).constData(), &opened) != 0)
        throw ServiceError(u"数据库文件不存在：%1"_s.arg(m_url.path));
    m_file = FileIdentity{quint64(opened.st_dev), quint64(opened.st_ino)};
    // The file SQLite opened must be the one just seen at the path.
    requireSameFile();
}

void Session::requireSameFile() const
{
    if (!m_file)
        return;
    const QString path = QFileInfo(m_url.path).absoluteFilePath();
    struct stat now{};
    if (::stat(nativePath(path).constData(), &now) != 0)
        throw ServiceError(u"数据库文件“%1”已不存在（被删除或移走），本次修改没有保存；请确认数据库文件后重新打开程序"_s
                               .arg(path));
    int moved = 0;
    if (sqlite3 *db = sqliteHandle())
        sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved);
    if (moved != 0 || quint64(now.st_dev) != m_file->device || quint64(now.st_ino) != m_file->inode)
        throw ServiceError(u"数据库文件“%1”在打开后已被另一个文件替换（例如恢复了备份，或同步工具换了文件），"
                           "本次修改没有保存；请重新打开程序，以免修改写进已不再使用的旧文件"_s.arg(path));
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
    return sqliteOf(database().driver());
}

pg_conn *Session::postgresHandle() const
{
    if (m_dialect.kind() != DatabaseUrl::Kind::Postgres)
        return nullptr;
    return postgresOf(database().driver());
}

void Session::setBusyTimeout(int milliseconds)
{
    if (sqlite3 *db = sqliteHandle())
        sqlite3_busy_timeout(db, milliseconds);
    else
        execDirect(u"SET lock_timeout = %1"_s.arg(milliseconds));
}

ServiceError Session::failure(const QString &reason, bool busy)
{
    if (busy)
        return ServiceError(u"数据库正忙，请稍后重试"_s);
    return ServiceError(u"数据库操作失败：%1"_s.arg(reason));
}

ServiceError Session::sqliteFailure(sqlite3 *db)
{
    const int code = sqlite3_extended_errcode(db);
    return failure(DatabaseFailure::sqliteReason(code, QString::fromUtf8(sqlite3_errmsg(db))),
                   DatabaseFailure::sqliteBusy(code));
}

ServiceError Session::postgresFailure(pg_conn *connection, const QString &sqlstate, const QString &words)
{
    return failure(DatabaseFailure::postgresReason(sqlstate, words, PQstatus(connection) == CONNECTION_BAD),
                   DatabaseFailure::postgresBusy(sqlstate));
}

QSqlQuery Session::prepare(const QString &sql) const
{
    QSqlQuery query(database());
    query.setForwardOnly(true);
    // PostgreSQL's NUMERIC comes as its text, every digit of it (the money columns).
    query.setNumericalPrecisionPolicy(m_dialect.kind() == DatabaseUrl::Kind::Postgres ? QSql::HighPrecision
                                                                                       : QSql::LowPrecisionDouble);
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
    if (access == Access::Write && readOnly())
        throw ServiceError(u"数据库文件“%1”是只读的（%2），只能查看，不能保存修改"_s.arg(
            QFileInfo(m_url.path).absoluteFilePath(), m_readOnly));
    control(m_dialect.beginStatement(access == Access::Write), [](const QSqlQuery &query) {
        if (busy(query))
            throw failure(QString(), true);
        throw ServiceError(u"无法开始数据库事务：%1"_s.arg(reasonOf(query)));
    });
    if (access != Access::Write)
        return;
    m_writing = true;
    try {
        // Checked holding the write lock, so that a file replaced while this desk
        // waited for it is seen.
        requireSameFile();
    } catch (...) {
        rollback();
        throw;
    }
}

void Session::commit()
{
    if (m_writing)
        requireSameFile();
    control(u"COMMIT"_s, [](const QSqlQuery &query) {
        if (busy(query))
            throw failure(QString(), true);
        throw ServiceError(u"无法提交数据库事务：%1"_s.arg(reasonOf(query)));
    });
    m_writing = false;
}

void Session::rollback()
{
    m_writing = false;
    control(u"ROLLBACK"_s, [](const QSqlQuery &) {});
}
