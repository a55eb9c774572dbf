/*
 * Reads the database address, either a SQLite path or a PostgreSQL URL, into a DatabaseUrl, and
 * raises ServiceError when a part is missing or not recognised. The TLS settings in the URL's
 * query are checked while parsing, so the later steps can write them out without checking again.
 * From the parsed fields it makes a text without the password and the option string for the
 * driver. A separate check warns about a password typed on the command line.
 */
#include "DatabaseUrl.h"

#include "ServiceError.h"

#include <QUrl>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

// The only query parameters accepted; any other key is refused rather than ignored, so a misspelt
// TLS setting cannot go unnoticed.
const QStringList kTlsKeys = {u"sslmode"_s, u"sslrootcert"_s, u"sslcert"_s, u"sslkey"_s, u"sslcrl"_s};
const QStringList kSslModes = {u"disable"_s, u"allow"_s, u"prefer"_s, u"require"_s, u"verify-ca"_s, u"verify-full"_s};

// The TLS settings of the URL's query, checked.
QList<std::pair<QString, QString>> tlsOf(const QUrl &url)
{
    QList<std::pair<QString, QString>> tls;
    for (const auto &[key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        if (!kTlsKeys.contains(key))
            throw ServiceError(u"数据库地址中的参数“%1”无法识别，可用的参数为%2"_s.arg(ServiceError::excerpt(key),
                                                                                       kTlsKeys.join(u'、')));
        if (key == u"sslmode"_s && !kSslModes.contains(value))
            throw ServiceError(u"数据库地址中sslmode的值“%1”不正确，应为%2之一"_s.arg(ServiceError::excerpt(value),
                                                                                      kSslModes.join(u'、')));
        // The driver splits its options at ';'.
        if (value.isEmpty() || value.contains(u';'))
            throw ServiceError(u"数据库地址中%1的值不能为空或含有分号"_s.arg(key));
        // A repeated key is refused, since the list keeps every pair and both values would reach
        // the driver.
        for (const auto &[seen, unused] : std::as_const(tls)) {
            if (seen == key)
                throw ServiceError(u"数据库地址中的参数%1只能给一次"_s.arg(key));
        }
        tls.append({key, value});
    }
    return tls;
}

} // namespace

DatabaseUrl DatabaseUrl::sqlite(const QString &path)
{
    DatabaseUrl url;
    url.kind = Kind::Sqlite;
    url.path = path;
    return url;
}

DatabaseUrl DatabaseUrl::parse(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(u"sqlite:"_s, Qt::CaseInsensitive)) {
        QString path = trimmed.mid(7);
        // "sqlite:///abs/file" and "sqlite:/abs/file" both name /abs/file.
        if (path.startsWith(u"//"_s))
            path = path.mid(2);
        if (path.isEmpty())
            throw ServiceError(u"数据库地址“%1”缺少SQLite文件路径"_s.arg(trimmed));
        return sqlite(path);
    }
    if (trimmed.startsWith(u"postgresql://"_s, Qt::CaseInsensitive)
        || trimmed.startsWith(u"postgres://"_s, Qt::CaseInsensitive)) {
        const QUrl qurl(trimmed, QUrl::StrictMode);
        // Never echo the text itself: it may hold the password.
        if (!qurl.isValid() || qurl.host().isEmpty())
            throw ServiceError(u"PostgreSQL数据库地址格式不正确，应为postgresql://用户:密码@主机:端口/数据库"_s);
        DatabaseUrl url;
        url.kind = Kind::Postgres;
        url.host = qurl.host();
        // 5432, PostgreSQL's usual port, when the URL names none.
        url.port = qurl.port(5432);
        url.user = qurl.userName(QUrl::FullyDecoded);
        url.password = qurl.password(QUrl::FullyDecoded);
        // The URL's path begins with a slash, which is not part of the name: "/books" gives books,
        // and "/" gives an empty name, refused next.
        url.database = qurl.path(QUrl::FullyDecoded).mid(1);
        if (url.database.isEmpty())
            throw ServiceError(u"PostgreSQL数据库地址缺少数据库名"_s);
        url.tls = tlsOf(qurl);
        return url;
    }
    throw ServiceError(u"数据库地址应以sqlite:或postgresql://开头"_s);
}

// Leaves the password out, while the user, host, port, database and TLS settings stay readable.
QString DatabaseUrl::redacted() const
{
    if (kind == Kind::Sqlite)
        return u"sqlite:"_s + path;
    QString text = u"postgresql://"_s;
    if (!user.isEmpty())
        text += user + u'@';
    text += host + u':' + QString::number(port) + u'/' + database;
    QUrlQuery query;
    query.setQueryItems(tls);
    if (!tls.isEmpty())
        text += u'?' + query.toString(QUrl::PrettyDecoded);
    return text;
}

QString DatabaseUrl::tlsOptions() const
{
    QStringList options;
    for (const auto &[key, value] : tls) {
        QString quoted = value;
        // Backslashes are doubled before quotes are escaped; the other way round, the backslash
        // put before a quote would itself be doubled and the quote would end the value. A value
        // a'b becomes 'a\'b'.
        quoted.replace(u"\\"_s, u"\\\\"_s).replace(u"'"_s, u"\\'"_s);
        options.append(key + u"='"_s + quoted + u'\'');
    }
    return options.join(u';');
}

QString DatabaseUrl::passwordOnCommandLineWarning(const QString &option)
{
    const QString text = option.trimmed();
    // The prefix covers both spellings of the scheme. An empty answer means there is nothing to
    // warn about; a malformed address raises no error here, as parse() judges it.
    if (!text.startsWith(u"postgres"_s, Qt::CaseInsensitive) || QUrl(text).password().isEmpty())
        return QString();
    return u"警告：命令行上的数据库密码会出现在本机的进程列表中；请改用环境变量BW_DATABASE_PASSWORD、"
           "bwhost.ini的[Database] Password或PostgreSQL的密码文件~/.pgpass"_s;
}
