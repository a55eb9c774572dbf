/*
 * Scans an argument list for one option, removes each occurrence with its value and returns the
 * last value found.
 */
#include "OptionValue.h"

using namespace Qt::StringLiterals;

QString TakeOptionValue(QStringList &args, QStringView name, QString &reason)
{
    QString value;
    for (qsizetype i = 0; i < args.size() && reason.isEmpty();) {
        const QString &arg = args[i];
        if (arg.startsWith(name) && arg.size() > name.size() && arg[name.size()] == u'=') {
            value = arg.mid(name.size() + 1);
            // The value is copied first because arg refers into the list. The index stays, as the
            // next argument has moved into this place.
            args.removeAt(i);
        } else if (arg == name) {
            if (i + 1 < args.size()) {
                value = args[i + 1];
                args.remove(i, 2);
            } else {
                reason = u"选项 %1 缺少取值"_s.arg(name);
            }
        } else {
            ++i;
        }
    }
    return reason.isEmpty() ? value : QString();
}
