/*
 * Runs the list screen for underwriting entries: it queries them for the chosen book, date range
 * and security, shows them with totals, and opens the dialogs that add, change, view, delete,
 * import or trace them. The shared list frame supplies the standard commands and calls back into
 * handlers set here for refresh, add, edit, delete and open. A change of any of the four filters
 * reloads both the list and the book's own accounts. The rows live in one data set, which the
 * grid, the totals, the command states, the delete and the change history all read. Setup has a
 * fixed order: columns and actions in the constructor, then the lookups and the first query in
 * FormCreate.
 */
#include "ziVoduzuzazaDaradForm.h"

#include "UnderwriteListTotals.h"

#include "ui_ziVoduzuzazaDaradForm.h"

#include "DataSet.h"
#include "ValueParser.h"
#include "Variant.h"
#include "FormScaling.h"
#include "HandleException.h"
#include "TAction.h"
#include "TActionLink.h"
#include "TActionList.h"
#include "TColumnEh.h"
#include "TDBGridColumnsEh.h"
#include "TDBGridEh.h"
#include "TDataSource.h"
#include "BussinessMethod.h"
#include "CurrentAccountBook.h"
#include "HostMessageEvent.h"
#include "TbwComboBook.h"
#include "XmlToRecordSet.h"
#include "TbwComboBoxValue.h"
#include "TbwvDateTimePicker.h"
#include "bwDateToStr.h"
#include "bwMsgBox.h"
#include "Base_ListFrame.h"
#include "ListFrameImages.h"
#include "bwExportUtils_NEW.h"
#include "bwPubUtils.h"
#include "EntryColumns.h"
#include "UnderwriteListRules.h"
#include "bwUnderwriteImportMemo.h"
#include "UnderwriteImport.h"
#include "UnderwriteImportScreen.h"
#include "ziVoduzuzazaDaradEditForm.h"
#include "UnderwriteHistoryForm.h"
#include "DisplayFormat.h"
#include "TPopupMenu.h"

#include <QFileInfo>
#include <QMouseEvent>

using namespace Qt::StringLiterals;
namespace Rules = UnderwriteListRules;

namespace {

// The grid column of a field, ignoring case; null when the grid has none.
TColumnEh *columnOf(TDBGridEh *grid, QStringView field)
{
    TDBGridColumnsEh &columns = grid->Columns();
    for (int i = 0; i < columns.Count(); ++i) {
        // Field names are compared without regard to case, so L_ID finds a column declared as
        // l_id. The first match wins.
        if (columns.Items(i)->FieldName().compare(field, Qt::CaseInsensitive) == 0)
            return columns.Items(i);
    }
    return nullptr;
}

} // namespace

// Builds the window and ends by calling FormCreate. That call comes last because FormCreate works
// on the columns, the actions and the filter handlers that are set up before it.
TUnderwriteTradeForm::TUnderwriteTradeForm(QWidget *owner)
    : TForm(owner)
    , m_ui(std::make_unique<Ui::UnderwriteTradeForm>())
    , m_adoUnderwriteTrade(new DataSet(this))
    , m_actionList(new TActionList(this))
    , m_acImp_Excel(new TAction(m_actionList))
    , m_acHistory(new TAction(m_actionList))
{
    m_ui->setupUi(this);
    ScaleFormResource(this, ScreenScale(this));
    QFont font(u"宋体"_s);
    font.setPixelSize(ScaledPixels(this, 12));
    setFont(font);

    // What the form resource fixes: the frame's data set, the grid columns, the
    // handlers of the controls and the import action.
    TBaseListFrame *frame = ListFrameUnderwriteTrade();
    // The frame reaches the rows through this data source. ListState reads the data set back from
    // here, so the command states follow whatever is connected.
    frame->dsData->setDataSet(m_adoUnderwriteTrade);
    frame->NacFind->setVisible(false);
    // These update handlers set the enabled state of the frame's own actions from the rows in the
    // list and the user's grant on the selected book.
    frame->acAdd->OnUpdate = [this](QObject *sender) { ListFrameUnderwriteTradeacAddUpdate(sender); };
    frame->acEdit->OnUpdate = [this](QObject *sender) { ListFrameUnderwriteTradeacEditUpdate(sender); };
    frame->acDel->OnUpdate = [this](QObject *sender) { ListFrameUnderwriteTradeacDelUpdate(sender); };
    frame->DBGridEh1->setTitleFont(font);
    CreateColumns();

    m_acImp_Excel->setObjectName(u"acImp_Excel"_s);
    m_acImp_Excel->setCaption(u"导入"_s);
    m_acImp_Excel->setHint(u"导入"_s);
    m_acImp_Excel->setImageIndex(ListFrameImage::Import);
    m_acImp_Excel->OnUpdate = [this](QObject *sender) { acImp_ExcelUpdate(sender); };
    m_acImp_Excel->OnExecute = [this](QObject *sender) { acImp_ExcelExecute(sender); };
    m_acHistory->setObjectName(u"acHistory"_s);
    m_acHistory->setCaption(u"修改记录"_s);
    m_acHistory->setHint(u"查看所选条目的修改记录"_s);
    m_acHistory->setImageIndex(ListFrameImage::View);
    m_acHistory->setShortCut(QKeySequence(Qt::CTRL | Qt::Key_H));
    m_acHistory->OnUpdate = [this](QObject *sender) { acHistoryUpdate(sender); };
    m_acHistory->OnExecute = [this](QObject *sender) { acHistoryExecute(sender); };
    // In the grid's menu, after the frame's own commands.
    auto *historyItem = new QAction(frame->PopupMenu1);
    historyItem->setObjectName(u"NacHistory"_s);
    frame->PopupMenu1->addAction(historyItem);
    // The menu item shares the action with its shortcut, so both run the same handler and follow
    // the same enabled state.
    TActionLink::bind(historyItem, m_acHistory, frame->ImageList);
    m_actionList->setImages(frame->ImageList);
    BindToolButtons();

    m_ui->cbZT->setBookType(u"用户账套"_s);
    m_ui->cbZT->setEntryID(0);
    m_ui->cbZT->setDropDownAutoWidth(true);
    m_ui->cbZqdm->setMatchText(true);
    m_ui->cbZqdm->setAutoComplete(false);
    m_ui->cbZqdm->setDropDownCount(16);
    // Securities are named by code, name and market: the list shows them whole.
    m_ui->cbZqdm->setDropDownAutoWidth(true);
    // One handler serves all four filters, because each of them is a parameter of the same list
    // query.
    const auto change = [this](QObject *sender) { cbZTChange(sender); };
    m_ui->cbZT->OnChange = change;
    m_ui->dtpBegin->OnChange = change;
    m_ui->dtpEnd->OnChange = change;
    m_ui->cbZqdm->OnChange = change;
    // The link label: blue, underlined, a hand over it; a click opens the instructions.
    QPalette linkColours = m_ui->Label2->palette();
    linkColours.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0xFF));
    m_ui->Label2->setPalette(linkColours);
    QFont linkFont = m_ui->Label2->font();
    linkFont.setUnderline(true);
    m_ui->Label2->setFont(linkFont);
    m_ui->Label2->setCursor(Qt::PointingHandCursor);
    // The label is turned into a link by filtering its mouse events; eventFilter below does the
    // click handling.
    m_ui->Label2->installEventFilter(this);

    FormCreate(this);
}

TUnderwriteTradeForm::~TUnderwriteTradeForm() = default;

TbwComboBook *TUnderwriteTradeForm::cbZT() const
{
    return m_ui->cbZT;
}
TbwvDateTimePicker *TUnderwriteTradeForm::dtpBegin() const
{
    return m_ui->dtpBegin;
}
TbwvDateTimePicker *TUnderwriteTradeForm::dtpEnd() const
{
    return m_ui->dtpEnd;
}
TbwComboBoxValue *TUnderwriteTradeForm::cbZqdm() const
{
    return m_ui->cbZqdm;
}
TBaseListFrame *TUnderwriteTradeForm::ListFrameUnderwriteTrade() const
{
    return m_ui->ListFrameUnderwriteTrade;
}

// Adds one grid column for each entry of the column table, with widths scaled to the screen. It
// must run before FormCreate, which looks columns up by field name to attach labels and alignment.
void TUnderwriteTradeForm::CreateColumns()
{
    TDBGridEh *grid = ListFrameUnderwriteTrade()->DBGridEh1;
    // The order of the table is the order on screen. The first three columns are frozen, so moving
    // an entry into or out of those places changes which columns stay in view.
    for (const EntryColumns::ListColumn &c : EntryColumns::kListColumns) {
        TColumnEh *column = grid->Columns().Add();
        column->setFieldName(c.field.toString());
        column->Title()->setCaption(c.title.toString());
        column->Title()->setAlignment(Qt::AlignCenter);
        column->setWidth(ScaledPixels(this, c.width));
    }
    // Date, code and name tell the rows apart: printed bands of columns repeat them.
    grid->setFrozenCols(3);
}

// Ties the toolbar to the frame's actions and to the import action, with pictures from the frame's
// image list. The import action must already exist, and the image index set on it refers to that
// same list.
void TUnderwriteTradeForm::BindToolButtons()
{
    TBaseListFrame *frame = ListFrameUnderwriteTrade();
    const TImageList *images = frame->ImageList;
    TActionLink::bind(m_ui->ToolButton3, frame->acOpen, images);
    TActionLink::bind(m_ui->tbAdd, frame->acAdd, images);
    TActionLink::bind(m_ui->tbEdit, frame->acEdit, images);
    TActionLink::bind(m_ui->tbDel, frame->acDel, images);
    TActionLink::bind(m_ui->ToolButton2, frame->acRefresh, images);
    TActionLink::bind(m_ui->ToolButton8, frame->acFind, images);
    TActionLink::bind(m_ui->ToolButton5, m_acImp_Excel, images);
    TActionLink::bind(m_ui->btnClose, frame->acClose, images);
    for (QToolButton *button : m_ui->ToolBar1->findChildren<QToolButton *>())
        button->setIconSize(QSize(16, 16));
}

// Connects the frame, fills the lookups and runs the first query. The coded columns get their
// labels before the first rows arrive, and the default date range is set before the query that
// uses it.
void TUnderwriteTradeForm::FormCreate(QObject *)
{
    TBaseListFrame *frame = ListFrameUnderwriteTrade();
    // The frame: its key, its refresh and the entry commands; the view command shows
    // once its handler is set.
    frame->setLookField(u"L_ID"_s);
    // The frame runs these callbacks for its commands. The add, edit and delete callbacks return
    // true when the entry was really stored or removed, and false when the user cancelled or the
    // service refused.
    frame->OnRefresh = [this](DataSet *&dataSet) { ListFrameUnderwriteTradeRefresh(dataSet); };
    frame->OnAddNode = [this](QVariant &NodeID) { return ListFrameUnderwriteTradeAddNode(NodeID); };
    frame->OnEditNode = [this](const QVariant &NodeID) { return ListFrameUnderwriteTradeEditNode(NodeID); };
    frame->OnDelNode = [this](const QVariant &NodeID) { return ListFrameUnderwriteTradeDelNode(NodeID); };
    frame->setOnOpenNode([this](const QVariant &NodeID) { return ListFrameUnderwriteTradeOpenNode(NodeID); });
    frame->setSortEnabled(true);
    // Each user's columns and sort come back at the next start; the columns can be
    // hidden from the grid's menu.
    frame->setColVisibility(true);
    frame->setLayoutName(u"UnderwriteTradeForm"_s);
    frame->RestoreLayout();

    // The full account date, which drops the time of day the resource carries.
    dtpBegin()->setDate(GetAccountDate());
    dtpEnd()->setDate(GetAccountDate());

    // Coded columns show their labels.
    TDBGridEh *grid = frame->DBGridEh1;
    // Keys and labels are paired by position: the code at place 2 of the key list shows the label
    // at place 2 of the pick list. A field without a column is skipped.
    for (const Rules::CodeLabels &list : Rules::FixedCodeLabels()) {
        if (TColumnEh *column = columnOf(grid, list.field)) {
            column->setKeyList(list.codes);
            column->setPickList(list.labels);
        }
    }
    // The market labels come from the dictionary and not from the fixed lists, so they are loaded
    // when the window is created.
    if (TColumnEh *column = columnOf(grid, Rules::MarketColumn())) {
        QStringList keys;
        QStringList labels;
        LoadDictionary(EntryColumns::kMarketDictionary.toString(), &keys, &labels);
        column->setKeyList(keys);
        column->setPickList(labels);
    }
    for (const QString &field : Rules::LabelColumns()) {
        if (TColumnEh *column = columnOf(grid, field))
            column->setAlignment(Qt::AlignLeft);
    }
    if (TColumnEh *column = columnOf(grid, Rules::CounterpartyColumn())) {
        // Starts from what the column already holds, because LoadCounterparties appends. If that
        // call fails, the lists go back to the column unchanged apart from the entry for no
        // counterparty.
        QStringList keys = column->KeyList();
        QStringList labels = column->PickList();
        LoadCounterparties(&keys, &labels);
        // An entry without counterparty shows an empty cell, not its code.
        if (!keys.contains(Rules::NoCounterparty())) {
            // Both lists grow together. A key without its label would shift the pairing of
            // everything appended after it.
            keys.append(Rules::NoCounterparty());
            labels.append(QString());
        }
        column->setKeyList(keys);
        column->setPickList(labels);
    }

    // The export and print actions on their tool buttons.
    CreateReportActions();

    // The securities filter, with its full list kept in reserve for typing.
    // The same securities go to the editors this screen opens.
    const StockChoices::Lists &stocks = FStockChoices.current();
    // Labels and values come from the same lists and must stay in step, because the chosen label's
    // position picks the code that the query receives.
    cbZqdm()->setItems(stocks.labels);
    cbZqdm()->setValues(stocks.keys);
    cbZqdm()->setReserveValues(stocks.keys);
    cbZqdm()->setReserveItems(stocks.labels);

    // The default range; the account date is read afresh for each end.
    dtpBegin()->setDate(Rules::DefaultDateRange(GetAccountDate()).begin);
    dtpEnd()->setDate(Rules::DefaultDateRange(GetAccountDate()).end);

    // The first list and the book's own accounts.
    cbZTChange(this);

    // The import's lookups: every security (a failure stops here), every counterparty.
    QVariant result;
    QString errorText;
    // A negative return means failure. With an error text the message is shown and the method
    // ends, so the counterparties are not loaded; without one, nothing is shown and the
    // counterparties are still requested.
    if (BussinessMethod(u"Stock_List"_s, Rules::StockListParams(), result, errorText) >= 0) {
        // The service may answer with a ready recordset or with XML. The first is taken as it is,
        // the second is parsed into the same member.
        if (result.metaType() == QMetaType::fromType<RecordsetPtr>())
            FStockList = result.value<RecordsetPtr>();
        else
            XmlToRecordSet(result, FStockList);
    } else if (!errorText.isEmpty()) {
        bwMsgBox(errorText, windowTitle(), MsgBoxFlag::IconWarning);
        return;
    }
    if (BussinessMethod(u"GetJyds_List"_s, Rules::CounterpartyListParams(), result, errorText) >= 0) {
        XmlToRecordSet(result, FCounterpartyList);
    } else if (!errorText.isEmpty()) {
        bwMsgBox(errorText, windowTitle(), MsgBoxFlag::IconWarning);
    }
}

// Creates the export and print actions and binds them to their buttons. Both are pointed at the
// grid, so they work from its columns and not from a separate query.
void TUnderwriteTradeForm::CreateReportActions()
{
    const TImageList *images = ListFrameUnderwriteTrade()->ImageList;
    actExportExcel = new TRepExportExcel(this);
    actExportExcel->setObjectName(u"actExportExcel"_s);
    actExportExcel->setCaption(u"导出Excel"_s);
    actExportExcel->setHint(u"导出到Excel"_s);
    actExportExcel->setImageIndex(ListFrameImage::Export);
    actExportExcel->setSaveFileDlg(true);
    actExportExcel->setReportTitle(u"承分销业务"_s);
    actExportExcel->setShowTitle(true);
    TActionLink::bind(m_ui->btnExcel, actExportExcel, images);
    // Binding shows the action's caption; the button keeps its own.
    m_ui->btnExcel->setText(u"导出"_s);

    actReportPrint = new TRepPrintAction(this);
    actReportPrint->setObjectName(u"actReportPrint"_s);
    actReportPrint->setCaption(u"打印"_s);
    actReportPrint->setHint(u"打印"_s);
    actReportPrint->setImageIndex(ListFrameImage::Print);
    actReportPrint->setReportTitle(u"承分销业务"_s);
    actReportPrint->setShowTitle(true);
    TActionLink::bind(m_ui->btnPrint, actReportPrint, images);

    actExportExcel->setReportView(ListFrameUnderwriteTrade()->DBGridEh1);
    actReportPrint->setReportView(ListFrameUnderwriteTrade()->DBGridEh1);
}

// Gives the filter lines for a report: book, date range and security. With no security chosen the
// last line reads 证券代码：全部; otherwise runs of spaces in the combo's text are reduced to one.
QStringList TUnderwriteTradeForm::ReportFilters() const
{
    const QString security = cbZqdm()->Value().isEmpty() ? u"全部"_s : cbZqdm()->Text().simplified();
    return {u"账套："_s + cbZT()->currentText(),
            u"日期："_s + dtpBegin()->Date().date().toString(u"yyyy-MM-dd"_s) + u" 至 "_s
                + dtpEnd()->Date().date().toString(u"yyyy-MM-dd"_s),
            u"证券代码："_s + security};
}

// Reloads what depends on the filters. The own accounts are requested by book alone, but since all
// four filters arrive here they are also reloaded after a change of date or security.
void TUnderwriteTradeForm::cbZTChange(QObject *)
{
    ListFrameUnderwriteTrade()->RefreshList();
    LoadAccountCodes();
}

// Queries the entries for the current filters and puts them into the form's own data set, which
// the grid already shows; the parameter is therefore left alone. A failed call or an answer
// without rows object returns early, so the previous rows and totals stay on screen.
void TUnderwriteTradeForm::ListFrameUnderwriteTradeRefresh(DataSet *&)
{
    const QString params =
        Rules::ListQueryParams({cbZT()->Value(), dtpBegin()->Date(), dtpEnd()->Date(), cbZqdm()->Value()});
    QVariant result;
    QString errorText;
    if (BussinessMethod(u"UnderwriteTrade_List"_s, params, result, errorText) < 0) {
        if (!errorText.isEmpty())
            bwMsgBox(errorText, Rules::ListFailedTitle(), MsgBoxFlag::IconWarning);
        return;
    }
    RecordsetPtr rows;
    XmlToRecordSet(result, rows);
    if (!rows)
        return;
    m_adoUnderwriteTrade->setRecordset(rows);
    m_adoUnderwriteTrade->setSort(u"d_rq"_s);
    // Applied after each load, since the fields belong to the recordset just set. HistoryDisplay
    // reads the same format back, so amounts look alike in the list and in the change history.
    for (const QString &name : Rules::MoneyColumns()) {
        if (Field *field = m_adoUnderwriteTrade->findField(name); field && field->isNumeric())
            field->setDisplayFormat(EntryColumns::kMoneyFormat.toString());
    }
    ShowTotals();
}

// Adds up the rows held in memory, without another call to the service. It has to follow every
// change of the recordset; with no recordset the label is emptied.
void TUnderwriteTradeForm::ShowTotals()
{
    const RecordsetPtr shown = m_adoUnderwriteTrade->recordset();
    m_ui->lblTotals->setText(shown ? UnderwriteListTotals::Text(UnderwriteListTotals::Of(*shown)) : QString());
}

QString TUnderwriteTradeForm::TotalsText() const
{
    return m_ui->lblTotals->text();
}

bool TUnderwriteTradeForm::ListFrameUnderwriteTradeAddNode(QVariant &NodeID)
{
    // The selected book goes along as the new entry's book, and the key is passed by reference so
    // that the dialog can hand it back to the frame. The securities are shared to spare the dialog
    // loading its own.
    if (NewUnderwriteTrade(NodeID, cbZT()->Value(), &FStockChoices))
        return true;
    // The grants may have changed since the list was loaded: 新建 follows them again.
    cbZT()->Refresh();
    return false;
}

// Opens the editor on the entry. A plain cancel changes nothing in the list; a save refused
// because the entry had changed meanwhile still returns false, but refreshes that entry first.
bool TUnderwriteTradeForm::ListFrameUnderwriteTradeEditNode(const QVariant &NodeID)
{
    bool changedMeanwhile = false;
    if (EditUnderwriteTrade(NodeID, &FStockChoices, &changedMeanwhile))
        return true;
    // A save refused because another desk changed the entry: the list shows what is stored.
    if (changedMeanwhile)
        ListFrameUnderwriteTrade()->RefreshNode(NodeID);
    return false;
}

bool TUnderwriteTradeForm::ListFrameUnderwriteTradeOpenNode(const QVariant &NodeID)
{
    return ViewUnderwriteTrade(NodeID, &FStockChoices);
}

// Asks for confirmation, then deletes the entry in the revision the list shows. A result of zero
// or more is success; a negative one shows the service's reason, if any, and returns false.
bool TUnderwriteTradeForm::ListFrameUnderwriteTradeDelNode(const QVariant &NodeID)
{
    if (bwMsgBox(u"请确认是否删除承分销业务条目?"_s, u"确认删除"_s, MsgBoxFlag::Confirm) != MsgBoxAnswer::Ok)
        return false;
    const int id = Variant::toInt(NodeID);
    // The revision is taken from the listed row, so the service can tell whether the user decided
    // on the current state of the entry. Without a recordset an empty revision is sent.
    const RecordsetPtr listed = m_adoUnderwriteTrade->recordset();
    QVariant result;
    QString errorText;
    const int code = BussinessMethod(u"UnderwriteTrade_Del"_s,
                                     Rules::DeleteParams(id, listed ? Rules::ListedRevision(*listed, id) : QString()),
                                     result, errorText);
    if (code >= 0)
        return true;
    if (!errorText.isEmpty())
        bwMsgBox(errorText, Rules::DeleteFailedTitle(), MsgBoxFlag::IconWarning);
    // Another desk changed or removed the entry since the list was loaded: the list
    // shows what is stored now, the cursor on the entry or where it stood.
    if (code == kBussinessChangedMeanwhile)
        ListFrameUnderwriteTrade()->RefreshNode(NodeID);
    return false;
}

// Appends the counterparties' codes and names to the caller's lists, one pair per row. Either
// pointer may be null when only the other list is wanted. On failure nothing is appended.
void TUnderwriteTradeForm::LoadCounterparties(QStringList *keys, QStringList *labels)
{
    QVariant result;
    QString errorText;
    if (BussinessMethod(u"GetJyds_List"_s, Rules::CounterpartyColumnParams(), result, errorText) < 0) {
        if (!errorText.isEmpty())
            bwMsgBox(errorText, Rules::CounterpartyFailedTitle(), MsgBoxFlag::IconWarning);
        return;
    }
    RecordsetPtr rows;
    XmlToRecordSet(result, rows);
    if (!rows)
        return;
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        if (keys)
            keys->append(Variant::toText(rows->value(u"vc_dsbh")));
        if (labels)
            labels->append(Variant::toText(rows->value(u"vc_name")));
    }
}

bool TUnderwriteTradeForm::LoadAccountCodes()
{
    QVariant result;
    QString errorText;
    if (BussinessMethod(u"UnderwriteTrade_AccountCode_List"_s, Rules::AccountCodeParams(cbZT()->Value()), result,
                        errorText)
        >= 0) {
        // Dropped before parsing, so the accounts of the previously selected book cannot remain
        // behind the new answer.
        FAccountCodeList.reset();
        XmlToRecordSet(result, FAccountCodeList);
        return true;
    }
    // A failure without a text counts as handled: there is nothing to tell the user, and the
    // caller gets true.
    if (errorText.isEmpty())
        return true;
    bwMsgBox(errorText, Rules::AccountCodeFailedTitle(), MsgBoxFlag::IconWarning);
    return false;
}

// Sorts the list into three states for the command rules: no data set or a closed one is
// NotLoaded, an open one without rows is Empty, anything else is WithRows.
UnderwriteListRules::ListState TUnderwriteTradeForm::ListState() const
{
    const DataSet *dataSet = ListFrameUnderwriteTrade()->dsData->dataSet();
    if (!dataSet || !dataSet->active())
        return Rules::ListState::NotLoaded;
    return dataSet->isEmpty() ? Rules::ListState::Empty : Rules::ListState::WithRows;
}

// The combo's value is text, the grant is looked up by number. A value of 12 asks for the grant on
// book 12; one that is not a number gives 0.
int TUnderwriteTradeForm::SelectedBookGrant() const
{
    bool ok = false;
    const int book = cbZT()->Value().toInt(&ok);
    return ok ? cbZT()->GetBookGrant(book) : 0;
}

void TUnderwriteTradeForm::ListFrameUnderwriteTradeacAddUpdate(QObject *Sender)
{
    if (auto *action = qobject_cast<TAction *>(Sender))
        action->setEnabled(Rules::AddAllowed(ListState(), [this] { return SelectedBookGrant(); }));
}

void TUnderwriteTradeForm::ListFrameUnderwriteTradeacEditUpdate(QObject *Sender)
{
    if (auto *action = qobject_cast<TAction *>(Sender))
        action->setEnabled(Rules::EditAllowed(ListState(), [this] { return SelectedBookGrant(); }));
}

void TUnderwriteTradeForm::ListFrameUnderwriteTradeacDelUpdate(QObject *Sender)
{
    if (auto *action = qobject_cast<TAction *>(Sender))
        action->setEnabled(Rules::DeleteAllowed(ListState(), [this] { return SelectedBookGrant(); }));
}

void TUnderwriteTradeForm::acImp_ExcelUpdate(QObject *Sender)
{
    // Unlike the entry commands, the import does not look at the list's state: it depends on the
    // grant alone, so it can also fill a book that shows no entries.
    if (auto *action = qobject_cast<TAction *>(Sender))
        action->setEnabled(Rules::ImportAllowed([this] { return SelectedBookGrant(); }));
}

void TUnderwriteTradeForm::acImp_ExcelExecute(QObject *)
{
    // The list is reloaded whichever way the import ends, also when it raised.
    try {
        ImportFromExcel();
    } catch (...) {
        ListFrameUnderwriteTrade()->RefreshList();
        throw;
    }
    ListFrameUnderwriteTrade()->RefreshList();
}

// Takes the user from file choice through confirmation to the stored rows. Cancelling the file
// dialog or the confirmation ends it before the workbook is read.
void TUnderwriteTradeForm::ImportFromExcel()
{
    QString fileName;
    if (!SelectImportFile(fileName))
        return;
    UnderwriteImportScreenHost host;
    // The importer works with the lookups this window loaded earlier: securities and
    // counterparties from FormCreate, own accounts from the last filter change.
    UnderwriteImport import(host, {FStockList, FCounterpartyList, FAccountCodeList});
    if (!import.ConfirmImport(cbZT()->Value(), bwDateToStr(dtpEnd()->Date()), windowTitle()))
        return;

    RecordsetPtr rows;
    QString errorText;
    // Set by the loader to tell one kind of failure apart: values found below the range that is
    // read. The message is then reworded; other errors are shown as they come.
    bool valuesBelow = false;
    if (!LoadExcelFile(UnderwriteImport::kWorkbookQuery, fileName, false, rows, errorText, &valuesBelow)
        && !errorText.isEmpty()) {
        bwMsgBox(valuesBelow ? UnderwriteImport::RowsBelowRangeText(errorText) : errorText, u"导入数据"_s,
                 MsgBoxFlag::IconWarning);
        return;
    }
    // Also catches a load that failed without an error text, which passes the check above.
    if (!rows)
        return;
    // Lives until the method returns and so spans the whole import. It is created after the
    // dialogs and the file reading are done.
    const ImportWaitGuard guard;
    // The batch records the file's name, as bwctl's do.
    import.ImportRecords(*rows, cbZT()->Value(), QFileInfo(fileName).fileName(), windowTitle());
}

void TUnderwriteTradeForm::acHistoryUpdate(QObject *Sender)
{
    if (auto *action = qobject_cast<TAction *>(Sender))
        action->setEnabled(ListState() == Rules::ListState::WithRows);
}

void TUnderwriteTradeForm::acHistoryExecute(QObject *)
{
    QVariant NodeID;
    // The entry under the cursor is the one whose history opens; acHistoryUpdate enables the
    // command only while the list has rows.
    ListFrameUnderwriteTrade()->GetNodeID(NodeID);
    ShowUnderwriteHistory(cbZT()->Value(), NodeID, HistoryDisplay());
}

// Gives the history window the list's own captions, labels and number formats, so a field reads
// the same in both. The functions keep plain pointers to the grid and the data set and must not be
// called once this form is gone.
UnderwriteHistoryRules::FieldDisplay TUnderwriteTradeForm::HistoryDisplay() const
{
    TDBGridEh *grid = ListFrameUnderwriteTrade()->DBGridEh1;
    UnderwriteHistoryRules::FieldDisplay display;
    display.title = [grid](const QString &field) {
        const TColumnEh *column = columnOf(grid, field);
        return column ? column->Title()->Caption() : QString();
    };
    const DataSet *rows = m_adoUnderwriteTrade;
    display.text = [grid, rows](const QString &field, const QString &value) {
        const TColumnEh *column = columnOf(grid, field);
        // A field the list has no column for keeps its stored text, as does an empty value.
        if (!column || value.isEmpty())
            return value;
        // Labels come before number formats, because a code can be numeric too. With keys 1 and 2
        // and labels A and B, the value 2 is found at place 1 and shown as B.
        const qsizetype at = column->KeyList().indexOf(value);
        if (at >= 0 && at < column->PickList().size())
            return column->PickList().at(at);
        if (const Field *f = rows->findField(field); f && f->isNumeric() && !f->displayFormat().isEmpty()) {
            // The stored text read as the exact decimal it is: a double would drop digits.
            Decimal number;
            if (ValueParser::parseDecimal(QStringView(value), number) == ValueParser::Status::Ok)
                return DisplayFormat::formatDecimal(f->displayFormat(), number);
        }
        return value;
    };
    return display;
}

void TUnderwriteTradeForm::Label2Click(QObject *)
{
    ShowUnderwriteImportMemo();
}

// Follows a change of book made in the host. Only the request to select the current book is acted
// on; other values of the parameter are ignored.
void TUnderwriteTradeForm::WMBookChanged(qintptr wParam)
{
    if (wParam == HostMessageEvent::SelectCurrentBook)
        cbZT()->SelectBook(CurrentAccountBook());
}

bool TUnderwriteTradeForm::event(QEvent *event)
{
    if (event->type() == HostMessageEvent::Type) {
        const auto *message = static_cast<HostMessageEvent *>(event);
        if (message->msg() == HostMessageEvent::BookChanged)
            RunHandler([&] { WMBookChanged(message->wParam()); });
        // Host messages end here, including those with no handler in this form; they are not
        // passed on to the base class.
        return true;
    }
    return TForm::event(event);
}

bool TUnderwriteTradeForm::eventFilter(QObject *watched, QEvent *event)
{
    // A click counts when the left button is released inside the label, so dragging off it before
    // letting go cancels. The position is relative to the label, which is why it can be tested
    // against the label's own rectangle.
    if (watched == m_ui->Label2 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
        && m_ui->Label2->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
        RunHandler([this] { Label2Click(m_ui->Label2); });
        return true;
    }
    return TForm::eventFilter(watched, event);
}
