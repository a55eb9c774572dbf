#include "WaitForm.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QPointer<QFrame> &waitWindow()
{
    static QPointer<QFrame> window;
    return window;
}

QFrame *createWindow()
{
    auto *window = new QFrame(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window->setObjectName(u"bwWaitForm"_s);
    window->setFrameShape(QFrame::Box);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(24, 16, 24, 16);
    auto *label = new QLabel(window);
    label->setObjectName(u"lblText"_s);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(240);
    layout->addWidget(label);
    return window;
}

void centre(QWidget *window)
{
    window->adjustSize();
    QRect area;
    if (QWidget *active = QApplication::activeWindow(); active && active != window)
        area = active->frameGeometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        window->move(area.center() - window->rect().center());
}

} // namespace

void ShowWaitForm(const QString &text)
{
    QPointer<QFrame> &window = waitWindow();
    if (!window)
        window = createWindow();
    window->findChild<QLabel *>(u"lblText"_s)->setText(text);
    centre(window);
    window->show();
    window->raise();
    // The caller is about to block the event loop: paint now, but take no user input.
    window->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CloseWaitForm()
{
    delete waitWindow().data();
}
