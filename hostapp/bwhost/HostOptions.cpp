/*
 * Reads bwhost's own options out of the argument list and fills HostOptions from them; what it
 * does not take is left in the list for Qt. The table says which options carry a value, and the
 * usage text lists the same options by hand, so a new one goes into both.
 */
#include "HostOptions.h"

#include "CommandLine.h"

using namespace Qt::StringLiterals;

namespace {

constexpr CommandLineOption kHostOptions[] = {
    {u"user", CommandLineOption::Value},
    {u"database", CommandLineOption::Value},
    {u"screenshot", CommandLineOption::Value},
    {u"plugin", CommandLineOption::Value},
    {u"no-screen"},
};

} // namespace

QString TakeHostOptions(QStringList &arguments, HostOptions &options)
{
    CommandLine line(QList<CommandLineOption>(std::begin(kHostOptions), std::end(kHostOptions)));
    // The fields are set only after this succeeds: on a reason, `options` keeps what the caller
    // had in it.
    if (const QString reason = line.take(arguments); !reason.isEmpty())
        return reason;
    options.user = line.value(u"user");
    options.database = line.value(u"database");
    options.screenshot = line.value(u"screenshot");
    options.plugin = line.value(u"plugin");
    options.pluginGiven = line.isSet(u"plugin");
    options.noScreen = line.isSet(u"no-screen");
    options.help = line.helpRequested();
    // A path of blanks counts as empty too. The fields, help included, are already filled when
    // this reason is returned.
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
