#include "DatabaseOptions.h"

#include "GatewaySession.h"

using namespace Qt::StringLiterals;

namespace {

const QStringList kOptions = {u"--database"_s, u"--user"_s};

// The option `arg` is or starts ("--user=x"), or empty.
QString optionOf(const QString &arg)
{
    for (const QString &name : kOptions) {
        if (arg == name || arg.startsWith(name + u'='))
            return name;
    }
    return QString();
}

} // namespace

QStringList DatabaseOptions::takeLeading(QStringList &args, QString &reason)
{
    QStringList taken;
    while (!args.isEmpty() && args.first().startsWith(u'-')) {
        const QString arg = args.first();
        const QString option = optionOf(arg);
        if (option.isEmpty()) {
            reason = u"未知的选项“%1”"_s.arg(arg);
            return taken;
        }
        taken.append(args.takeFirst());
        if (arg == option) {
            if (args.isEmpty()) {
                reason = u"选项 %1 缺少取值"_s.arg(option);
                return taken;
            }
            taken.append(args.takeFirst());
        }
    }
    return taken;
}

QString DatabaseOptions::take(QStringList &args, DatabaseOptions &options)
{
    QString database;
    QString user;
    QStringList seen;
    for (qsizetype i = 0; i < args.size();) {
        const QString arg = args[i];
        const QString option = optionOf(arg);
        if (option.isEmpty()) {
            ++i;
            continue;
        }
        if (seen.contains(option))
            return u"选项 %1 只能给一次"_s.arg(option);
        seen.append(option);
        QString *target = option == u"--database"_s ? &database : &user;
        if (arg.startsWith(option + u'=')) {
            *target = arg.mid(option.size() + 1);
            args.removeAt(i);
        } else if (i + 1 < args.size()) {
            *target = args[i + 1];
            args.remove(i, 2);
        } else {
            return u"选项 %1 缺少取值"_s.arg(option);
        }
    }
    options.databaseUrl = ResolveDatabaseUrl(database);
    options.user = user.trimmed();
    return QString();
}

bool DatabaseOptions::openGateway(QTextStream &err) const
{
    QString error;
    if (OpenGatewaySession(databaseUrl, user, &error))
        return true;
    err << "error: " << error << '\n';
    return false;
}
