/*
 * Checks a workbook against an import into a book and shows what would stop it in a modal list.
 * The static CheckFile does the reading and checking under a wait window, then hands the rows and
 * the failures to the constructor, which fills the list once. Copying reads the table's cells,
 * while the two exports write from the stored failures and rows and share writeTo for the file
 * dialog, the error box and the status line. Buttons and the copy key reach these methods through
 * RunHandler.
 */
#include "ImportCheckWindow.h"

#include "HandleException.h"
#include "ImportCheckReport.h"
#include "ImportWorkbook.h"
#include "TabSeparatedRows.h"
#include "WaitForm.h"
#include "bwExecModal.h"
#include "bwFileDialog.h"
#include "bwMsgBox.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <set>

using namespace Qt::StringLiterals;

namespace {

// The order is shared by the header labels and the cells list in the constructor and by the titles
// in copyRows(), so a new column has to be added to all of them. ColumnCount stays last, which
// makes it 3 here.
enum Column { RowColumn, SheetColumn, MessageColumn, ColumnCount };

const QString kExportFilter = u"Excel文件(*.xlsx)|*.xlsx"_s;

// The check without the screen's list: messages in the host's box, the rows' progress
// in the wait window, which makes way while a box is up.
class CheckHost : public UnderwriteImportHost
{
public:
    // Expects a CheckWait to be alive. The hourglass is taken off for the box and put back after
    // it, so Qt's stack of override cursors has the same depth as before and the destructor of
    // CheckWait still finds its own entry.
    int MessageBox(const QString &text, const QString &title, int flags) override
    {
        // The result decides whether the wait window comes back, so a box raised while it is not
        // showing does not bring it up.
        const bool waiting = SetWaitFormVisible(false);
        QApplication::restoreOverrideCursor();
        const int answer = bwMsgBox(text, title, flags);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (waiting)
            SetWaitFormVisible(true);
        return answer;
    }
    void ShowWaitText(const QString &text) override { ShowWaitForm(text); }
    void ShowProgress(qsizetype done, qsizetype total) override { ShowWaitProgress(done, total); }
};

// The hourglass and the wait window while a file is checked, gone on every path.
struct CheckWait
{
    CheckWait()
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ShowWaitForm(u"检查承分销数据文件，请稍候..."_s);
    }
    ~CheckWait()
    {
        QApplication::restoreOverrideCursor();
        CloseWaitForm();
    }
    // A copy would run the destructor a second time and take off a cursor that it did not set.
    CheckWait(const CheckWait &) = delete;
    CheckWait &operator=(const CheckWait &) = delete;
};

// A failure whose row is 0 or less belongs to no sheet row and gets an empty cell instead of a
// number.
QString rowText(const UnderwriteImportFailure &failure)
{
    return failure.row > 0 ? QString::number(failure.row) : QString();
}

} // namespace

// Static because CheckFile titles its message box with it before a window exists.
const QString ImportCheckWindow::kTitle = u"检查文件"_s;

// `workbook` and `failures` are moved into the members, so the body must read m_workbook and
// m_failures. `workbook` may be null: the list still works, but the marked export stays disabled.
ImportCheckWindow::ImportCheckWindow(const QString &file, RecordsetPtr workbook,
                                     QList<UnderwriteImportFailure> failures, QWidget *parent)
    : QDialog(parent)
    , m_file(file)
    , m_workbook(std::move(workbook))
    , m_failures(std::move(failures))
{
    setWindowTitle(kTitle);
    auto *layout = new QVBoxLayout(this);
    const QString name = QFileInfo(file).fileName();
    m_summary = new QLabel(m_failures.isEmpty()
                               ? u"文件“%1”检查完成，没有发现错误，可以导入"_s.arg(name)
                               : u"文件“%1”检查完成：%2行有错误，修改后才能导入"_s.arg(name).arg(m_failures.size()),
                           this);
    m_summary->setObjectName(u"lblSummary"_s);
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);

    m_table = new QTableWidget(int(m_failures.size()), ColumnCount, this);
    m_table->setObjectName(u"tblFailures"_s);
    m_table->setHorizontalHeaderLabels({u"行"_s, u"列"_s, u"说明"_s});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < m_failures.size(); ++r) {
        const UnderwriteImportFailure &failure = m_failures[r];
        const QStringList cells{rowText(failure), ImportCheckColumnText(failure), failure.text};
        for (int c = 0; c < ColumnCount; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            // With word wrap off a long message is cut at the cell's edge, so the tool tip carries
            // the whole text.
            item->setToolTip(cells[c]);
            if (c != MessageColumn)
                item->setTextAlignment(Qt::AlignCenter);
            m_table->setItem(r, c, item);
        }
    }
    // The widths follow the contents and so are set after the cells. The minimums come afterwards:
    // a row column that fits at 30 pixels is widened to 56, one that needs 70 keeps 70.
    m_table->resizeColumnToContents(RowColumn);
    m_table->resizeColumnToContents(SheetColumn);
    m_table->setColumnWidth(RowColumn, std::max(m_table->columnWidth(RowColumn), 56));
    m_table->setColumnWidth(SheetColumn, std::max(m_table->columnWidth(SheetColumn), 96));
    layout->addWidget(m_table);
    // The filter sees key presses before the table does, which lets eventFilter() replace the
    // table's own copy.
    m_table->installEventFilter(this);

    m_status = new QLabel(this);
    m_status->setObjectName(u"lblStatus"_s);
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    auto *buttons = new QDialogButtonBox(this);
    m_copy = buttons->addButton(u"复制"_s, QDialogButtonBox::ActionRole);
    m_copy->setObjectName(u"btnCopy"_s);
    m_export = buttons->addButton(u"导出"_s, QDialogButtonBox::ActionRole);
    m_export->setObjectName(u"btnExport"_s);
    m_exportMarked = buttons->addButton(u"导出标记文件"_s, QDialogButtonBox::ActionRole);
    m_exportMarked->setObjectName(u"btnExportMarked"_s);
    QPushButton *close = buttons->addButton(u"关闭"_s, QDialogButtonBox::RejectRole);
    close->setObjectName(u"btnClose"_s);
    layout->addWidget(buttons);
    const bool any = !m_failures.isEmpty();
    m_copy->setEnabled(any);
    m_export->setEnabled(any);
    // exportMarked() dereferences the workbook, so the button needs both a failure and a workbook.
    m_exportMarked->setEnabled(any && m_workbook);

    connect(m_copy, &QPushButton::clicked, this, [this] { RunHandler([this] { copyRows(); }); });
    connect(m_export, &QPushButton::clicked, this, [this] { RunHandler([this] { exportList(); }); });
    connect(m_exportMarked, &QPushButton::clicked, this, [this] { RunHandler([this] { exportMarked(); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(860, 420);
}

void ImportCheckWindow::CheckFile(const QString &book, const QString &file, QWidget *parent)
{
    // Declared outside the block because the window needs them after the wait has ended. The block
    // closes the wait window and restores the cursor before the list opens.
    RecordsetPtr rows;
    UnderwriteImportRequest request;
    QString reason;
    {
        const CheckWait wait;
        UnderwriteImportLookups lookups;
        // The lists are not loaded once reading the workbook has failed, so `reason` holds the
        // text of the step that stopped.
        if (!ReadImportWorkbook(file, rows, reason) || !LoadImportLookups(book, lookups, reason)) {
            // The wait is still on here, so the box goes through CheckHost, which hides it
            // meanwhile, and not straight to bwMsgBox.
            CheckHost().MessageBox(reason, kTitle, MsgBoxFlag::IconWarning);
            return;
        }
        CheckHost host;
        request = UnderwriteImport(host, lookups).CheckRecords(*rows, book);
    }
    ImportCheckWindow window(file, rows, request.failures, parent);
    bwExecModal(window);
}

void ImportCheckWindow::copyRows()
{
    // selectedItems() gives one item per cell, so a fully selected row comes up three times. The
    // set keeps it once and sorts: selecting row 4 and then row 1 gives six items but copies rows
    // 1 and 4, in table order.
    std::set<int> rows;
    for (const QTableWidgetItem *item : m_table->selectedItems())
        rows.insert(item->row());
    if (rows.empty()) {
        for (int r = 0; r < m_table->rowCount(); ++r)
            rows.insert(r);
    }
    TabSeparatedRows text;
    text.addRow({u"行"_s, u"列"_s, u"说明"_s});
    for (const int r : rows) {
        QStringList cells;
        for (int c = 0; c < ColumnCount; ++c)
            cells.append(m_table->item(r, c)->text());
        text.addRow(cells);
    }
    QGuiApplication::clipboard()->setText(text.text());
}

// `write` is a plain function pointer, so the callers' lambdas capture nothing and get the window
// as an argument. It runs only after a name was accepted that is not the checked file, and on
// failure it must leave the reason in its last argument. The status line changes on success only.
void ImportCheckWindow::writeTo(const QString &dialogTitle, const QString &proposed,
                                bool (*write)(ImportCheckWindow &, const QString &, QString &))
{
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.title = dialogTitle;
    request.filter = kExportFilter;
    request.defaultExtension = u"xlsx"_s;
    // Proposes a name in the checked file's own folder.
    request.initialFile = QFileInfo(m_file).dir().filePath(proposed);
    request.confirmOverwrite = true;
    request.owner = this;
    const FileDialogAnswer answer = bwFileDialog(request);
    if (!answer.accepted)
        return;
    // The marked workbook holds the cells' values only: the file checked keeps its own.
    if (QFileInfo(answer.fileName).absoluteFilePath() == QFileInfo(m_file).absoluteFilePath()) {
        bwMsgBox(u"不能写入被检查的文件本身，请另选文件名"_s, kTitle, MsgBoxFlag::IconWarning);
        return;
    }
    QString errorText;
    if (!write(*this, answer.fileName, errorText)) {
        bwMsgBox(errorText, kTitle, MsgBoxFlag::IconWarning);
        return;
    }
    m_status->setText(u"已导出到“%1”"_s.arg(answer.fileName));
}

void ImportCheckWindow::exportList()
{
    // completeBaseName() drops the last suffix only: "a.b.xlsx" proposes "a.b_检查结果.xlsx".
    writeTo(u"导出检查结果"_s, QFileInfo(m_file).completeBaseName() + u"_检查结果.xlsx"_s,
            [](ImportCheckWindow &w, const QString &to, QString &errorText) {
                return WriteImportCheckList(to, QFileInfo(w.m_file).fileName(), w.m_failures, errorText);
            });
}

// Needs a non-null m_workbook. The button guarantees that by being disabled, a direct caller has
// to see to it.
void ImportCheckWindow::exportMarked()
{
    writeTo(u"导出标记文件"_s, QFileInfo(m_file).completeBaseName() + u"_已标记.xlsx"_s,
            [](ImportCheckWindow &w, const QString &to, QString &errorText) {
                return WriteImportCheckReport(to, *w.m_workbook, w.m_failures, errorText);
            });
}

bool ImportCheckWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
        RunHandler([this] { copyRows(); });
        // Reporting the key as handled keeps it from the table, whose own copy would otherwise
        // replace the clipboard text with the current cell.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
