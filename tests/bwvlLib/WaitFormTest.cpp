/*
 * Checks the wait window that is driven by free functions: showing, replacing its text, progress,
 * hiding for a message and closing. The tests hold no handle to it but look it up among the
 * application's top-level widgets by object name, and its labels by theirs, so renaming these
 * objects breaks the lookups. There is at most one such window at a time, and each test closes it
 * at the end so that the next starts without one.
 */
#include "WaitForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QThread>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Hidden windows are found too. An empty result right after CloseWaitForm therefore means that the
// window is gone without waiting for the event loop.
QList<QWidget *> waitWindows()
{
    QList<QWidget *> found;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == u"bwWaitForm"_s)
            found.append(w);
    }
    return found;
}

QString shownText(QWidget *window)
{
    auto *label = window->findChild<QLabel *>(u"lblText"_s);
    return label ? label->text() : QString();
}

// A hidden label counts as no progress, whatever text it still holds.
QString shownProgress(QWidget *window)
{
    auto *label = window->findChild<QLabel *>(u"lblProgress"_s);
    return label && label->isVisible() ? label->text() : QString();
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False passes the event on, so the widget still paints itself.
        return false;
    }
    int paints = 0;
};

} // namespace

TEST(WaitForm, showsOneModelessWindowWhoseTextASecondShowReplaces)
{
    ShowWaitForm(u"正在读取文件……"_s);
    QList<QWidget *> windows = waitWindows();
    ASSERT_EQ(windows.size(), 1);
    QWidget *window = windows.first();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(shownText(window), u"正在读取文件……"_s);

    ShowWaitForm(u"正在导入……"_s);
    windows = waitWindows();
    ASSERT_EQ(windows.size(), 1);
    // The same pointer proves that the second call reused the window instead of opening another.
    EXPECT_EQ(windows.first(), window);
    EXPECT_EQ(shownText(window), u"正在导入……"_s);
    EXPECT_GE(window->width(), QFontMetrics(window->font()).horizontalAdvance(u"正在导入……"_s));

    CloseWaitForm();
    EXPECT_TRUE(waitWindows().isEmpty());
}

TEST(WaitForm, closingWhenNoneIsShownIsHarmless)
{
    CloseWaitForm();
    CloseWaitForm();
    EXPECT_TRUE(waitWindows().isEmpty());
    ShowWaitForm(u"请稍候"_s);
    EXPECT_EQ(waitWindows().size(), 1);
    CloseWaitForm();
    CloseWaitForm();
    EXPECT_TRUE(waitWindows().isEmpty());
}

TEST(WaitForm, progressShowsRowsDoneOfRowsUnderTheText)
{
    ShowWaitProgress(1, 10);
    EXPECT_TRUE(waitWindows().isEmpty()) << "progress alone opens no window";

    ShowWaitForm(u"读取承分销数据开始，请稍候..."_s);
    QWidget *window = waitWindows().value(0);
    ASSERT_NE(window, nullptr);
    auto *bar = window->findChild<QProgressBar *>();
    ASSERT_NE(bar, nullptr);
    // The bar exists from the start but stays hidden until the first progress call.
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(shownProgress(window), QString());

    ShowWaitProgress(12800, 65534);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->maximum(), 65534);
    EXPECT_EQ(bar->value(), 12800);
    EXPECT_EQ(shownProgress(window), u"12,800 / 65,534 行"_s);
    EXPECT_EQ(shownText(window), u"读取承分销数据开始，请稍候..."_s);

    // Too soon for a change, but the last row always shows.
    ShowWaitProgress(12900, 65534);
    // 12900 came within the pause after the last change and is dropped. The call below comes just
    // as soon but shows, because done equals the total.
    EXPECT_EQ(shownProgress(window), u"12,800 / 65,534 行"_s);
    ShowWaitProgress(65534, 65534);
    EXPECT_EQ(shownProgress(window), u"65,534 / 65,534 行"_s);
    EXPECT_EQ(bar->value(), 65534);

    ShowWaitForm(u"导入承分销数据开始，请稍候..."_s);
    // A total of 0 takes the bar and the row count away, and does so at once.
    ShowWaitProgress(0, 0);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(shownProgress(window), QString());
    CloseWaitForm();
}

TEST(WaitForm, progressChangesAFewTimesASecondAndPaintsWhileTheCallerIsBusy)
{
    ShowWaitForm(u"读取承分销数据开始，请稍候..."_s);
    QWidget *window = waitWindows().value(0);
    ASSERT_NE(window, nullptr);
    PaintCounter counter;
    window->installEventFilter(&counter);

    // A busy caller: no event loop of its own, a call every row for 1.1 seconds.
    QStringList shown;
    QElapsedTimer clock;
    clock.start();
    // Far more rows than the loop can reach in 1.1 seconds, so the rule for the last row never
    // steps in.
    const qint64 total = 1'000'000'000;
    for (qint64 done = 0; clock.elapsed() < 1100; ++done) {
        if (done % 1000 == 0)
            window->update(); // something waiting to be painted, as an uncovered window would
        ShowWaitProgress(done, total);
        const QString now = shownProgress(window);
        if (shown.isEmpty() || shown.last() != now)
            shown.append(now);
    }
    window->removeEventFilter(&counter);
    // Changes at about 0, 250, 500, 750 and 1000 ms make five. The bounds of 3 and 6 leave room
    // for a slow machine.
    EXPECT_GE(shown.size(), 3) << "one change at once, then one every quarter of a second";
    EXPECT_LE(shown.size(), 6);
    EXPECT_GE(counter.paints, 3) << "each change paints what waits";
    CloseWaitForm();
}

TEST(WaitForm, makesWayForAMessageAndComesBackAsItWas)
{
    EXPECT_FALSE(SetWaitFormVisible(false)) << "no window, nothing to hide";
    EXPECT_TRUE(waitWindows().isEmpty());

    ShowWaitForm(u"读取承分销数据开始，请稍候..."_s);
    ShowWaitProgress(10, 20);
    QWidget *window = waitWindows().value(0);
    ASSERT_NE(window, nullptr);
    // The result tells whether there was a window to act on.
    EXPECT_TRUE(SetWaitFormVisible(false));
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(SetWaitFormVisible(true));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(shownText(window), u"读取承分销数据开始，请稍候..."_s);
    EXPECT_EQ(shownProgress(window), u"10 / 20 行"_s);
    CloseWaitForm();
    // Once closed, the window cannot be brought back by making it visible.
    EXPECT_FALSE(SetWaitFormVisible(true));
    EXPECT_TRUE(waitWindows().isEmpty());
}
