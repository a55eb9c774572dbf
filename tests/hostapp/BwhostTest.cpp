#include "HostSession.h"
#include "HostWindow.h"

#include "BussinessMethod.h"
#include "CurrentAccountBook.h"
#include "GatewaySession.h"
#include "HostMessageEvent.h"
#include "ImportBatchesWindow.h"
#include "ImportCheckWindow.h"
#include "ImportWorkbook.h"
#include "TbwComboBook.h"
#include "Session.h"
#include "bwExecModal.h"
#include "bwMsgBox.h"
#include "CaseName.h"
#include "ExternalReaders.h"
#include "TestWorkbook.h"
#include "bwFileDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QProcess>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

using namespace Qt::StringLiterals;

// These overloads sit in the global namespace beside the Qt types, where GoogleTest finds them by
// argument lookup. Without this one, a QString would be printed as a container of characters.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

void PrintTo(const QVariant &value, std::ostream *os)
{
    QString text;
    // The temporary QDebug writes its buffer into the string when it is destroyed at the end of
    // this statement, so the text is complete on the next line.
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
    // No event loop runs in these tests, so objects released with deleteLater() stay alive until
    // their deferred deletions are delivered here.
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
        // The session closes here, before the member m_dir is destroyed and removes the folder
        // with the database file.
        CloseGatewaySession();
    }

    QString databaseUrl() const { return u"sqlite:"_s + m_dir.filePath(u"host.sqlite"_s); }
    QString tempFile(const QString &name) const { return m_dir.filePath(name); }

    // 检查文件 of the import records window on a file it refuses: the messages it showed;
    // no list opened and the cursor is back.
    static QList<MsgBoxCall> checkFileRefusing(const QString &file)
    {
        ImportBatchesWindow records(u"1001"_s, {});
        FileDialogRecorder dialogs;
        dialogs.queueFile(file);
        MsgBoxRecorder boxes;
        ScopedModalRun run([](QDialog &) { return int(QDialog::Rejected); });
        records.checkFileButton()->click();
        EXPECT_EQ(run.runs(), 0);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        return boxes.calls();
    }

    // Handed to each HostWindow on construction, so a test must change it before building the
    // window.
    HostWindow::Session session;

private:
    QTemporaryDir m_dir;
};

QVariantList messagesOf(QWidget *screen)
{
    // The screen class is private to the plug-in, so its record is read through a dynamic
    // property. A screen without messages has no such property and gives an empty list.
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

INSTANTIATE_TEST_SUITE_P(Plugins, BwhostLoadFailure,
                         ::testing::Values(LoadFailureCase{"missing", u"missing/ziVoduzuzazaDarad.so"_s, false,
                                                           u"找不到模块 ziVoduzuzazaDarad.so"_s},
                                           LoadFailureCase{
                                               "withoutEntry", u"bwhostNoEntry.so"_s, false,
                                               u"模块 bwhostNoEntry.so 中没有入口函数 UnderwriteTradeForm"_s},
                                           LoadFailureCase{"entryRaises", u"bwhostTestScreen.so"_s, true,
                                                           u"打开窗口时出错：测试窗口无法创建"_s}),
                         caseName);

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
                         caseName);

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
        PluginOptionCase{"unknownOption", {u"--plugins=x"_s}, 2, u"bwhost: 未知的参数：--plugins=x"_s},
        PluginOptionCase{"switchWithValue", {u"--no-screen=yes"_s}, 2, u"bwhost: 选项 --no-screen 不带取值"_s}),
    caseName);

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
        if (url.startsWith(u"postgresql://clerk:secret@127"_s)) {
            EXPECT_TRUE(errors.contains(u"bwhost: 警告：命令行上的数据库密码会出现在本机的进程列表中；"_s))
                << errors.toStdString();
        }
    }

    // What the window shows of such a session: the status bar and the error page.
    HostWindow::Session refused = OpenHostSession(u"postgresql://clerk:secret@127.0.0.1:1/books"_s, u"admin"_s);
    HostWindow window(binFile(u"bwhostTestScreen.so"_s), refused);
    for (const QLabel *label : window.findChildren<QLabel *>())
        EXPECT_FALSE(label->text().contains(u"secret"_s)) << label->text().toStdString();
    EXPECT_FALSE(window.loadError().contains(u"secret"_s));
}

TEST_F(Bwhost, aMistypedDatabaseIsNamedAndNothingIsMade)
{
    CloseGatewaySession();
    const QString missing = tempFile(u"typo/underwrite.sqlite"_s);
    const QString png = tempFile(u"shot.png"_s);
    QProcess host;
    host.start(binFile(u"bwhost"_s), {u"--plugin"_s, binFile(u"bwhostTestScreen.so"_s), u"--database"_s,
                                      u"sqlite:"_s + missing, u"--user"_s, u"admin"_s, u"--screenshot"_s, png});
    ASSERT_TRUE(host.waitForFinished(60000));
    EXPECT_EQ(host.exitCode(), 0);
    QStringList said;
    for (const QString &line : QString::fromUtf8(host.readAllStandardError()).split(u'\n')) {
        if (line.startsWith(u"bwhost"_s))
            said.append(line);
    }
    EXPECT_EQ(said, QStringList{u"bwhost: 数据库文件不存在：%1"_s.arg(missing)});
    EXPECT_FALSE(QFileInfo::exists(tempFile(u"typo"_s)));
}

namespace {

// Imports `items` entries into book 1001 through the gateway; answers the batch number.
QString importEntries(int items)
{
    QString text = u"<Param ztbh=\"1001\" file=\"f.xlsx\" >"_s;
    for (int i = 0; i < items; ++i)
        text +=
            uR"(<Item date="20240305" zqnm="1" zqdm="600000" zqmc="x" sclb="1" cxs="1" ywlb="4100" tj="3" jsfs="" je="1" fy="0" sl="0" jyds="-1" bfzh="" memo=""/>)"_s;
    QVariant result;
    QString error;
    EXPECT_EQ(BussinessMethod(u"UnderwriteTrade_Import"_s, text + u"</Param>"_s, result, error), items)
        << error.toStdString();
    QSqlQuery q = CurrentGatewaySession()->prepare(u"SELECT MAX(L_ID) FROM import_batches"_s);
    Session::exec(q);
    return q.next() ? q.value(0).toString() : QString();
}

qint64 entries()
{
    QSqlQuery q = CurrentGatewaySession()->prepare(u"SELECT COUNT(*) FROM underwrite_trades"_s);
    Session::exec(q);
    return q.next() ? q.value(0).toLongLong() : -1;
}

} // namespace

TEST_F(Bwhost, importRecordsListTheBooksBatchesAndRevokeTheSelectedOne)
{
    QSqlQuery security = CurrentGatewaySession()->prepare(
        u"INSERT INTO securities VALUES (1, '600000', '岚屿银行', 1, 1, 1, '600000', NULL, 't', 't', 't', 't')"_s);
    Session::exec(security);
    const QString older = importEntries(3);
    const QString newer = importEntries(2);

    HostWindow window(binFile(u"bwhostTestScreen.so"_s), session);
    window.show();
    QWidget *a = window.OpenUnderwriteScreen();
    QWidget *b = window.OpenUnderwriteScreen();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    QMenu *business = nullptr;
    for (QAction *menu : window.menuBar()->actions()) {
        if (menu->text() == u"业务处理(&B)"_s)
            business = menu->menu();
    }
    ASSERT_NE(business, nullptr);
    EXPECT_TRUE(business->actions().contains(window.importBatchesAction()));
    EXPECT_EQ(window.importBatchesAction()->text(), u"导入记录"_s);

    MsgBoxRecorder boxes;
    boxes.queueAnswers({MsgBoxAnswer::Ok, MsgBoxAnswer::Cancel, MsgBoxAnswer::Ok});
    QStringList shown;
    ScopedModalRun run([&](QDialog &dialog) {
        auto *records = qobject_cast<ImportBatchesWindow *>(&dialog);
        EXPECT_NE(records, nullptr);
        if (!records)
            return int(QDialog::Rejected);
        EXPECT_EQ(dialog.windowTitle(), u"导入记录"_s);
        QTableWidget *table = records->table();
        for (int r = 0; r < table->rowCount(); ++r)
            shown.append(table->item(r, 0)->text() + u'|' + table->item(r, 3)->text() + u'|' + table->item(r, 4)->text()
                         + u'|' + table->item(r, 5)->text());
        // Nothing chosen yet: the command waits for a choice.
        EXPECT_FALSE(records->revokeButton()->isEnabled());
        records->revokeSelected();
        table->selectRow(1);
        EXPECT_TRUE(records->revokeButton()->isEnabled());
        records->revokeButton()->click(); // Cancel
        EXPECT_EQ(entries(), 5);
        records->revokeButton()->click(); // OK
        EXPECT_EQ(records->statusLabel()->text(), u"已撤销导入批次%1，删除承分销业务条目3条"_s.arg(older));
        EXPECT_TRUE(table->item(1, 5)->text().startsWith(u"已于"_s)) << table->item(1, 5)->text().toStdString();
        EXPECT_FALSE(records->revokeButton()->isEnabled());
        return int(QDialog::Rejected);
    });
    window.importBatchesAction()->trigger();
    EXPECT_EQ(run.runs(), 1);
    EXPECT_EQ(shown, (QStringList{newer + u"|2|f.xlsx|有效"_s, older + u"|3|f.xlsx|有效"_s}));
    const QString confirm = u"请确认是否撤销导入批次%1？该批次导入的3条承分销业务条目将被删除。"_s.arg(older);
    EXPECT_EQ(boxes.calls(), (QList<MsgBoxCall>{{u"请先选择要撤销的导入批次"_s, u"撤销导入"_s, 48},
                                                {confirm, u"撤销导入"_s, 289},
                                                {confirm, u"撤销导入"_s, 289}}));
    EXPECT_EQ(entries(), 2);
    EXPECT_EQ(a->property("refreshes").toInt(), 1);
    EXPECT_EQ(b->property("refreshes").toInt(), 1);
}

TEST_F(Bwhost, aRefusedRevokeShowsWhyAndReloadsNothing)
{
    QSqlQuery security = CurrentGatewaySession()->prepare(
        u"INSERT INTO securities VALUES (1, '600000', '岚屿银行', 1, 1, 1, '600000', NULL, 't', 't', 't', 't')"_s);
    Session::exec(security);
    const QString batch = importEntries(2);
    // A change of the entries as the database stamps it.
    QSqlQuery edit = CurrentGatewaySession()->prepare(
        u"UPDATE underwrite_trades SET l_revision = l_revision + 1, vc_changer = bw_user(), d_changed = bw_now()"_s);
    Session::exec(edit);

    HostWindow window(binFile(u"bwhostTestScreen.so"_s), session);
    QWidget *screen = window.OpenUnderwriteScreen();
    ASSERT_NE(screen, nullptr);
    MsgBoxRecorder boxes;
    ScopedModalRun run([&](QDialog &dialog) {
        auto *records = qobject_cast<ImportBatchesWindow *>(&dialog);
        if (!records)
            return int(QDialog::Rejected);
        records->table()->selectRow(0);
        records->revokeButton()->click();
        EXPECT_EQ(records->statusLabel()->text(), QString());
        return int(QDialog::Rejected);
    });
    window.OpenImportBatches();
    const QString confirm = u"请确认是否撤销导入批次%1？该批次导入的2条承分销业务条目将被删除。"_s.arg(batch);
    EXPECT_EQ(
        boxes.calls(),
        (QList<MsgBoxCall>{{confirm, u"撤销导入"_s, 289},
                           {u"导入批次%1中有2条承分销业务条目在导入后修改过，不能撤销；请先处理这些条目"_s.arg(batch),
                            u"撤销导入"_s, 48}}));
    EXPECT_EQ(entries(), 2);
    EXPECT_EQ(screen->property("refreshes").toInt(), 0);
}

namespace {

// A row of the import's sheet that book 1001 of the fixture takes.
TestRow sheetRow(const std::map<int, QVariant> &changes = {})
{
    TestRow r = {QDate(2024, 3, 5), QVariant(),    u"600000"_s, u"岚屿银行"_s, u"上海"_s,
                 u"主承销商"_s,     u"承销缴款"_s, u"网下"_s,   QVariant(),    100.0,
                 QVariant(),        QVariant(),    QVariant(),  QVariant(),    u"检查文件"_s};
    for (const auto &[column, value] : changes)
        r[column] = value;
    return r;
}

qint64 count(const QString &table)
{
    QSqlQuery q = CurrentGatewaySession()->prepare(u"SELECT COUNT(*) FROM "_s + table);
    Session::exec(q);
    return q.next() ? q.value(0).toLongLong() : -1;
}

} // namespace

TEST_F(Bwhost, checkFileListsEveryBadRowOfAWorkbookToCopyAndExportAndWritesNothing)
{
    QSqlQuery security = CurrentGatewaySession()->prepare(
        u"INSERT INTO securities VALUES (1, '600000', '岚屿银行', 1, 1, 1, '600000', NULL, 't', 't', 't', 't')"_s);
    Session::exec(security);
    TestWorkbookFolder workbooks;
    const QString file = workbooks.write(ImportSheet({
        sheetRow(),
        sheetRow({{6, u"承销"_s}}),
        sheetRow({{0, QVariant()}}),
        sheetRow({{3, QVariant()}}),
        sheetRow({{14, QString(401, u'备')}}),
        sheetRow({{9, u"1,000.00"_s}}),
    }));
    ASSERT_FALSE(file.isEmpty());
    const QString list = tempFile(u"错误列表.xlsx"_s);
    const QString marked = tempFile(u"已标记.xlsx"_s);
    const qint64 entriesBefore = count(u"underwrite_trades"_s);

    ImportBatchesWindow records(u"1001"_s, {});
    EXPECT_EQ(records.checkFileButton()->text(), u"检查文件"_s);
    FileDialogRecorder dialogs;
    dialogs.queueFile(file);
    dialogs.queueFile(list);
    dialogs.queueFile(marked);
    MsgBoxRecorder boxes;
    QStringList shown;
    QString summary;
    QString copiedAll;
    QString copiedOne;
    ScopedModalRun run([&](QDialog &dialog) {
        auto *check = qobject_cast<ImportCheckWindow *>(&dialog);
        EXPECT_NE(check, nullptr);
        if (!check)
            return int(QDialog::Rejected);
        EXPECT_EQ(dialog.windowTitle(), u"检查文件"_s);
        summary = check->summaryLabel()->text();
        QTableWidget *table = check->table();
        for (int r = 0; r < table->rowCount(); ++r)
            shown.append(table->item(r, 0)->text() + u'|' + table->item(r, 1)->text() + u'|'
                         + table->item(r, 2)->text());
        check->copyButton()->click();
        copiedAll = QGuiApplication::clipboard()->text();
        table->selectRow(1);
        QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
        copiedOne = QGuiApplication::clipboard()->text();
        check->exportButton()->click();
        check->exportMarkedButton()->click();
        EXPECT_EQ(check->statusLabel()->text(), u"已导出到“%1”"_s.arg(marked));
        return int(QDialog::Rejected);
    });
    records.checkFileButton()->click();
    EXPECT_EQ(run.runs(), 1);
    EXPECT_TRUE(boxes.calls().isEmpty());
    const QString name = QFileInfo(file).fileName();
    EXPECT_EQ(summary, u"文件“%1”检查完成：4行有错误，修改后才能导入"_s.arg(name));
    const QStringList expected{u"3|G 类型|第3行[类型]列不正确，请先检查[类型]列内容"_s,
                               u"5|D 证券名称|第5行[证券名称]列为空，请检查[证券名称]"_s,
                               u"6|O 备注|第6行[备注]列不正确：备注不能超过400个字符"_s,
                               u"7|J 金额|第7行：无法将文本类型的值“1,000.00”转换为浮点数"_s};
    EXPECT_EQ(shown, expected);
    QString all = u"行\t列\t说明\n"_s;
    for (const QString &line : expected)
        all += QString(line).replace(u'|', u'\t') + u'\n';
    EXPECT_EQ(copiedAll, all);
    EXPECT_EQ(copiedOne, u"行\t列\t说明\n5\tD 证券名称\t第5行[证券名称]列为空，请检查[证券名称]\n"_s);
    ASSERT_EQ(dialogs.requests().size(), 3);
    EXPECT_EQ(dialogs.requests()[0].title, u"选择要检查的承分销数据文件"_s);
    EXPECT_EQ(dialogs.requests()[1].title, u"导出检查结果"_s);
    EXPECT_EQ(dialogs.requests()[1].kind, FileDialogRequest::Kind::Save);
    EXPECT_EQ(dialogs.requests()[2].title, u"导出标记文件"_s);
    // Nothing was imported or recorded.
    EXPECT_EQ(count(u"underwrite_trades"_s), entriesBefore);
    EXPECT_EQ(count(u"import_batches"_s), 0);

    if (const QString missing = PythonReadersMissing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    ReadSheet exported;
    ASSERT_EQ(ReadWithPython(list, exported), QString());
    EXPECT_EQ(exported.at(0, 0)->value.toString(), u"文件“%1”：4行有错误"_s.arg(name));
    EXPECT_EQ(exported.at(1, 2)->value.toString(), u"说明"_s);
    EXPECT_EQ(exported.at(4, 0)->value.toInt(), 6);
    EXPECT_EQ(exported.at(4, 1)->value.toString(), u"O 备注"_s);
    EXPECT_EQ(exported.at(5, 2)->value.toString(), u"第7行：无法将文本类型的值“1,000.00”转换为浮点数"_s);
    ReadSheet report;
    ASSERT_EQ(ReadWithPython(marked, report), QString());
    EXPECT_EQ(report.at(0, 15)->value.toString(), u"检查结果"_s);
    EXPECT_EQ(report.at(2, 15)->value.toString(), u"第3行[类型]列不正确，请先检查[类型]列内容"_s);
    EXPECT_EQ(report.at(2, 2)->fill, u"FFFFC7CE"_s);
    EXPECT_EQ(report.at(1, 15), nullptr);
    EXPECT_EQ(report.at(1, 2)->fill, QString());
}

// A row below those the import reads would be left out of the check as of the import:
// 检查文件 says which, and lists nothing.
TEST_F(Bwhost, checkFileOfASheetGoingOnBelowTheImportsRowsSaysSoAndShowsNoList)
{
    const QString file = tempFile(u"长表.xlsx"_s);
    ASSERT_TRUE(WriteTestWorkbook(file, 65536, [](int r) {
        return r == 0 ? ImportTitleRow() : r == 1 || r == 65535 ? ImportEntryRow() : TestRow();
    }));

    EXPECT_EQ(checkFileRefusing(file),
              (QList<MsgBoxCall>{{u"工作表“承分销”第65536行起还有数据，超出了读取的区域A1:IU65535。"
                                  "一次只能导入第2行至第65535行，文件没有导入；请把数据分成几个文件分别导入。"_s,
                                  u"检查文件"_s, 48}}));
}

// A message quotes the cell it is about, which may hold a tab, a line break or a double
// quote: copied, it stays one cell of its row when pasted into a spreadsheet.
TEST_F(Bwhost, checkFileCopiesAMessageThatQuotesTabsAndLineBreaksAsOneCell)
{
    const QString message = u"第7行：无法将文本类型的值“1\t000\n\"00”转换为浮点数"_s;
    ImportCheckWindow window(u"/tmp/导入.xlsx"_s, nullptr, {{7, 9, message, QString()}, {8, -1, u"第8行有误"_s, QString()}});
    window.copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              u"行\t列\t说明\n7\tJ 金额\t\"第7行：无法将文本类型的值“1\t000\n\"\"00”转换为浮点数\"\n8\t\t第8行有误\n"_s);
}

TEST_F(Bwhost, checkFileOfWhatIsNoWorkbookSaysWhyAndShowsNoList)
{
    const QString file = tempFile(u"notes.xlsx"_s);
    {
        QFile text(file);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("这不是工作簿\n");
    }
    RecordsetPtr rows;
    QString reason;
    ASSERT_FALSE(ReadImportWorkbook(file, rows, reason));
    ASSERT_FALSE(reason.isEmpty());

    EXPECT_EQ(checkFileRefusing(file), (QList<MsgBoxCall>{{reason, u"检查文件"_s, 48}}));
}
