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
        ASSERT_TRUE(OpenGatewaySession(databaseUrl(), u"admin"_s, &error, GatewayOpen::Create)) << error.toStdString();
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

TEST_F(Bwhost, EachOpeningGivesAScreenInATabAndClosingFreesIt)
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

TEST_F(Bwhost, ChangingTheBookSetsTheCurrentBookAndTellsEveryOpenScreen)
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

TEST_F(Bwhost, ALoadFailureShowsItsReasonInTheWindow)
{
    const struct
    {
        QString plugin;
        bool throwing;
        QString reasonPart;
    } cases[] = {
        {binFile(u"missing/ziVoduzuzazaDarad.so"_s), false, u"找不到模块 ziVoduzuzazaDarad.so"_s},
        {binFile(u"bwhostNoEntry.so"_s), false, u"模块 bwhostNoEntry.so 中没有入口函数 UnderwriteTradeForm"_s},
        {binFile(u"bwhostTestScreen.so"_s), true, u"打开窗口时出错：测试窗口无法创建"_s},
    };
    for (const auto &c : cases) {
        if (c.throwing)
            qputenv("BWHOST_TEST_SCREEN_FAIL", "1");
        HostWindow window(c.plugin, session);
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
}

TEST_F(Bwhost, WithoutADatabaseTheWindowSaysWhy)
{
    session.errorText = u"无法打开数据库 sqlite:/nowhere：拒绝访问"_s;
    HostWindow window(binFile(u"bwhostTestScreen.so"_s), session);
    EXPECT_EQ(window.bookSelector(), nullptr);
    EXPECT_EQ(window.loadError(), session.errorText);
}

TEST_F(Bwhost, ScreenshotRendersTheWindowAndExits)
{
    CloseGatewaySession(); // the program opens the database itself
    const struct
    {
        QString plugin;
        QString user;
    } cases[] = {
        {binFile(u"bwhostTestScreen.so"_s), u"admin"_s},
        {binFile(u"missing.so"_s), u"admin"_s},
        {binFile(u"bwhostTestScreen.so"_s), u"nobody"_s}, // unknown user: the reason is drawn
    };
    for (const auto &c : cases) {
        const QString png = tempFile(u"shot.png"_s);
        QFile::remove(png);
        QProcess host;
        host.start(binFile(u"bwhost"_s), {u"--plugin"_s, c.plugin, u"--database"_s, databaseUrl(), u"--user"_s, c.user,
                                          u"--screenshot"_s, png});
        ASSERT_TRUE(host.waitForFinished(60000));
        EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
        EXPECT_EQ(QString::fromUtf8(host.readAllStandardOutput()).trimmed(), png);
        const QImage image(png);
        EXPECT_GE(image.width(), 900) << c.plugin.toStdString();
        EXPECT_GE(image.height(), 600) << c.plugin.toStdString();
    }
}
