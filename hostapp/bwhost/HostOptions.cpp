#include "HostOptions.h"

using namespace Qt::StringLiterals;

QString TakeHostOptions(QStringList &arguments, HostOptions &options)
{
    const std::pair<QString, QString *> valued[] = {
        {u"--user"_s, &options.user},
        {u"--database"_s, &options.database},
        {u"--screenshot"_s, &options.screenshot},
        {u"--plugin"_s, &options.plugin},
    };
    for (qsizetype i = 0; i < arguments.size();) {
        const QString arg = arguments[i];
        if (arg == u"--no-screen"_s) {
            options.noScreen = true;
            arguments.removeAt(i);
            continue;
        }
        if (arg == u"--help"_s || arg == u"-h"_s || arg == u"-?"_s) {
            options.help = true;
            arguments.removeAt(i);
            continue;
        }
        bool taken = false;
        for (const auto &[name, target] : valued) {
            if (arg.startsWith(name + u'=')) {
                *target = arg.mid(name.size() + 1);
            } else if (arg == name) {
                if (i + 1 >= arguments.size())
                    return u"选项 %1 缺少取值"_s.arg(name);
                *target = arguments[i + 1];
                arguments.removeAt(i);
            } else {
                continue;
            }
            arguments.removeAt(i);
            if (target == &options.plugin)
                options.pluginGiven = true;
            taken = true;
            break;
        }
        if (!taken)
            ++i;
    }
    if (options.pluginGiven && options.plugin.trimmed().isEmpty())
        return u"选项 --plugin 的模块文件路径为空"_s;
    return QString();
}

QString HostUsage()
{
    return u"用法：bwhost [选项]\n"
           "承分销业务的宿主程序\n\n"
           "选项：\n"
           "  -h, --help              显示本帮助\n"
           "  --user NAME             以该用户登录（默认为当前系统用户）；PostgreSQL 数据库\n"
           "                          总是以服务器验证的数据库用户登录\n"
           "  --database URL          数据库：sqlite:PATH 或 postgresql://...\n"
           "  --plugin PATH           模块文件（默认为程序旁的 ziVoduzuzazaDarad.so）\n"
           "  --no-screen             启动时不打开承分销业务\n"
           "  --screenshot FILE       在屏幕外绘制窗口，写入 PNG 文件后退出\n\n"
           "带取值的选项也可写作 --选项=取值。数据库密码请放在环境变量 BW_DATABASE_PASSWORD、\n"
           "bwhost.ini 的 [Database] Password 或 libpq 的密码文件（~/.pgpass）中，\n"
           "写在命令行上会出现在进程列表里。\n"_s;
}
