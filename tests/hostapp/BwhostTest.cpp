#include "HostSession.h"
#include "HostWindow.h"

#include "CurrentAccountBook.h"
#include "GatewaySession.h"
#include "HostMessageEvent.h"
#include "TbwComboBook.h"
#include "Session.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDebug>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace Qt::StringLiterals;

void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

void PrintTo(const QVariant &value, std::ostream *os)
{
    QString text;
    QDebug(&text) << value;
    *os << text.toStdString();
}

void PrintTo(const QVariantList &list, std::ostream *os)
{
    PrintTo(QVariant(list), os);
}

namespace {

QString binFile(const QString &name)
{
    return QCoreApplication::applicationDirPath() + u'/' + name;
}

void freeDeleted()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A temporary database in which admin sees books 1001 and 1002.
class Bwhost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QString error;
        ASSERT_TRUE(OpenGatewaySession(databaseUrl(), u"admin"_s, &error)) << error.toStdString();
        const QString audit = u", 't', 't', 't', 't'"_s;
        const QStringList statements{
            u"INSERT INTO users VALUES ('admin', '管理员'%1)"_s.arg(audit),
            u"INSERT INTO account_books VALUES (1001, '成长基金', 1%1)"_s.arg(audit),
            u"INSERT INTO account_books VALUES (1002, '债券基金', 1%1)"_s.arg(audit),
            u"INSERT INTO book_grants VALUES ('admin', 1001, 3%1)"_s.arg(audit),
            u"INSERT INTO book_grants VALUES ('admin', 1002, 1%1)"_s.arg(audit),
        };
        for (const QString &sql : statements) {
            QSqlQuery q = CurrentGatewaySession()->prepare(sql);
            Session::exec(q);
        }
        SetCurrentAccountBook(QString());
        session.userName = u"admin"_s;
        session.databaseText = databaseUrl();
    }

    void TearDown() override
    {
        SetCurrentAccountBook(QString());
        CloseGatewaySession();
    }

    QString databaseUrl() const { return u"sqlite:"_s + m_dir.filePath(u"host.sqlite"_s); }
    QString tempFile(const QString &name) const { return m_dir.filePath(name); }

    HostWindow::Session session;

private:
    QTemporaryDir m_dir;
};

QVariantList messagesOf(QWidget *screen)
{
    return screen->property("hostMessages").toList();
}

} // namespace

TEST_F(Bwhost, eachOpeningGivesAScreenInATabAndClosingFreesIt)
{
    HostWindow window(binFile(u"bwhostTestScreen.so"_s), session);
    window.show();
    window.openScreenAction()->trigger();
    QWidget *first = window.screens().value(0);
    QPointer<QWidget> second = window.OpenUnderwriteScreen();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second.data());
    EXPECT_EQ(window.tabs()->count(), 2);
    EXPECT_EQ(window.tabs()->tabText(0), u"承分销业务"_s);
    EXPECT_EQ(window.tabs()->currentWidget(), second.data());
    EXPECT_TRUE(second->isVisible());

    // By the tab's close button.
    QPointer<QWidget> closedByTab = first;
    auto *button = qobject_cast<QAbstractButton *>(window.tabs()->tabBar()->tabButton(0, QTabBar::RightSide));
    ASSERT_NE(button, nullptr);
    button->click();
    freeDeleted();
    EXPECT_TRUE(closedByTab.isNull());
    EXPECT_EQ(window.tabs()->count(), 1);

    // By the screen's own close command.
    second->close();
    freeDeleted();
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(window.tabs()->count(), 0);
    EXPECT_EQ(window.screens().size(), 0);
}

TEST_F(Bwhost, changingTheBookSetsTheCurrentBookAndTellsEveryOpenScreen)
{
    HostWindow window(binFile(u"bwhostTestScreen.so"_s), session);
    window.show();
    TbwComboBook *books = window.bookSelector();
    ASSERT_NE(books, nullptr);
    EXPECT_EQ(books->Value(), u"1001"_s);
    EXPECT_EQ(CurrentAccountBook(), u"1001"_s);

    QWidget *a = window.OpenUnderwriteScreen();
    QWidget *b = window.OpenUnderwriteScreen();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(messagesOf(a), QVariantList());

    books->setFocus();
    QTest::keyClick(books, Qt::Key_Down);
    EXPECT_EQ(CurrentAccountBook(), u"1002"_s);
    const QVariantList expected{QVariantList{qlonglong(0x63A), qlonglong(9999), qlonglong(0), u"1002"_s}};
    EXPECT_EQ(messagesOf(a), expected);
    EXPECT_EQ(messagesOf(b), expected);

    // Messages go to screens only, and to every one of them each time.
    window.SendToScreens(HostMessageEvent::BookChanged, 1, 2);
    EXPECT_EQ(messagesOf(a).size(), 2);
    EXPECT_EQ(messagesOf(b).last(), QVariant(QVariantList{qlonglong(0x63A), qlonglong(1), qlonglong(2), u"1002"_s}));
}

namespace {

struct LoadFailureCase
{
    const char *name;
    QString plugin;
    bool throwing;
    QString reasonPart;
};

class BwhostLoadFailure : public Bwhost, public ::testing::WithParamInterface<LoadFailureCase>
{};

} // namespace

TEST_P(BwhostLoadFailure, showsItsReasonInTheWindow)
{
    const LoadFailureCase &c = GetParam();
    if (c.throwing)
        qputenv("BWHOST_TEST_SCREEN_FAIL", "1");
    HostWindow window(binFile(c.plugin), session);
    window.show();
    EXPECT_EQ(window.OpenUnderwriteScreen(), nullptr);
    EXPECT_TRUE(window.loadError().contains(c.reasonPart)) << window.loadError().toStdString();
    ASSERT_EQ(window.tabs()->count(), 1);
    auto *page = qobject_cast<QLabel *>(window.tabs()->widget(0));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->text(), window.loadError());
    EXPECT_EQ(window.screens().size(), 0);

    // A second failure reuses the page; a success replaces it.
    EXPECT_EQ(window.OpenUnderwriteScreen(), nullptr);
    EXPECT_EQ(window.tabs()->count(), 1);
    qunsetenv("BWHOST_TEST_SCREEN_FAIL");
    if (c.throwing) {
        EXPECT_NE(window.OpenUnderwriteScreen(), nullptr);
        freeDeleted();
        EXPECT_EQ(window.tabs()->count(), 1);
        EXPECT_EQ(window.screens().size(), 1);
        EXPECT_EQ(window.loadError(), QString());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Plugins, BwhostLoadFailure,
    ::testing::Values(
        LoadFailureCase{"missing", u"missing/ziVoduzuzazaDarad.so"_s, false, u"找不到模块 ziVoduzuzazaDarad.so"_s},
        LoadFailureCase{"withoutEntry", u"bwhostNoEntry.so"_s, false,
                        u"模块 bwhostNoEntry.so 中没有入口函数 UnderwriteTradeForm"_s},
        LoadFailureCase{"entryRaises", u"bwhostTestScreen.so"_s, true, u"打开窗口时出错：测试窗口无法创建"_s}),
    [](const ::testing::TestParamInfo<LoadFailureCase> &info) { return std::string(info.param.name); });

TEST_F(Bwhost, withoutADatabaseTheWindowSaysWhy)
{
    session.errorText = u"无法打开数据库 sqlite:/nowhere：拒绝访问"_s;
    HostWindow window(binFile(u"bwhostTestScreen.so"_s), session);
    EXPECT_EQ(window.bookSelector(), nullptr);
    EXPECT_EQ(window.loadError(), session.errorText);
}

namespace {

struct ShotCase
{
    const char *name;
    QString plugin;
    QString user;
};

class BwhostScreenshot : public Bwhost, public ::testing::WithParamInterface<ShotCase>
{};

} // namespace

TEST_P(BwhostScreenshot, rendersTheWindowAndExits)
{
    CloseGatewaySession(); // the program opens the database itself
    const QString png = tempFile(u"shot.png"_s);
    QProcess host;
    host.start(binFile(u"bwhost"_s), {u"--plugin"_s, binFile(GetParam().plugin), u"--database"_s, databaseUrl(),
                                      u"--user"_s, GetParam().user, u"--screenshot"_s, png});
    ASSERT_TRUE(host.waitForFinished(60000));
    EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(host.readAllStandardOutput()).trimmed(), png);
    const QImage image(png);
    EXPECT_GE(image.width(), 900);
    EXPECT_GE(image.height(), 600);
}

INSTANTIATE_TEST_SUITE_P(Sessions, BwhostScreenshot,
                         ::testing::Values(ShotCase{"aScreen", u"bwhostTestScreen.so"_s, u"admin"_s},
                                           // An unknown user: the reason is drawn.
                                           ShotCase{"anUnknownUser", u"bwhostTestScreen.so"_s, u"nobody"_s}),
                         [](const ::testing::TestParamInfo<ShotCase> &info) { return std::string(info.param.name); });

namespace {

struct PluginOptionCase
{
    const char *name;
    QStringList arguments; // %1 stands for the bin folder
    int exitCode;
    QString errorPart;
};

class BwhostPluginOption : public Bwhost, public ::testing::WithParamInterface<PluginOptionCase>
{};

} // namespace

TEST_P(BwhostPluginOption, loadsThePluginNamedInEitherFormOrRefusesAMissingOne)
{
    CloseGatewaySession();
    QStringList arguments{u"--database"_s, databaseUrl(),     u"--user"_s,
                          u"admin"_s,      u"--screenshot"_s, tempFile(u"shot.png"_s)};
    for (const QString &argument : GetParam().arguments)
        arguments << QString(argument).replace(u"%1"_s, QCoreApplication::applicationDirPath());
    QProcess host;
    host.start(binFile(u"bwhost"_s), arguments);
    ASSERT_TRUE(host.waitForFinished(60000));
    const QString errors = QString::fromUtf8(host.readAllStandardError());
    EXPECT_EQ(host.exitCode(), GetParam().exitCode) << errors.toStdString();
    EXPECT_TRUE(errors.contains(GetParam().errorPart)) << errors.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Forms, BwhostPluginOption,
    ::testing::Values(
        // The plug-in without entry proves which plug-in ran: its own complaint.
        PluginOptionCase{"separate",
                         {u"--plugin"_s, u"%1/bwhostNoEntry.so"_s},
                         0,
                         u"模块 bwhostNoEntry.so 中没有入口函数 UnderwriteTradeForm"_s},
        PluginOptionCase{"joined",
                         {u"--plugin=%1/bwhostNoEntry.so"_s},
                         0,
                         u"模块 bwhostNoEntry.so 中没有入口函数 UnderwriteTradeForm"_s},
        PluginOptionCase{"missingSeparate", {u"--plugin"_s, u"%1/missing.so"_s}, 2, u"bwhost: 找不到模块文件 "_s},
        PluginOptionCase{"missingJoined", {u"--plugin=%1/missing.so"_s}, 2, u"bwhost: 找不到模块文件 "_s},
        PluginOptionCase{"withoutValue", {u"--no-screen"_s, u"--plugin"_s}, 2, u"bwhost: 选项 --plugin 缺少取值"_s},
        PluginOptionCase{"unknownOption", {u"--plugins=x"_s}, 2, u"bwhost: 未知的参数：--plugins=x"_s}),
    [](const ::testing::TestParamInfo<PluginOptionCase> &info) { return std::string(info.param.name); });

TEST_F(Bwhost, neverShowsTheDatabasePassword)
{
    CloseGatewaySession();
    for (const QString &url : {u"postgresql://clerk:secret@127.0.0.1:1/books"_s, u"postgresql://clerk:secret@[db/x"_s,
                               u"host=db password=secret"_s}) {
        QProcess host;
        host.start(binFile(u"bwhost"_s), {u"--database"_s, url, u"--plugin"_s, binFile(u"bwhostTestScreen.so"_s),
                                          u"--screenshot"_s, tempFile(u"shot.png"_s)});
        ASSERT_TRUE(host.waitForFinished(60000));
        const QString errors = QString::fromUtf8(host.readAllStandardError());
        EXPECT_EQ(host.exitCode(), 0) << errors.toStdString();
        EXPECT_TRUE(errors.contains(u"无法打开数据库"_s)) << errors.toStdString();
        EXPECT_EQ(errors.count(u"无法打开数据库"_s), 1) << errors.toStdString();
        EXPECT_FALSE(errors.contains(u"secret"_s)) << errors.toStdString();
    }

    // What the window shows of such a session: the status bar and the error page.
    HostWindow::Session refused = OpenHostSession(u"postgresql://clerk:secret@127.0.0.1:1/books"_s, u"admin"_s);
    HostWindow window(binFile(u"bwhostTestScreen.so"_s), refused);
    for (const QLabel *label : window.findChildren<QLabel *>())
        EXPECT_FALSE(label->text().contains(u"secret"_s)) << label->text().toStdString();
    EXPECT_FALSE(window.loadError().contains(u"secret"_s));
}
