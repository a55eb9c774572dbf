// The real plug-in in the real host window, with two screens open.
#include "HostAppearance.h"
#include "HostWindow.h"
#include "ListAnswer.h"

#include "DataSet.h"
#include "GridCellPainter.h"
#include "TColumnEh.h"
#include "TDBGridColumnsEh.h"
#include "TDBGridEh.h"
#include "CurrentAccountBook.h"
#include "GatewayScript.h"
#include "GatewaySession.h"
#include "HostComboBox.h"
#include "TbwComboBook.h"
#include "bwExecModal.h"
#include "bwMsgBox.h"
#include "DemoData.h"
#include "FileDialogViews.h"
#include "ProcessLocks.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

QString binFile(const QString &name)
{
    return QCoreApplication::applicationDirPath() + u'/' + name;
}

void freeDeleted()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class BwhostScreens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // As bwhost starts: "宋体" stands for a Song-style font, Qt speaks Chinese.
        ApplyHostAppearance();
        QString error;
        ASSERT_TRUE(OpenGatewaySession(u"sqlite:"_s + m_dir.filePath(u"demo.sqlite"_s), u"admin"_s, &error,
                                       GatewayOpen::Create))
            << error.toStdString();
        DemoData::load(*CurrentGatewaySession(), u"admin"_s);
        SetCurrentAccountBook(QString());
        session.userName = u"admin"_s;
        session.databaseText = u"sqlite:demo"_s;
        window = std::make_unique<HostWindow>(binFile(u"ziVoduzuzazaDarad.so"_s), session);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        first = window->OpenUnderwriteScreen();
        second = window->OpenUnderwriteScreen();
        ASSERT_NE(first, nullptr) << window->loadError().toStdString();
        ASSERT_NE(second, nullptr);
        QApplication::processEvents();
    }

    void TearDown() override
    {
        window.reset();
        freeDeleted();
        SetCurrentAccountBook(QString());
        CloseGatewaySession();
        EXPECT_TRUE(boxes.calls().isEmpty());
    }

    static DataSet *listOf(QWidget *screen) { return screen->findChild<DataSet *>(); }
    static TDBGridEh *gridOf(QWidget *screen) { return screen->findChild<TDBGridEh *>(u"DBGridEh1"_s); }
    void clickTab(int index)
    {
        QTabBar *bar = window->tabs()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }

    HostWindow::Session session;
    std::unique_ptr<HostWindow> window;
    QPointer<QWidget> first;
    QPointer<QWidget> second;
    MsgBoxRecorder boxes;
    QTemporaryDir m_dir; // the database's folder
};

} // namespace

TEST_F(BwhostScreens, closeEndsOnlyItsOwnScreen)
{
    auto *close = second->findChild<QToolButton *>(u"btnClose"_s);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), u"关闭"_s);
    QTest::mouseClick(close, Qt::LeftButton);
    freeDeleted();
    EXPECT_TRUE(second.isNull());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->tabs()->count(), 1);
    EXPECT_EQ(window->screens(), QList<QWidget *>{first.data()});

    // The other screen goes on: its own refresh reloads its list.
    GatewayScript script;
    auto *refresh = first->findChild<QToolButton *>(u"ToolButton2"_s);
    ASSERT_NE(refresh, nullptr);
    QTest::mouseClick(refresh, Qt::LeftButton);
    EXPECT_EQ(script.paramsOf(u"UnderwriteTrade_List"_s).size(), 1);

    QTest::mouseClick(first->findChild<QToolButton *>(u"btnClose"_s), Qt::LeftButton);
    freeDeleted();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->tabs()->count(), 0);
}

TEST_F(BwhostScreens, keysActOnTheScreenTheUserIsIn)
{
    QSignalSpy reloadsOfFirst(listOf(first), &DataSet::dataChanged);
    QSignalSpy reloadsOfSecond(listOf(second), &DataSet::dataChanged);
    TDBGridEh *grid = gridOf(second);
    ASSERT_NE(grid, nullptr);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F5);
    EXPECT_EQ(reloadsOfFirst.count(), 0);
    EXPECT_GE(reloadsOfSecond.count(), 1);

    // Ctrl+F opens the second screen's find: a search moves its cursor only.
    DataSet *a = listOf(first);
    DataSet *b = listOf(second);
    ASSERT_GT(b->recordCount(), 3);
    a->setRecNo(1);
    b->setRecNo(1);
    b->setRecNo(3);
    const QString wanted = b->fieldByName(u"vc_zqdm")->asString();
    b->setRecNo(1);
    ScopedModalRun find([&](QDialog &dialog) {
        dialog.findChild<QLineEdit *>(u"FFindEdit"_s)->setText(wanted);
        dialog.findChild<QPushButton *>(u"btnFind"_s)->click();
        return int(QDialog::Rejected);
    });
    QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(find.runs(), 1);
    EXPECT_EQ(b->fieldByName(u"vc_zqdm")->asString(), wanted);
    EXPECT_GT(b->recNo(), 1);
    EXPECT_EQ(a->recNo(), 1);
}

TEST_F(BwhostScreens, switchingTabsGivesTheKeysToTheScreenShown)
{
    QSignalSpy reloadsOfFirst(listOf(first), &DataSet::dataChanged);
    QSignalSpy reloadsOfSecond(listOf(second), &DataSet::dataChanged);
    // The user was in the host's book selector, then picks the first screen's tab.
    window->bookSelector()->setFocus();
    clickTab(0);
    ASSERT_EQ(window->tabs()->currentWidget(), first.data());
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(first->isAncestorOf(focus));
    QTest::keyClick(focus, Qt::Key_F5);
    EXPECT_GE(reloadsOfFirst.count(), 1);
    EXPECT_EQ(reloadsOfSecond.count(), 0);

    // Back to the second: the key follows.
    const int before = int(reloadsOfFirst.count());
    clickTab(1);
    focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(second->isAncestorOf(focus));
    QTest::keyClick(focus, Qt::Key_F5);
    EXPECT_EQ(reloadsOfFirst.count(), before);
    EXPECT_GE(reloadsOfSecond.count(), 1);
}

namespace {

// One entry of the list query's answer, with a long code and a long name.
QString oneEntry(const QString &code, const QString &name)
{
    return listAnswer(
        {{1, {2024, 3, 1}, code, name, 1, 3, 4105, 3, 3, 999999999.99, 0, 0, u"-1"_s, QString(), QString()}});
}

int columnOf(TDBGridEh *grid, const QString &field)
{
    for (int i = 0; i < grid->Columns().Count(); ++i) {
        if (grid->Columns()[i]->FieldName() == field)
            return i;
    }
    return -1;
}

// The tool tip a hover over the cell shows; empty when none shows.
QString toolTipAt(TDBGridEh *grid, const QRect &cell)
{
    QToolTip::hideText();
    const QPoint at = grid->viewport()->mapFrom(grid, cell.center());
    QHelpEvent hover(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &hover);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace

TEST_F(BwhostScreens, songTextFitsTheDesignedColumnsAndCutTextEndsInAnEllipsis)
{
    ASSERT_FALSE(SongFontSubstitutes().isEmpty()) << "fonts-noto-cjk is not installed";
    TDBGridEh *grid = gridOf(second);
    EXPECT_EQ(QFontInfo(grid->font()).family(), SongFontSubstitutes().value(0));

    const QString longName = u"二〇二四年度第一期超短期融资券（科创票据）"_s;
    GatewayScript script;
    script.answer(u"UnderwriteTrade_List"_s, [&](const QString &, QVariant &answer, QString &) {
        answer = oneEntry(u"112100411.IB"_s, longName);
        return 0;
    });
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F5);
    ASSERT_EQ(listOf(second)->recordCount(), 1);

    // The designed widths hold the longest code, type and amount whole: no tool tip.
    const QFontMetrics metrics(grid->font());
    for (const auto &[field, text] :
         {std::pair{u"vc_zqdm"_s, u"112100411.IB"_s}, std::pair{u"l_ywlb"_s, u"承销手续费收款挂账"_s},
          std::pair{u"l_jsfs"_s, u"券款对付"_s}, std::pair{u"en_je"_s, u"999,999,999.99"_s}}) {
        const int col = columnOf(grid, field);
        ASSERT_GE(col, 0) << field.toStdString();
        const QRect cell = grid->CellRect(col + grid->IndicatorOffset(), grid->TitleOffset());
        EXPECT_EQ(grid->model()->index(0, col).data().toString(), text);
        EXPECT_TRUE(CellTextFits(metrics, cell, text, false, grid->Flat())) << field.toStdString();
        EXPECT_EQ(toolTipAt(grid, cell), QString()) << field.toStdString();
    }
    // A name longer than its column shows its whole text as the tool tip.
    const int name = columnOf(grid, u"vc_zqmc"_s);
    const QRect cell = grid->CellRect(name + grid->IndicatorOffset(), grid->TitleOffset());
    EXPECT_FALSE(CellTextFits(metrics, cell, longName, false, grid->Flat()));
    EXPECT_EQ(toolTipAt(grid, cell), longName);
    // No counterparty: an empty cell.
    EXPECT_EQ(grid->model()->index(0, columnOf(grid, u"vc_jyds"_s)).data().toString(), QString());
}

TEST_F(BwhostScreens, dropDownsAreAsWideAsTheirLongestItem)
{
    for (const QString &name : {u"cbZT"_s, u"cbZqdm"_s}) {
        auto *box = second->findChild<HostComboBox *>(name);
        ASSERT_NE(box, nullptr) << name.toStdString();
        ASSERT_GT(box->count(), 0) << name.toStdString();
        box->showPopup();
        QAbstractItemView *list = box->view();
        EXPECT_GE(list->viewport()->width(), list->sizeHintForColumn(0)) << name.toStdString();
        box->hidePopup();
    }
}

// The import's and the export's file dialogs list the folder of the open database: the
// locks the host holds on its files stay as they were, and the dialog speaks Chinese.
TEST_F(BwhostScreens, fileDialogsKeepTheDatabaseLocksAndSpeakChinese)
{
    if (ApplyHostAppearance().isEmpty())
        GTEST_SKIP() << "Qt's Chinese translations (qt6-translations-l10n) are not installed";
    const qint64 pid = QCoreApplication::applicationPid();
    const int before = HeldLocks(pid, m_dir.path());
    ASSERT_GE(before, 1);
    const QString workbook = m_dir.filePath(u"承分销业务.xls"_s);
    {
        QFile file(workbook);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(100, 'x'));
        file.flush();
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2024, 3, 5), QTime(14, 3)), QFileDevice::FileModificationTime));
    }
    for (const QString &button : {u"ToolButton5"_s, u"btnExcel"_s}) {
        int during = -1;
        bool loaded = false;
        QString title;
        QStringList row;
        ScopedModalRun run([&](QDialog &d) {
            auto *dialog = qobject_cast<QFileDialog *>(&d);
            if (!dialog)
                return int(QDialog::Rejected);
            title = dialog->windowTitle();
            dialog->setDirectory(m_dir.path());
            dialog->show();
            loaded = WaitForFolder(*dialog, m_dir.path());
            during = HeldLocks(pid, m_dir.path());
            row = DetailRow(*dialog, u"承分销业务.xls"_s);
            return int(QDialog::Rejected);
        });
        auto *tool = first->findChild<QToolButton *>(button);
        ASSERT_NE(tool, nullptr) << button.toStdString();
        QTest::mouseClick(tool, Qt::LeftButton);
        EXPECT_EQ(run.runs(), 1) << button.toStdString();
        EXPECT_TRUE(loaded) << title.toStdString();
        EXPECT_EQ(during, before) << title.toStdString();
        const int after = HeldLocks(pid, m_dir.path());
        std::printf("locks %s: before %d, during %d, after %d\n", title.toUtf8().constData(), before, during, after);
        EXPECT_EQ(after, before) << title.toStdString();
        EXPECT_EQ(row, (QStringList{u"承分销业务.xls"_s, u"100 字节"_s, u"Excel 电子表格"_s, u"2024/3/5 14:03"_s}))
            << title.toStdString();
    }
}

// 打印 in the preview opens Qt's print dialog. It offers printers only (files are saved
// by 保存为PDF, through our own dialog) and lists no folder: Qt's dialog completes file
// names from a model of the home folder whose icons open the files listed, which would
// end the host's locks on a database kept there.
TEST_F(BwhostScreens, printDialogOffersNoFileAndKeepsTheDatabaseLocks)
{
    const qint64 pid = QCoreApplication::applicationPid();
    const int before = HeldLocks(pid, m_dir.path());
    ASSERT_GE(before, 1);
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(m_dir.path()));
    QStringList titles;
    int during = -1;
    bool offersFile = true;
    int folderModels = -1;
    ScopedModalRun run([&](QDialog &dialog) {
        titles.append(dialog.windowTitle());
        if (auto *print = qobject_cast<QPrintDialog *>(&dialog)) {
            print->show();
            // Time for a model of the folder to list it and look its files up.
            QTest::qWait(1500);
            during = HeldLocks(pid, m_dir.path());
            offersFile = print->testOption(QAbstractPrintDialog::PrintToFile);
            if (auto *browse = print->findChild<QWidget *>(u"fileBrowser"_s))
                offersFile = offersFile || browse->isVisible();
            folderModels = int(print->findChildren<QFileSystemModel *>().size());
            return int(QDialog::Rejected);
        }
        if (auto *printAction = dialog.findChild<QAction *>(u"acPrint"_s))
            printAction->trigger();
        return int(QDialog::Rejected);
    });
    auto *tool = first->findChild<QToolButton *>(u"btnPrint"_s);
    ASSERT_NE(tool, nullptr);
    QTest::mouseClick(tool, Qt::LeftButton);
    qputenv("HOME", home);
    const int after = HeldLocks(pid, m_dir.path());
    std::printf("locks 打印: before %d, during %d, after %d\n", before, during, after);
    EXPECT_EQ(titles, (QStringList{u"打印预览 - 承分销业务"_s, u"打印"_s}));
    EXPECT_FALSE(offersFile);
    EXPECT_EQ(folderModels, 0);
    EXPECT_EQ(during, before);
    EXPECT_EQ(after, before);
}

TEST_F(BwhostScreens, qtsOwnDialogsSpeakChinese)
{
    if (ApplyHostAppearance().isEmpty())
        GTEST_SKIP() << "Qt's Chinese translations (qt6-translations-l10n) are not installed";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"取消"_s);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK"), u"确定"_s);
}
