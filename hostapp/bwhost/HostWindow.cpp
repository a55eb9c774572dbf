/*
 * Builds the main window and keeps its tabs, which hold two kinds of page: screens made by the
 * module library, and one page with the reason of the last failure. A property set on the screens
 * tells the two apart when a tab is closed or shown and when messages are sent. A change in the
 * book selector is stored as the current book first and then sent to the open screens. The
 * session's error text decides, once in the constructor, whether there is a selector at all.
 */
#include "HostWindow.h"

#include "CurrentAccountBook.h"
#include "HostMessageEvent.h"
#include "ImportBatchesWindow.h"
#include "TAction.h"
#include "TbwComboBook.h"
#include "bwExecModal.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {

// Marks a tab page as a screen. A page without it gets no host messages, no reload and no focus
// handling, and its tab is closed differently.
const char kScreenProperty[] = "bwhostScreen";

// Room on the screen for the window; an offscreen rendering takes what it needs.
QSize fitted(const QWidget *window, QSize wanted)
{
    if (QGuiApplication::platformName() == u"offscreen"_s || !window->screen())
        return wanted;
    // Width and height are limited separately: 1010x720 wanted on an available area of 1366x700
    // gives 1010x700.
    return wanted.boundedTo(window->screen()->availableGeometry().size());
}

} // namespace

HostWindow::HostWindow(const QString &pluginPath, const Session &session, QWidget *parent)
    : QMainWindow(parent)
    , m_pluginPath(pluginPath)
    , m_session(session)
{
    setWindowTitle(u"基金估值核算系统"_s);

    m_tabs = new QTabWidget(this);
    m_tabs->setDocumentMode(true);
    m_tabs->setTabsClosable(true);
    m_tabs->setMovable(true);
    connect(m_tabs, &QTabWidget::tabCloseRequested, this, &HostWindow::closeTab);
    connect(m_tabs, &QTabWidget::currentChanged, this, &HostWindow::tabShown);
    setCentralWidget(m_tabs);

    m_openScreen = new QAction(u"承分销业务"_s, this);
    m_openScreen->setObjectName(u"acUnderwriteTrade"_s);
    connect(m_openScreen, &QAction::triggered, this, [this] { OpenUnderwriteScreen(); });

    QMenu *system = menuBar()->addMenu(u"系统(&S)"_s);
    QAction *quit = system->addAction(u"退出(&X)"_s);
    connect(quit, &QAction::triggered, this, &QWidget::close);
    m_importBatches = new QAction(u"导入记录"_s, this);
    m_importBatches->setObjectName(u"acImportBatches"_s);
    m_importBatches->setEnabled(m_session.errorText.isEmpty());
    connect(m_importBatches, &QAction::triggered, this, [this] { OpenImportBatches(); });

    QMenu *business = menuBar()->addMenu(u"业务处理(&B)"_s);
    business->addAction(m_openScreen);
    business->addAction(m_importBatches);

    QToolBar *bar = m_bookBar = addToolBar(u"当前账套"_s);
    bar->setObjectName(u"BookBar"_s);
    bar->setMovable(false);
    bar->addWidget(new QLabel(u" 当前账套："_s, bar));
    if (m_session.errorText.isEmpty()) {
        m_books = new TbwComboBook(bar);
        m_books->setObjectName(u"cbCurrentBook"_s);
        m_books->setDropDownAutoWidth(true);
        m_books->setMinimumWidth(220);
        bar->addWidget(m_books);
        // The host's current book starts as the book the selector shows.
        if (m_books->Value() != CurrentAccountBook())
            SetCurrentAccountBook(m_books->Value());
        // Set only after the starting book is stored, so nothing done to the selector above
        // reaches bookChanged().
        m_books->OnChange = [this](QObject *) { bookChanged(); };
    } else {
        bar->addWidget(new QLabel(u"（未连接数据库）"_s, bar));
    }
    bar->addSeparator();
    bar->addAction(m_openScreen);

    m_status = new QLabel(statusText(), this);
    statusBar()->addPermanentWidget(m_status, 1);
    if (!m_session.errorText.isEmpty())
        showLoadError(m_session.errorText);

    resize(fitted(this, QSize(1010, 720)));
}

HostWindow::~HostWindow()
{
    // The screens go before anything of the window they may reach.
    for (QWidget *screen : screens())
        delete screen;
}

QWidget *HostWindow::OpenUnderwriteScreen()
{
    if (!m_module.load(m_pluginPath)) {
        showLoadError(m_module.errorText());
        return nullptr;
    }
    QWidget *screen = m_module.createScreen();
    if (!screen) {
        showLoadError(m_module.errorText());
        return nullptr;
    }
    m_loadError.clear();
    // Deleting the page takes its tab away as well and clears the QPointer, so the next failure
    // builds a new page.
    delete m_errorPage;

    // Set before addTab(): the first tab added becomes current at once, and tabShown() passes over
    // a page without the mark.
    screen->setProperty(kScreenProperty, true);
    // Closing the screen, by its own close command or by the tab, frees it; its tab
    // goes with it.
    screen->setAttribute(Qt::WA_DeleteOnClose);
    const QString title = screen->windowTitle().isEmpty() ? m_openScreen->text() : screen->windowTitle();
    const int index = m_tabs->addTab(screen, title);
    m_tabs->setCurrentIndex(index);
    // Tabs can be moved, so the index is looked up at each change instead of being kept from
    // addTab(). The connection ends with the screen, so the captured pointer is not used after it.
    connect(screen, &QWidget::windowTitleChanged, this, [this, screen](const QString &text) {
        const int at = m_tabs->indexOf(screen);
        if (at >= 0)
            m_tabs->setTabText(at, text);
    });

    // Room for the screen at the size it was designed for.
    const QSize designed = screen->size();
    const int around = menuBar()->sizeHint().height() + m_bookBar->sizeHint().height()
                       + statusBar()->sizeHint().height() + m_tabs->tabBar()->sizeHint().height() + 8;
    // The window grows where the screen needs it and otherwise keeps its size, within fitted(). A
    // window of 1010x720 and a screen of 800x780 with 120 around it: 808x900 is needed, 1010x900
    // is the result.
    resize(fitted(this, size().expandedTo(QSize(designed.width() + 8, designed.height() + around))));
    return screen;
}

QList<QWidget *> HostWindow::screens() const
{
    QList<QWidget *> list;
    for (int i = 0; i < m_tabs->count(); ++i) {
        QWidget *page = m_tabs->widget(i);
        if (page && page->property(kScreenProperty).toBool())
            list.append(page);
    }
    return list;
}

void HostWindow::SendToScreens(quint32 msg, qintptr wParam, qintptr lParam)
{
    // The list is taken before the first message, with pointers that turn null when a screen is
    // deleted. A screen opened by a handler does not get this message.
    QList<QPointer<QWidget>> targets;
    for (QWidget *screen : screens())
        targets.append(screen);
    for (const QPointer<QWidget> &screen : std::as_const(targets)) {
        // A screen may close itself while handling the message.
        if (!screen)
            continue;
        // A new event for each screen, so nothing one screen sets on it reaches the next.
        HostMessageEvent event(msg, wParam, lParam);
        QCoreApplication::sendEvent(screen, &event);
    }
}

void HostWindow::OpenImportBatches()
{
    // The callback runs after each successful revoke, while this window is still open, so the
    // screens behind it reload before it is closed.
    ImportBatchesWindow window(
        CurrentAccountBook(), [this] { ReloadScreens(); }, this);
    bwExecModal(window);
}

void HostWindow::ReloadScreens()
{
    // Collected first and executed afterwards: a refresh may run code that closes a screen, and
    // its action is then null here.
    QList<QPointer<TAction>> refreshes;
    for (QWidget *screen : screens()) {
        // Found by object name at any depth; a screen without such an action is passed over.
        for (TAction *action : screen->findChildren<TAction *>(u"acRefresh"_s))
            refreshes.append(action);
    }
    for (const QPointer<TAction> &action : std::as_const(refreshes)) {
        if (action)
            action->Execute();
    }
}

void HostWindow::bookChanged()
{
    // Stored before the message goes out: sendEvent() returns only after the screen has handled
    // it, and a screen asking for the current book meanwhile must get the new one.
    SetCurrentAccountBook(m_books->Value());
    SendToScreens(HostMessageEvent::BookChanged, HostMessageEvent::SelectCurrentBook, 0);
}

void HostWindow::closeTab(int index)
{
    QWidget *page = m_tabs->widget(index);
    if (!page)
        return;
    if (page->property(kScreenProperty).toBool()) {
        // The screen may refuse to close; then it stays.
        page->close();
        return;
    }
    // removeTab() takes the page out without freeing it, so it is freed separately.
    m_tabs->removeTab(index);
    page->deleteLater();
}

void HostWindow::tabShown(int index)
{
    // The keys go to the screen in front: the focus moves into it, to the control
    // that had it there last, unless it is in the screen already.
    QWidget *page = m_tabs->widget(index);
    // When the last tab goes, the index is -1 and widget() answers null.
    if (!page || !page->property(kScreenProperty).toBool())
        return;
    QWidget *focus = QApplication::focusWidget();
    if (focus && page->isAncestorOf(focus))
        return;
    QWidget *last = page->focusWidget();
    // A control hidden or disabled since then is passed over and the search below runs.
    // isVisibleTo() asks relative to the page, so it also works while the window itself is not
    // shown yet.
    if (last && last != page && page->isAncestorOf(last) && last->isVisibleTo(page) && last->isEnabled()) {
        last->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A screen shown for the first time: its first control that takes the focus.
    QWidget *target = page;
    // The focus chain is a ring through the whole window: controls outside the page are skipped,
    // and the loop ends on coming back to the page. If none fits, the page itself takes the focus.
    for (QWidget *w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(page) && w->isEnabled()) {
            target = w;
            break;
        }
    }
    target->setFocus(Qt::OtherFocusReason);
}

void HostWindow::showLoadError(const QString &text)
{
    m_loadError = text;
    // One page serves all failures: a later text replaces the earlier one, and the page is built
    // again after it has been deleted.
    if (!m_errorPage) {
        m_errorPage = new QLabel;
        m_errorPage->setObjectName(u"LoadError"_s);
        m_errorPage->setAlignment(Qt::AlignCenter);
        m_errorPage->setWordWrap(true);
        m_errorPage->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_errorPage->setMargin(24);
        m_tabs->addTab(m_errorPage, u"出错"_s);
    }
    m_errorPage->setText(text);
    m_tabs->setCurrentWidget(m_errorPage);
}

QString HostWindow::statusText() const
{
    // Both values go in with one arg() call, so a "%2" within the user name is not taken for a
    // place to fill.
    QString text = u"用户：%1    数据库：%2"_s.arg(m_session.userName, m_session.databaseText);
    if (!m_session.readOnly.isEmpty())
        text += u"（只读：%1）"_s.arg(m_session.readOnly);
    if (m_session.accountDateStep != 0)
        text += u"    账务日期步长：%1 天"_s.arg(m_session.accountDateStep);
    return text;
}
