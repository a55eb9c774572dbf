#include "DatabaseUrl.h"

#include "ServiceError.h"

#include <QUrl>

using namespace Qt::StringLiterals;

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
        url.port = qurl.port(5432);
        url.user = qurl.userName(QUrl::FullyDecoded);
        url.password = qurl.password(QUrl::FullyDecoded);
        url.database = qurl.path(QUrl::FullyDecoded).mid(1);
        if (url.database.isEmpty())
            throw ServiceError(u"PostgreSQL数据库地址缺少数据库名"_s);
        return url;
    }
    throw ServiceError(u"数据库地址应以sqlite:或postgresql://开头"_s);
}

QString DatabaseUrl::redacted() const
{
    if (kind == Kind::Sqlite)
        return u"sqlite:"_s + path;
    QString text = u"postgresql://"_s;
    if (!user.isEmpty())
        text += user + u'@';
    return text + host + u':' + QString::number(port) + u'/' + database;
}
