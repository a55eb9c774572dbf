/*
 * Lists the import batches of one account book and lets the user revoke the selected one or check
 * a file against the book. The list comes from BussinessMethod as XML, is turned into a record set
 * and copied into the table as text. Later steps work from the table alone: the batch number is
 * read back from the selected row, and a flag on that cell says whether the batch is revoked
 * already. After a revoke the list is loaded again and then the owner is told through the
 * callback.
 */
#include "ImportBatchesWindow.h"

#include "ImportCheckWindow.h"

#include "BussinessMethod.h"
#include "DateTime.h"
#include "HandleException.h"
#include "Recordset.h"
#include "XmlEscapeAttr.h"
#include "XmlToRecordSet.h"
#include "bwFileDialog.h"
#include "bwMsgBox.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kTitle = u"导入记录"_s;
const QString kRevokeTitle = u"撤销导入"_s;

// The order is shared with the header labels in the constructor and with the cells in reload(); a
// new column goes into all three at the same place.
enum Column { BatchColumn, TimeColumn, UserColumn, CountColumn, FileColumn, StateColumn, ColumnCount };

// A field's text for a cell. Null gives an empty text, which reload() relies on: an empty
// d_revoked means the batch is still valid.
QString textOf(const Recordset &rows, Bookmark row, const char16_t *field)
{
    const int column = rows.requireField(QStringView(field));
    if (rows.isNullAt(row, column))
        return QString();
    const QVariant value = rows.valueAt(row, column);
    if (value.metaType() == QMetaType::fromType<DateTime>())
        return value.value<DateTime>().toQDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    return value.toString();
}

} // namespace

ImportBatchesWindow::ImportBatchesWindow(const QString &book, std::function<void()> onRevoked, QWidget *parent)
    : QDialog(parent)
    , m_book(book)
    , m_onRevoked(std::move(onRevoked))
{
    setWindowTitle(kTitle);
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(u"账套 %1 的导入批次"_s.arg(book), this);
    heading->setObjectName(u"lblBook"_s);
    layout->addWidget(heading);

    m_table = new QTableWidget(0, ColumnCount, this);
    m_table->setObjectName(u"tblBatches"_s);
    m_table->setHorizontalHeaderLabels({u"批次"_s, u"导入时间"_s, u"导入用户"_s, u"条数"_s, u"文件"_s, u"状态"_s});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_table);

    m_status = new QLabel(this);
    m_status->setObjectName(u"lblStatus"_s);
    layout->addWidget(m_status);

    auto *buttons = new QDialogButtonBox(this);
    m_revoke = buttons->addButton(u"撤销导入"_s, QDialogButtonBox::ActionRole);
    m_revoke->setObjectName(u"btnRevoke"_s);
    m_checkFile = buttons->addButton(u"检查文件"_s, QDialogButtonBox::ActionRole);
    m_checkFile->setObjectName(u"btnCheckFile"_s);
    QPushButton *refresh = buttons->addButton(u"刷新"_s, QDialogButtonBox::ActionRole);
    refresh->setObjectName(u"btnRefresh"_s);
    QPushButton *close = buttons->addButton(u"关闭"_s, QDialogButtonBox::RejectRole);
    close->setObjectName(u"btnClose"_s);
    layout->addWidget(buttons);

    connect(m_revoke, &QPushButton::clicked, this, [this] { RunHandler([this] { revokeSelected(); }); });
    connect(m_checkFile, &QPushButton::clicked, this, [this] { RunHandler([this] { checkFile(); }); });
    connect(refresh, &QPushButton::clicked, this, [this] { RunHandler([this] { reload(); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] { selectionChanged(); });

    resize(760, 360);
    // Comes last, since reload() uses the table and, through selectionChanged(), the revoke
    // button.
    RunHandler([this] { reload(); });
}

void ImportBatchesWindow::reload()
{
    QVariant result;
    QString error;
    const int code = BussinessMethod(u"UnderwriteTrade_Batch_List"_s,
                                     u"<Param ztbh=\"%1\"/>"_s.arg(XmlEscapeAttr(m_book)), result, error);
    // A negative code is a failure: the table keeps the rows it had, and without an error text no
    // message is shown.
    if (code < 0) {
        if (!error.isEmpty())
            bwMsgBox(error, kTitle, MsgBoxFlag::IconWarning);
        return;
    }
    RecordsetPtr rows;
    XmlToRecordSet(result, rows);
    // The selection is remembered by batch number, before the rows are removed, because a batch
    // may come back in another row. If batch 12 was selected in row 0 and the new list has 13
    // there and 12 in row 1, row 1 is selected. -1 stands for no current row.
    const qint64 selected = m_table->currentRow() >= 0 && m_table->item(m_table->currentRow(), BatchColumn)
                                ? m_table->item(m_table->currentRow(), BatchColumn)->text().toLongLong()
                                : -1;
    m_table->setRowCount(0);
    if (rows) {
        for (qsizetype i = 0; i < rows->recordCount(); ++i) {
            const Bookmark row = rows->rowAt(i);
            const int at = m_table->rowCount();
            m_table->insertRow(at);
            const QString revoked = textOf(*rows, row, u"d_revoked");
            const QString state =
                revoked.isEmpty() ? u"有效"_s : u"已于%1由%2撤销"_s.arg(revoked, textOf(*rows, row, u"vc_revoker"));
            const QStringList cells = {textOf(*rows, row, u"L_ID"),    textOf(*rows, row, u"d_imported"),
                                       textOf(*rows, row, u"vc_user"), textOf(*rows, row, u"l_count"),
                                       textOf(*rows, row, u"vc_file"), state};
            for (int c = 0; c < ColumnCount; ++c) {
                auto *item = new QTableWidgetItem(cells[c]);
                item->setToolTip(cells[c]);
                // Kept as data beside the number so that selectionChanged() need not read the
                // state text.
                if (c == BatchColumn)
                    item->setData(Qt::UserRole, !revoked.isEmpty());
                m_table->setItem(at, c, item);
            }
            if (cells[BatchColumn].toLongLong() == selected)
                m_table->selectRow(at);
        }
    }
    m_table->resizeColumnsToContents();
    // Called directly as well, because the table sends no signal when nothing was selected before
    // and nothing is now, as on the first load.
    selectionChanged();
}

void ImportBatchesWindow::revokeSelected()
{
    const int row = m_table->currentRow();
    // The current row and the selection are separate in the table: a row can be current with
    // nothing selected, and it must not be revoked then.
    const QTableWidgetItem *batch =
        row >= 0 && !m_table->selectedItems().isEmpty() ? m_table->item(row, BatchColumn) : nullptr;
    if (!batch) {
        bwMsgBox(u"请先选择要撤销的导入批次"_s, kRevokeTitle, MsgBoxFlag::IconWarning);
        return;
    }
    // Copied as text, because reload() below frees the table's items and `batch` with them.
    const QString id = batch->text();
    const QString count = m_table->item(row, CountColumn)->text();
    if (bwMsgBox(u"请确认是否撤销导入批次%1？该批次导入的%2条承分销业务条目将被删除。"_s.arg(id, count), kRevokeTitle,
                 MsgBoxFlag::Confirm)
        != MsgBoxAnswer::Ok)
        return;
    QVariant result;
    QString error;
    const int removed =
        BussinessMethod(u"UnderwriteTrade_Batch_Revoke"_s, u"<Param id=\"%1\"/>"_s.arg(id), result, error);
    // A negative answer is a failure and leaves list and screens as they are; from 0 up it is the
    // number of entries removed, shown in the status line.
    if (removed < 0) {
        if (!error.isEmpty())
            bwMsgBox(error, kRevokeTitle, MsgBoxFlag::IconWarning);
        return;
    }
    m_status->setText(u"已撤销导入批次%1，删除承分销业务条目%2条"_s.arg(id).arg(removed));
    reload();
    // Reached only after a successful revoke, with this list already reloaded. The callback may be
    // empty, and calling an empty std::function throws.
    if (m_onRevoked)
        m_onRevoked();
}

void ImportBatchesWindow::checkFile()
{
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Open;
    request.title = u"选择要检查的承分销数据文件"_s;
    request.filter = u"Excel文件(*.xls,*.xlsx)|*.xls;*.xlsx"_s;
    request.owner = this;
    const FileDialogAnswer answer = bwFileDialog(request);
    // A cancelled dialog does nothing. The file is checked for this window's book, and the list is
    // not reloaded afterwards.
    if (answer.accepted)
        ImportCheckWindow::CheckFile(m_book, answer.fileName, this);
}

void ImportBatchesWindow::selectionChanged()
{
    const int row = m_table->currentRow();
    const QTableWidgetItem *batch =
        row >= 0 && !m_table->selectedItems().isEmpty() ? m_table->item(row, BatchColumn) : nullptr;
    // Enabled only for a selected batch that is not revoked yet; with no selection `batch` is null
    // and the button is off.
    m_revoke->setEnabled(batch && !batch->data(Qt::UserRole).toBool());
}
