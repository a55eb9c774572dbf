/*
 * Keeps a single top-level wait window and paints it by hand while the caller holds the UI thread.
 * ShowWaitForm creates the window when there is none; the progress and visibility calls act only
 * on an existing one, and CloseWaitForm deletes it. They share the state in waitWindow() and find
 * the labels and the bar by object name, so the names set in createWindow must match those looked
 * up.
 */
#include "WaitForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Between two changes of the progress.
constexpr qint64 kProgressIntervalMs = 250;

struct WaitWindow
{
    // Turns null when the window is destroyed, so testing it is enough to know whether one exists.
    QPointer<QFrame> window;
    QElapsedTimer progressShown; // invalid until the progress first shows
};

WaitWindow &waitWindow()
{
    static WaitWindow state;
    return state;
}

QFrame *createWindow()
{
    // Has no parent, so nothing deletes it but an explicit delete; the layout and the child
    // widgets go with it.
    auto *window = new QFrame(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window->setObjectName(u"bwWaitForm"_s);
    window->setFrameShape(QFrame::Box);
    // The caller's form stays the active window, which is also the one centre() places this window
    // over.
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(24, 16, 24, 16);
    auto *label = new QLabel(window);
    label->setObjectName(u"lblText"_s);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(240);
    layout->addWidget(label);
    auto *bar = new QProgressBar(window);
    bar->setObjectName(u"pbProgress"_s);
    bar->setTextVisible(false);
    bar->hide();
    layout->addWidget(bar);
    auto *count = new QLabel(window);
    count->setObjectName(u"lblProgress"_s);
    count->setAlignment(Qt::AlignCenter);
    count->hide();
    layout->addWidget(count);
    return window;
}

void centre(QWidget *window)
{
    // The size must be settled first, since the move below is worked out from the window's own
    // rectangle.
    window->adjustSize();
    QRect area;
    if (QWidget *active = QApplication::activeWindow(); active && active != window)
        area = active->frameGeometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        window->move(area.center() - window->rect().center());
}

// The caller is about to block the event loop, or is blocking it: paint now, but take
// no user input.
void paintNow(QWidget *window)
{
    window->repaint();
    // Other pending events, such as timers, are still delivered here, so their slots can run
    // inside a call that shows progress. User input stays queued.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

void ShowWaitForm(const QString &text)
{
    WaitWindow &state = waitWindow();
    if (!state.window) {
        state.window = createWindow();
        state.progressShown.invalidate();
    }
    QFrame *window = state.window;
    window->findChild<QLabel *>(u"lblText"_s)->setText(text);
    centre(window);
    window->show();
    window->raise();
    paintNow(window);
}

void ShowWaitProgress(qint64 done, qint64 total)
{
    WaitWindow &state = waitWindow();
    QFrame *window = state.window;
    if (!window)
        return;
    auto *bar = window->findChild<QProgressBar *>(u"pbProgress"_s);
    auto *count = window->findChild<QLabel *>(u"lblProgress"_s);
    if (total <= 0) {
        // The next real progress then shows at once instead of waiting out the interval.
        state.progressShown.invalidate();
        if (bar->isVisible()) {
            bar->hide();
            count->hide();
            centre(window);
            paintNow(window);
        }
        return;
    }
    // The last row always shows, so the window never stops short of the end.
    if (done < total && state.progressShown.isValid() && state.progressShown.elapsed() < kProgressIntervalMs)
        return;
    // Read before the bar is shown: the window grows, and needs centring again, only when the bar
    // appears.
    const bool first = !bar->isVisible();
    // QProgressBar counts in int; rows of a sheet fit, but keep larger totals in range.
    const int scale = total > 0x7fffffff ? int(total / 0x7fffffff + 1) : 1;
    // Both figures are divided by the same scale, so the proportion holds: a total of
    // 5,000,000,000 gives scale 3 and a range of 1,666,666,666, and 2,500,000,000 done gives
    // 833,333,333.
    bar->setRange(0, int(total / scale));
    // Only the bar is clamped; the text below shows `done` as it was passed.
    bar->setValue(int(std::clamp<qint64>(done, 0, total) / scale));
    const QLocale locale(QLocale::Chinese, QLocale::China);
    count->setText(u"%1 / %2 行"_s.arg(locale.toString(done), locale.toString(total)));
    if (first) {
        bar->show();
        count->show();
        centre(window);
    }
    paintNow(window);
    // Started after painting, so the time spent painting does not count towards the interval.
    state.progressShown.start();
}

bool SetWaitFormVisible(bool visible)
{
    QFrame *window = waitWindow().window;
    if (!window)
        return false;
    if (visible && !window->isVisible()) {
        window->show();
        window->raise();
        paintNow(window);
    } else if (!visible) {
        window->hide();
    }
    return true;
}

void CloseWaitForm()
{
    // Deleting null does nothing, and the QPointer clears itself, so the next ShowWaitForm builds
    // a new window.
    delete waitWindow().window.data();
}
