#include "HostOptions.h"
#include "HostSession.h"

#include "GatewaySession.h"

#include "DemoData.h"
#include "Session.h"
#include "TemporaryPostgres.h"
#include "CaseName.h"

#include <QFile>
#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct OptionCase
{
    const char *name;
    QStringList arguments;
    HostOptions expected;
    QStringList leftForQt;
};

HostOptions with(void (*set)(HostOptions &))
{
    HostOptions options;
    set(options);
    return options;
}

class HostOptionForms : public ::testing::TestWithParam<OptionCase>
{};

} // namespace

TEST_P(HostOptionForms, readsEachOptionInBothFormsAndLeavesTheRestToQt)
{
    QStringList arguments = GetParam().arguments;
    HostOptions options;
    EXPECT_EQ(TakeHostOptions(arguments, options), QString());
    const HostOptions &expected = GetParam().expected;
    EXPECT_EQ(options.user, expected.user);
    EXPECT_EQ(options.database, expected.database);
    EXPECT_EQ(options.screenshot, expected.screenshot);
    EXPECT_EQ(options.plugin, expected.plugin);
    EXPECT_EQ(options.pluginGiven, expected.pluginGiven);
    EXPECT_EQ(options.noScreen, expected.noScreen);
    EXPECT_EQ(options.help, expected.help);
    EXPECT_EQ(arguments, GetParam().leftForQt);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, HostOptionForms,
    ::testing::Values(
        OptionCase{"pluginSeparate",
                   {u"--plugin"_s, u"/x/a.so"_s},
                   with([](HostOptions &o) {
                       o.plugin = u"/x/a.so"_s;
                       o.pluginGiven = true;
                   }),
                   {}},
        OptionCase{"pluginJoined",
                   {u"--plugin=/x/a.so"_s},
                   with([](HostOptions &o) {
                       o.plugin = u"/x/a.so"_s;
                       o.pluginGiven = true;
                   }),
                   {}},
        OptionCase{"userSeparate", {u"--user"_s, u"clerk"_s}, with([](HostOptions &o) { o.user = u"clerk"_s; }), {}},
        OptionCase{"userJoined", {u"--user=clerk"_s}, with([](HostOptions &o) { o.user = u"clerk"_s; }), {}},
        OptionCase{"databaseSeparate",
                   {u"--database"_s, u"sqlite:/d/a.sqlite"_s},
                   with([](HostOptions &o) { o.database = u"sqlite:/d/a.sqlite"_s; }),
                   {}},
        OptionCase{"databaseJoinedWithEqualsInside",
                   {u"--database=postgresql://u@h/db?a=b"_s},
                   with([](HostOptions &o) { o.database = u"postgresql://u@h/db?a=b"_s; }),
                   {}},
        OptionCase{"screenshotSeparate",
                   {u"--screenshot"_s, u"/t/s.png"_s},
                   with([](HostOptions &o) { o.screenshot = u"/t/s.png"_s; }),
                   {}},
        OptionCase{"screenshotJoined",
                   {u"--screenshot=/t/s.png"_s},
                   with([](HostOptions &o) { o.screenshot = u"/t/s.png"_s; }),
                   {}},
        OptionCase{"flags",
                   {u"--no-screen"_s, u"--help"_s},
                   with([](HostOptions &o) {
                       o.noScreen = true;
                       o.help = true;
                   }),
                   {}},
        OptionCase{"qtOptionsStay",
                   {u"-platform"_s, u"offscreen"_s, u"--user"_s, u"a"_s, u"-style=fusion"_s},
                   with([](HostOptions &o) { o.user = u"a"_s; }),
                   {u"-platform"_s, u"offscreen"_s, u"-style=fusion"_s}},
        OptionCase{"aValueThatLooksLikeAnOption",
                   {u"--user"_s, u"--no-screen"_s},
                   with([](HostOptions &o) { o.user = u"--no-screen"_s; }),
                   {}},
        OptionCase{"theLastValueCounts",
                   {u"--user"_s, u"a"_s, u"--user=b"_s},
                   with([](HostOptions &o) { o.user = u"b"_s; }),
                   {}},
        OptionCase{"helpShort", {u"-h"_s}, with([](HostOptions &o) { o.help = true; }), {}},
        OptionCase{"helpQuestionMark", {u"-?"_s}, with([](HostOptions &o) { o.help = true; }), {}},
        OptionCase{"qtsOwnPluginOptionStays",
                   {u"-plugin"_s, u"evdevkeyboard"_s, u"--plugin"_s, u"/x/a.so"_s},
                   with([](HostOptions &o) {
                       o.plugin = u"/x/a.so"_s;
                       o.pluginGiven = true;
                   }),
                   {u"-plugin"_s, u"evdevkeyboard"_s}},
        OptionCase{"nothingIsOursAfterTwoDashes",
                   {u"--no-screen"_s, u"--"_s, u"--user"_s, u"a"_s},
                   with([](HostOptions &o) { o.noScreen = true; }),
                   {u"--"_s, u"--user"_s, u"a"_s}}),
    caseName);

TEST(HostOptions, refusesAnOptionWithoutItsValueAndAnEmptyPluginPath)
{
    for (const QString &name : {u"--user"_s, u"--database"_s, u"--screenshot"_s, u"--plugin"_s}) {
        QStringList arguments{name};
        HostOptions options;
        EXPECT_EQ(TakeHostOptions(arguments, options), u"选项 %1 缺少取值"_s.arg(name));
    }
    QStringList arguments{u"--plugin="_s};
    HostOptions options;
    EXPECT_EQ(TakeHostOptions(arguments, options), u"选项 --plugin 的模块文件路径为空"_s);
    EXPECT_TRUE(HostUsage().contains(u"--plugin PATH"_s));
}

TEST(HostOptions, refusesASwitchGivenAValue)
{
    for (const QString &name : {u"--no-screen"_s, u"--help"_s}) {
        QStringList arguments{u"--user=a"_s, name + u"=1"_s};
        HostOptions options;
        EXPECT_EQ(TakeHostOptions(arguments, options), u"选项 %1 不带取值"_s.arg(name));
    }
}

namespace {

struct AddressCase
{
    const char *name;
    QString url;
    QString shown;
};

class ShownAddress : public ::testing::TestWithParam<AddressCase>
{};

} // namespace

TEST_P(ShownAddress, neverShowsThePassword)
{
    const QString shown = ShownDatabase(GetParam().url);
    EXPECT_EQ(shown, GetParam().shown);
    EXPECT_FALSE(shown.contains(u"secret"_s));
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, ShownAddress,
    ::testing::Values(
        AddressCase{"sqlite", u"sqlite:/data/a.sqlite"_s, u"sqlite:/data/a.sqlite"_s},
        AddressCase{"postgres", u"postgresql://clerk:secret@db.local:5433/books"_s,
                    u"postgresql://clerk@db.local:5433/books"_s},
        AddressCase{"noDatabaseName", u"postgresql://clerk:secret@db.local"_s, u"postgresql://…"_s},
        AddressCase{"spaceInThePassword", u"postgresql://clerk:sec ret secret@db.local/books"_s, u"postgresql://…"_s},
        AddressCase{"atInThePassword", u"postgresql://clerk:se@cret@db.local:x/books"_s, u"postgresql://…"_s},
        AddressCase{"brokenHost", u"postgresql://clerk:secret@[db/books"_s, u"postgresql://…"_s},
        AddressCase{"keywordForm", u"host=db.local password=secret dbname=books"_s, u"（无法识别的数据库地址）"_s},
        AddressCase{"oneSlash", u"postgresql:/clerk:secret@db.local/books"_s, u"（无法识别的数据库地址）"_s},
        AddressCase{"schemeWithSpaces", u" x y://clerk:secret@db/books"_s, u"（无法识别的数据库地址）"_s}),
    caseName);

TEST(HostSession, aRefusedConnectionNamesTheDatabaseOnceWithoutItsPassword)
{
    // Nothing listens on port 1: the driver refuses at once.
    const HostWindow::Session session = OpenHostSession(u"postgresql://clerk:secret@127.0.0.1:1/books"_s, u"clerk"_s);
    EXPECT_EQ(session.databaseText, u"postgresql://clerk@127.0.0.1:1/books"_s);
    EXPECT_TRUE(session.errorText.startsWith(u"无法打开数据库postgresql://clerk@127.0.0.1:1/books："_s))
        << session.errorText.toStdString();
    EXPECT_EQ(session.errorText.count(u"无法打开数据库"_s), 1);
    EXPECT_FALSE(session.errorText.contains(u"secret"_s));
    EXPECT_EQ(CurrentGatewaySession(), nullptr);

    const HostWindow::Session broken = OpenHostSession(u"postgresql://clerk:secret@[db/books"_s, u"clerk"_s);
    EXPECT_EQ(
        broken.errorText,
        u"无法打开数据库 postgresql://…：PostgreSQL数据库地址格式不正确，应为postgresql://用户:密码@主机:端口/数据库"_s);
}

TEST(HostSession, onPostgresqlTheUserIsTheRoleTheServerAuthenticated)
{
    TemporaryPostgres server;
    // test.sh installs the server, so a missing one is a fault of the set-up.
    ASSERT_EQ(server.start(u"desks"_s), QString());
    ASSERT_EQ(server.exec(u"CREATE ROLE clerk LOGIN SUPERUSER"_s), QString());
    QString error;
    ASSERT_TRUE(OpenGatewaySession(server.url(), QString(), &error, GatewayOpen::Create)) << error.toStdString();
    DemoData::load(*CurrentGatewaySession(), CurrentGatewaySession()->userName());
    CloseGatewaySession();

    const HostWindow::Session clerk = OpenHostSession(server.url(u"clerk"_s), QString());
    EXPECT_EQ(clerk.errorText, QString());
    EXPECT_EQ(clerk.userName, u"clerk"_s);
    {
        HostWindow window(QString(), clerk);
        EXPECT_EQ(window.statusBar()->findChild<QLabel *>()->text(),
                  u"用户：clerk    数据库：postgresql://clerk@127.0.0.1:%1/desks"_s.arg(server.port()));
    }

    CloseGatewaySession();
    const HostWindow::Session claimed = OpenHostSession(server.url(u"clerk"_s), u"admin"_s);
    EXPECT_EQ(claimed.errorText,
              u"无法打开数据库 postgresql://clerk@127.0.0.1:%1/desks：用户“admin”与数据库服务器验证的用户“clerk”不符："
              "使用PostgreSQL数据库时以数据库用户登录，请在数据库地址中写明用户名，不要另给用户"_s.arg(server.port()));
    EXPECT_EQ(CurrentGatewaySession(), nullptr);
    CloseGatewaySession();
}

TEST(HostSession, aDatabaseOnlyReadSaysSoInTheStatusBar)
{
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(OpenGatewaySession(u"sqlite:"_s + dir.filePath(u"demo.sqlite"_s), u"admin"_s, &error, GatewayOpen::Create))
        << error.toStdString();
    DemoData::load(*CurrentGatewaySession(), u"admin"_s);
    HostWindow::Session session;
    session.userName = u"admin"_s;
    session.databaseText = u"sqlite:/media/backup/underwrite.sqlite"_s;
    session.readOnly = u"所在的磁盘或文件系统是只读的"_s;
    HostWindow window(QString(), session);
    EXPECT_EQ(window.statusBar()->findChild<QLabel *>()->text(),
              u"用户：admin    数据库：sqlite:/media/backup/underwrite.sqlite（只读：所在的磁盘或文件系统是只读的）"_s);
    CloseGatewaySession();
}

TEST(HostSession, aFileWithoutWritePermissionOpensForReading)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes a file without write permission; BwctlReadOnly covers root";
    QTemporaryDir dir;
    const QString path = dir.filePath(u"copy.sqlite"_s);
    QString error;
    ASSERT_TRUE(OpenGatewaySession(u"sqlite:"_s + path, u"admin"_s, &error, GatewayOpen::Create)) << error.toStdString();
    DemoData::load(*CurrentGatewaySession(), u"admin"_s);
    CloseGatewaySession();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    const HostWindow::Session session = OpenHostSession(u"sqlite:"_s + path, u"admin"_s);
    EXPECT_EQ(session.errorText, QString());
    EXPECT_EQ(session.readOnly, u"文件没有写权限"_s);
    CloseGatewaySession();
}
