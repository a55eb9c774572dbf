/*
 * Puts the page view under a tool bar and turns its commands into scrolling, zooming, printing or
 * saving. Page numbers run both ways: the buttons and the page box go through showPage() to the
 * view, and the view's currentPageChanged comes back through pageShown() to the box. Pages count
 * from 0 in the code and from 1 on the screen. Printing and saving both output the ReportPages
 * that the view shows and share PageProgress, which reports each run and lets the user stop it.
 */
#include "ReportPreview.h"

#include "PdfReportWriter.h"
#include "ReportPages.h"
#include "ReportPreviewPages.h"
#include "bwExecModal.h"
#include "bwFileDialog.h"
#include "bwMsgBox.h"

#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QFileSystemModel>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kWarning = 48;

// A long print or PDF shows how far it got and may be cancelled.
class PageProgress
{
public:
    // The range 0 to 100 only stands in until the first report, when the number of pages is known
    // and becomes the maximum.
    PageProgress(QWidget *owner, const QString &title)
        : m_dialog(u"正在准备页面…"_s, u"取消"_s, 0, 100, owner)
    {
        m_dialog.setWindowTitle(title);
        // Blocks the preview below while pages go out, so that a second print or save cannot start
        // from its tool bar; setValue() of a modal progress dialog also handles waiting events.
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumDuration(500);
    }

    // False once the user cancelled.
    bool operator()(int done, int count)
    {
        // Refreshing costs time, so it is done on every 20th page and the last: for 45 pages at
        // 20, 40 and 45. A click on the cancel button is taken in when events are handled here, so
        // it may work some pages late.
        if (done % 20 == 0 || done == count) {
            m_dialog.setMaximum(count);
            m_dialog.setValue(done);
            m_dialog.setLabelText(u"正在输出第 %1 页，共 %2 页…"_s.arg(done + 1).arg(count));
            QApplication::processEvents();
        }
        return !m_dialog.wasCanceled();
    }

    // Printing answers false both for a failure and for a stop by the user; this tells the two
    // apart, so that a stop brings no message.
    bool cancelled() const { return m_dialog.wasCanceled(); }

private:
    QProgressDialog m_dialog;
};

} // namespace

ReportPreview::ReportPreview(ReportPages &pages, const QString &title, QWidget *parent)
    : QDialog(parent)
    , m_pages(pages)
    , m_title(title)
    , m_view(new ReportPreviewPages(pages, this))
    , m_pageBox(new QSpinBox(this))
    , m_pageCount(new QLabel(this))
    , m_print(new QAction(u"打印"_s, this))
    , m_savePdf(new QAction(u"保存为PDF"_s, this))
{
    setWindowTitle(u"打印预览 - "_s + title);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto *tools = new QToolBar(this);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);

    m_print->setObjectName(u"acPrint"_s);
    m_print->setShortcut(QKeySequence::Print);
    m_print->setToolTip(u"打印（Ctrl+P）"_s);
    connect(m_print, &QAction::triggered, this, &ReportPreview::print);
    m_savePdf->setObjectName(u"acSavePdf"_s);
    m_savePdf->setShortcut(QKeySequence::Save);
    m_savePdf->setToolTip(u"保存为PDF（Ctrl+S）"_s);
    connect(m_savePdf, &QAction::triggered, this, &ReportPreview::savePdf);
    tools->addAction(m_print);
    tools->addAction(m_savePdf);
    tools->addSeparator();

    // Appends a button to the tool bar, so the order of the calls below is the order on the
    // screen. An empty key leaves the action without a shortcut and with Qt's default tool tip.
    // The slot is `auto` because each command passes a lambda of its own type.
    const auto command = [&](const QString &text, const QString &name, const QKeySequence &key, auto slot) {
        auto *action = new QAction(text, this);
        action->setObjectName(name);
        if (!key.isEmpty()) {
            action->setShortcut(key);
            action->setToolTip(u"%1（%2）"_s.arg(text, key.toString(QKeySequence::NativeText)));
        }
        connect(action, &QAction::triggered, this, slot);
        tools->addAction(action);
        return action;
    };
    command(u"首页"_s, u"acFirstPage"_s, QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { showPage(0); });
    // May ask for page -1 on the first page, as 下一页 may ask for one past the last; scrollToPage()
    // clamps both, so the buttons need no check of their own.
    command(u"上一页"_s, u"acPreviousPage"_s, QKeySequence(), [this] { showPage(m_view->currentPage() - 1); });
    // The lower limit of 1 keeps the range valid for a report without pages.
    m_pageBox->setRange(1, std::max(1, pages.pageCount()));
    m_pageBox->setAccessibleName(u"页码"_s);
    tools->addWidget(new QLabel(u" 第 "_s, this));
    tools->addWidget(m_pageBox);
    m_pageCount->setText(u" 页 / 共 %1 页 "_s.arg(pages.pageCount()));
    tools->addWidget(m_pageCount);
    command(u"下一页"_s, u"acNextPage"_s, QKeySequence(), [this] { showPage(m_view->currentPage() + 1); });
    command(u"末页"_s, u"acLastPage"_s, QKeySequence(Qt::CTRL | Qt::Key_End),
            [this] { showPage(m_pages.pageCount() - 1); });
    tools->addSeparator();
    // Steps multiply and divide by the same factor, so zooming in and then out returns to the
    // start (1, 1.25, 1) unless a limit of setZoom() cut a step.
    command(u"放大"_s, u"acZoomIn"_s, QKeySequence::ZoomIn, [this] { m_view->setZoom(m_view->zoom() * 1.25); });
    command(u"缩小"_s, u"acZoomOut"_s, QKeySequence::ZoomOut, [this] { m_view->setZoom(m_view->zoom() / 1.25); });
    command(u"适合宽度"_s, u"acFitWidth"_s, QKeySequence(), [this] { m_view->fitWidth(); });
    tools->addSeparator();
    command(u"关闭"_s, u"acClose"_s, QKeySequence(), [this] { reject(); });

    // Waits for the end of the input: while 12 is being typed, the view does not jump to page 1
    // first.
    connect(m_pageBox, &QSpinBox::editingFinished, this, [this] { showPage(m_pageBox->value() - 1); });
    connect(m_view, &ReportPreviewPages::currentPageChanged, this, &ReportPreview::pageShown);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tools);
    layout->addWidget(m_view, 1);
    // Gives the keyboard to the view instead of the page box, so that Page Down, Home and End turn
    // pages at once.
    m_view->setFocus();
}

int ReportPreview::currentPage() const
{
    return m_view->currentPage();
}

void ReportPreview::showPage(int page)
{
    m_view->scrollToPage(page);
    // The view may end on another page than the one asked for, by clamping or because the scroll
    // range ends earlier, and it sends no signal when its page stays the same. Reading the page
    // back corrects the box in these cases too.
    pageShown(m_view->currentPage());
}

void ReportPreview::pageShown(int page)
{
    // The box is only following the view here, so its own signals are held back.
    const QSignalBlocker blocker(m_pageBox);
    m_pageBox->setValue(page + 1);
}

void ReportPreview::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_title);
    // Set before the dialog is made, so that it starts with the upright or across page that the
    // layout chose.
    printer.setPageLayout(m_pages.pageLayout());
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(u"打印"_s);
    // A file is saved by 保存为PDF, through our own file dialog. Qt's print dialog would
    // offer its own, and completes file names from a model of the home folder whose
    // icon lookup opens the files it lists: closing any descriptor of the database's
    // files ends the host's locks on them. So it offers printers only, and lists nothing.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    // The completers go before the models they use. The models are looked up again afterwards, so
    // one that was deleted together with its completer is not deleted twice.
    for (QCompleter *completer : dialog.findChildren<QCompleter *>()) {
        if (qobject_cast<QFileSystemModel *>(completer->model()))
            delete completer;
    }
    qDeleteAll(dialog.findChildren<QFileSystemModel *>());
    if (bwExecModal(dialog) != QDialog::Accepted)
        return;
    PageProgress progress(this, u"打印"_s);
    QString error;
    // Passed by reference: the progress dialog inside cannot be copied, and cancelled() below has
    // to ask the same object that the printing called.
    const bool printed = m_pages.print(printer, error, std::ref(progress));
    if (!printed && !progress.cancelled())
        bwMsgBox(error, u"打印"_s, kWarning);
}

void ReportPreview::savePdf()
{
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.title = u"保存为PDF"_s;
    request.filter = u"PDF文件（*.pdf）|*.pdf"_s;
    request.defaultExtension = u"pdf"_s;
    request.initialFile = m_title + u".pdf"_s;
    request.confirmOverwrite = true;
    request.owner = this;
    const FileDialogAnswer answer = bwFileDialog(request);
    // Closing the file dialog without a name is no error, so nothing is said.
    if (!answer.accepted || answer.fileName.isEmpty())
        return;
    PageProgress progress(this, u"保存为PDF"_s);
    QString error;
    if (!PdfReportWriter::write(m_pages, answer.fileName, error, std::ref(progress)) && !progress.cancelled())
        bwMsgBox(error, u"保存为PDF"_s, kWarning);
}
