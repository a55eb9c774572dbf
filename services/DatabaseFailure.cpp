/*
 * Turns error codes of SQLite, PostgreSQL and the operating system into Chinese reasons for the
 * user. Each database lookup goes from the specific to the general: first a code with a text of
 * its own, then its family, then a general sentence. The database's own words are added last, in
 * brackets. Two further checks tell a caller whether a lock held by another connection caused the
 * failure.
 */
#include "DatabaseFailure.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

const QString kDuplicate = u"已有相同编号的记录，不能重复保存"_s;
const QString kReference = u"所引用的记录不存在，或该记录仍被其他数据引用"_s;
const QString kMissing = u"缺少必须填写的数据"_s;
const QString kRule = u"数据不符合数据库的规则"_s;
const QString kConstraint = u"数据违反了数据库的约束"_s;
const QString kReadOnly = u"数据库是只读的，不能保存修改"_s;
const QString kConnectionLost = u"与数据库服务器的连接已断开，请检查网络和服务器后重新打开程序"_s;
const QString kGeneral = u"数据库执行出错"_s;

// Words that are empty or only blanks add no brackets, so the reason stands alone.
QString withWords(const QString &reason, const QString &words)
{
    const QString trimmed = words.trimmed();
    return trimmed.isEmpty() ? reason : reason + u"（"_s + trimmed + u"）"_s;
}

// Compares the whole extended code, and answers an empty string when it has no text here, which
// sends sqliteReason on to the primary code. A case added here must therefore return a text that
// is not empty.
QString sqliteExtended(int code)
{
    switch (code) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_ROWID: return kDuplicate;
    case SQLITE_CONSTRAINT_FOREIGNKEY: return kReference;
    case SQLITE_CONSTRAINT_NOTNULL: return kMissing;
    case SQLITE_CONSTRAINT_CHECK: return kRule;
    case SQLITE_READONLY_DBMOVED: return u"数据库文件在打开后已被移动、删除或替换，不能保存修改"_s;
    case SQLITE_READONLY_DIRECTORY: return u"数据库所在的文件夹不能写入，不能保存修改"_s;
    // Its primary code is SQLITE_IOERR, so without this case a lack of memory would be reported as
    // a disk or network fault.
    case SQLITE_IOERR_NOMEM: return u"内存不足"_s;
    default: return QString();
    }
}

QString sqlitePrimary(int code)
{
    // The low byte of an extended code is its primary code: SQLITE_CONSTRAINT_UNIQUE is 2067, and
    // 2067 & 0xFF is 19, SQLITE_CONSTRAINT. Primary codes pass through unchanged.
    switch (code & 0xFF) {
    case SQLITE_PERM: return u"没有访问数据库文件的权限"_s;
    case SQLITE_ABORT: return u"数据库操作被中止"_s;
    case SQLITE_BUSY: return u"数据库正忙，请稍后重试"_s;
    case SQLITE_LOCKED: return u"数据库的表被锁定，请稍后重试"_s;
    case SQLITE_NOMEM: return u"内存不足"_s;
    case SQLITE_READONLY: return kReadOnly;
    case SQLITE_INTERRUPT: return u"数据库操作被中断"_s;
    case SQLITE_IOERR: return u"读写数据库文件时出错（磁盘或网络故障）"_s;
    case SQLITE_CORRUPT: return u"数据库文件已损坏"_s;
    case SQLITE_FULL: return u"磁盘已满（或数据库已达到大小上限），请腾出空间后重试"_s;
    case SQLITE_CANTOPEN: return u"无法打开数据库文件"_s;
    case SQLITE_PROTOCOL: return u"数据库的加锁过程出错，请稍后重试"_s;
    case SQLITE_SCHEMA: return u"数据库结构在操作期间被改变，请重试"_s;
    case SQLITE_TOOBIG: return u"数据太大，超出了数据库的限制"_s;
    case SQLITE_CONSTRAINT: return kConstraint;
    case SQLITE_MISMATCH: return u"数据类型与数据库不符"_s;
    case SQLITE_NOLFS: return u"系统不支持这样大的数据库文件"_s;
    case SQLITE_AUTH: return u"没有执行该操作的授权"_s;
    case SQLITE_NOTADB: return u"文件不是数据库，或已损坏"_s;
    default: return kGeneral;
    }
}

// By the SQLSTATE's class (its first two characters) where no code of its own is listed.
QString postgresClass(QStringView category)
{
    if (category == u"08")
        return kConnectionLost;
    if (category == u"23")
        return kConstraint;
    if (category == u"22")
        return u"数据不符合数据库的要求"_s;
    if (category == u"25")
        return u"数据库事务的状态不允许该操作"_s;
    if (category == u"28")
        return u"登录数据库服务器失败：用户名或密码不正确"_s;
    if (category == u"53")
        return u"数据库服务器资源不足"_s;
    if (category == u"57")
        return u"数据库服务器正在关闭或重新启动，请稍后重新打开程序"_s;
    if (category == u"58")
        return u"数据库服务器读写磁盘出错"_s;
    if (category == u"XX")
        return u"数据库服务器内部错误"_s;
    return kGeneral;
}

QString postgresCode(const QString &sqlstate)
{
    struct Known
    {
        QStringView code;
        QString reason;
    };
    // Whole codes that deserve a more exact text than their class. 23505 is found here as a
    // duplicate, while 23P01 is not listed and gets the general constraint text of class 23.
    static const Known kKnown[] = {
        {u"23505", kDuplicate},
        {u"23503", kReference},
        {u"23502", kMissing},
        {u"23514", kRule},
        {u"25006", u"数据库是只读的（例如只读的备用服务器），不能保存修改"_s},
        {u"40001", u"与其他用户同时进行的修改冲突，请重试"_s},
        {u"42501", u"数据库拒绝了该操作：没有权限"_s},
        {u"53100", u"数据库服务器的磁盘已满，请联系管理员腾出空间后重试"_s},
        {u"53200", u"数据库服务器内存不足"_s},
        {u"53300", u"数据库服务器的连接数已满，请稍后重试"_s},
        {u"57014", u"数据库操作被取消或超时"_s},
        {u"3D000", u"数据库不存在"_s},
        {u"XX001", u"数据库中的数据已损坏"_s},
        {u"XX002", u"数据库的索引已损坏"_s},
    };
    for (const Known &k : kKnown) {
        if (k.code == sqlstate)
            return k.reason;
    }
    // The minimum keeps first() within a code shorter than two characters, which then matches no
    // class and gets the general text.
    return postgresClass(QStringView(sqlstate).first(qMin(qsizetype(2), sqlstate.size())));
}

} // namespace

namespace DatabaseFailure {

QString sqliteReason(int code, const QString &words)
{
    // The extended code must be tried first: once masked, a duplicate key and a missing reference
    // are both just a constraint failure.
    QString reason = sqliteExtended(code);
    if (reason.isEmpty())
        reason = sqlitePrimary(code);
    return withWords(reason, words);
}

bool sqliteBusy(int code)
{
    // Masked so that extended forms count too: 261 & 0xFF is 5, SQLITE_BUSY. SQLITE_LOCKED (6)
    // does not count.
    return (code & 0xFF) == SQLITE_BUSY;
}

QString postgresReason(const QString &sqlstate, const QString &words, bool connectionLost)
{
    // A lost connection decides the text only when the code is missing or itself speaks of the
    // connection or a server shutdown (08, 57P). With 57P01 the user reads that the connection
    // broke; 57014 keeps its own text about a cancelled operation even then.
    if (connectionLost && (sqlstate.isEmpty() || sqlstate.startsWith(u"08"_s) || sqlstate.startsWith(u"57P"_s)))
        return withWords(kConnectionLost, words);
    if (sqlstate.isEmpty())
        return withWords(kGeneral, words);
    return withWords(postgresCode(sqlstate), words);
}

bool postgresBusy(const QString &sqlstate)
{
    // lock_not_available (the lock timeout passed) and deadlock_detected: the
    // transaction is gone and may simply be tried again.
    return sqlstate == u"55P03"_s || sqlstate == u"40P01"_s;
}

QString postgresConnectReason(const QString &sqlstate, const QString &words)
{
    // Class 08 or no code means the server gave no closer reason. Other codes are looked up as
    // usual: 28P01 reaches class 28 and blames the user name or password, 3D000 says the database
    // does not exist.
    if (sqlstate.isEmpty() || sqlstate.startsWith(u"08"_s))
        return withWords(u"无法连接数据库服务器，或服务器拒绝了登录"_s, words);
    return withWords(postgresCode(sqlstate), words);
}

QString fileReason(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return u"没有写权限"_s;
    case EROFS: return u"所在的磁盘是只读的"_s;
    case ENOSPC:
    case EDQUOT: return u"磁盘已满"_s;
    case ENOTDIR: return u"路径中有一段不是文件夹"_s;
    case ENAMETOOLONG: return u"路径太长"_s;
    // Only an error without a text of its own carries the system's words, which strerror gives in
    // the local encoding.
    default: return withWords(u"系统错误"_s, QString::fromLocal8Bit(std::strerror(error)));
    }
}

} // namespace DatabaseFailure
