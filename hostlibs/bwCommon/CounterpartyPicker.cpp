#include "CounterpartyPicker.h"

#include "Variant.h"
#include "CounterpartyAddDialog.h"
#include "BussinessMethod.h"
#include "XmlEscapeAttr.h"
#include "XmlToRecordSet.h"
#include "bwExecModal.h"
#include "bwMsgBox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Parties of one answer; the add service answers the new party in the same form.
QList<CounterpartyPicker::Party> partiesOf(const QVariant &result)
{
    RecordsetPtr rows;
    XmlToRecordSet(result, rows);
    QList<CounterpartyPicker::Party> parties;
    // An answer that yields no recordset counts as an empty list.
    if (!rows)
        return parties;
    const int number = rows->requireField(u"vc_dsbh");
    const int name = rows->requireField(u"vc_name");
    for (rows->moveFirst(); !rows->eof(); rows->moveNext())
        parties.append({Variant::toText(rows->value(number)), Variant::toText(rows->value(name))});
    return parties;
}

} // namespace

CounterpartyPicker::CounterpartyPicker(const QString &kind, const QString &kindLabel, const QString &title,
                                       bool allowAdd, QWidget *parent)
    : QDialog(parent)
    , m_kind(kind)
    , m_kindLabel(kindLabel)
{
    setObjectName(u"CounterpartyPicker"_s);
    setWindowTitle(title);

    edtSearch = new QLineEdit(this);
    edtSearch->setObjectName(u"edtSearch"_s);
    edtSearch->setPlaceholderText(u"输入编号或名称查找"_s);
    edtSearch->setClearButtonEnabled(true);

    m_parties = new QStandardItemModel(0, 2, this);
    m_parties->setHorizontalHeaderLabels({u"编号"_s, u"名称"_s});
    m_filtered = new QSortFilterProxyModel(this);
    m_filtered->setSourceModel(m_parties);
    // Column -1 makes the filter search number and name alike.
    m_filtered->setFilterKeyColumn(-1);
    m_filtered->setFilterCaseSensitivity(Qt::CaseInsensitive);

    lvParties = new QTableView(this);
    lvParties->setObjectName(u"lvParties"_s);
    lvParties->setModel(m_filtered);
    lvParties->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvParties->setSelectionMode(QAbstractItemView::SingleSelection);
    lvParties->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvParties->verticalHeader()->hide();
    lvParties->horizontalHeader()->setStretchLastSection(true);
    lvParties->setColumnWidth(0, 110);

    btnAdd = new QPushButton(u"新增"_s, this);
    btnAdd->setObjectName(u"btnAdd"_s);
    // A focused auto-default button would take over Enter; switching this off leaves Enter to OK.
    btnAdd->setAutoDefault(false);
    btnAdd->setVisible(allowAdd);
    btnOK = new QPushButton(u"确定"_s, this);
    btnOK->setObjectName(u"btnOK"_s);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(u"取消"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    btnCancel->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnAdd);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(edtSearch);
    layout->addWidget(lvParties);
    layout->addLayout(buttons);
    resize(420, 460);

    connect(edtSearch, &QLineEdit::textChanged, this, &CounterpartyPicker::edtSearchChanged);
    connect(lvParties, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
    // setModel() installs a new selection model, so this connection must come after it.
    connect(lvParties->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &CounterpartyPicker::updateButtons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnAdd, &QPushButton::clicked, this, &CounterpartyPicker::btnAddClick);
    edtSearch->setFocus();
    updateButtons();
}

bool CounterpartyPicker::loadParties(QString &errorText)
{
    QVariant result;
    // The kind is escaped because a quote or ampersand in it would break the attribute; kind 1
    // gives lb="1".
    const QString params = u"<Param dsbh=\"\" lb=\""_s + XmlEscapeAttr(m_kind) + u"\"/>"_s;
    // A negative result means failure. The old rows are removed only after this check, so a failed
    // reload leaves the list as it was.
    if (BussinessMethod(u"GetJyds_List"_s, params, result, errorText) < 0)
        return false;
    m_parties->removeRows(0, m_parties->rowCount());
    for (const Party &party : partiesOf(result))
        addParty(party);
    // With an empty answer row 0 does not exist; nothing is selected then and OK is disabled.
    selectSourceRow(0);
    return true;
}

void CounterpartyPicker::addParty(const Party &party)
{
    m_parties->appendRow({new QStandardItem(party.number), new QStandardItem(party.name)});
}

// Takes the first exact match; an unknown number leaves the current row unchanged.
void CounterpartyPicker::selectNumber(const QString &number)
{
    for (int row = 0; row < m_parties->rowCount(); ++row) {
        if (m_parties->item(row, 0)->text() == number) {
            selectSourceRow(row);
            return;
        }
    }
}

void CounterpartyPicker::selectSourceRow(int row)
{
    // The index is invalid when the row does not exist or the filter hides it; the current row
    // then stays.
    const QModelIndex index = m_filtered->mapFromSource(m_parties->index(row, 0));
    if (index.isValid()) {
        lvParties->setCurrentIndex(index);
        lvParties->scrollTo(index);
    }
    updateButtons();
}

CounterpartyPicker::Party CounterpartyPicker::currentParty() const
{
    const QModelIndex current = lvParties->currentIndex();
    if (!current.isValid())
        return {};
    // The view's row counts only the visible parties. If the filter hides the first of two, view
    // row 0 maps to source row 1, and reading the model at 0 would return the wrong party.
    const int row = m_filtered->mapToSource(current).row();
    return {m_parties->item(row, 0)->text(), m_parties->item(row, 1)->text()};
}

void CounterpartyPicker::edtSearchChanged(const QString &text)
{
    // A fixed string takes characters such as "." and "*" literally, and blank input shows all
    // parties again.
    m_filtered->setFilterFixedString(text.trimmed());
    // Keep the current party when it still matches, else take the first match.
    if (!lvParties->currentIndex().isValid() && m_filtered->rowCount() > 0)
        lvParties->setCurrentIndex(m_filtered->index(0, 0));
    // When nothing matches, no row is current and OK is disabled.
    updateButtons();
}

void CounterpartyPicker::updateButtons()
{
    btnOK->setEnabled(lvParties->currentIndex().isValid());
}

void CounterpartyPicker::btnAddClick()
{
    // Lives outside the loop, so the typed number and name are still there when it is shown again
    // after a refusal.
    CounterpartyAddDialog dialog(u"新增"_s + m_kindLabel, this);
    while (bwExecModal(dialog) == QDialog::Accepted) {
        const QString params = u"<Param dsbh=\""_s + XmlEscapeAttr(dialog.number()) + u"\" name=\""_s
                               + XmlEscapeAttr(dialog.name()) + u"\" lb=\""_s + XmlEscapeAttr(m_kind) + u"\"/>"_s;
        QVariant result;
        QString errorText;
        if (BussinessMethod(u"Counterparty_Add"_s, params, result, errorText) < 0) {
            // Back to the dialog, so the user can correct what the services refused.
            if (!errorText.isEmpty())
                bwMsgBox(errorText, dialog.windowTitle(), MsgBoxFlag::IconWarning);
            continue;
        }
        const QList<Party> added = partiesOf(result);
        // The service may succeed without answering a party; the list then stays unchanged.
        if (added.isEmpty())
            return;
        addParty(added.first());
        // Must come before the selection: a search text that does not match the new party would
        // hide its row, and selectSourceRow() could not reach it. clear() updates the filter at
        // once through edtSearchChanged().
        edtSearch->clear();
        // addParty() appends, so the new party is the last source row.
        selectSourceRow(m_parties->rowCount() - 1);
        return;
    }
}
