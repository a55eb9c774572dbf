#include "DatabaseOptions.h"

#include "GatewaySession.h"

using namespace Qt::StringLiterals;

QString DatabaseOptions::take(QStringList &args, DatabaseOptions &options)
{
    QString database;
    QString user;
    for (qsizetype i = 0; i < args.size();) {
        const QString arg = args[i];
        QString *target = nullptr;
        QString option;
        for (const auto &[name, value] : {std::pair{u"--database"_s, &database}, std::pair{u"--user"_s, &user}}) {
            if (arg == name || arg.startsWith(name + u'=')) {
                target = value;
                option = name;
            }
        }
        if (!target) {
            ++i;
            continue;
        }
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
    options.user = user.trimmed().isEmpty() ? DefaultUserName() : user.trimmed();
    return QString();
}
