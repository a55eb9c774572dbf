#include "ziVoduzuzazaDaradEditForm.h"

#include "ui_ziVoduzuzazaDaradEditForm.h"

#include "DateTime.h"
#include "Recordset.h"
#include "Variant.h"
#include "ControlProperties.h"
#include "FormScaling.h"
#include "HandleException.h"
#include "TComboEdit.h"
#include "TCurrencyEdit.h"
#include "TMemo.h"
#include "BussinessMethod.h"
#include "TbwComboBook.h"
#include "XmlEscapeAttr.h"
#include "XmlToRecordSet.h"
#include "TbwComboBoxValue.h"
#include "TbwvDateTimePicker.h"
#include "bwDateToStr.h"
#include "bwExecModal.h"
#include "bwMsgBox.h"
#include "bwPubUtils.h"
#include "EntryCodes.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace Qt::StringLiterals;
using namespace UnderwriteEditRules;

static void initResources()
{
    Q_INIT_RESOURCE(ziVoduzuzazaDaradEditForm);
}

namespace {

constexpr int kWarning = MsgBoxFlag::IconWarning;

void fillCodeItems(TbwComboBoxValue *combo, const QList<CodeItem> &items)
{
    for (const CodeItem &item : items)
        combo->AddItem(item.caption, item.value);
}

// Two decimals at least, and every decimal that the money rule keeps. No range: what
// was typed stays, and the save names what the rule refuses.
void setUpNumber(TCurrencyEdit *edit)
{
    edit->setDisplayFormat(QString::fromUtf16(kMoneyFormat));
}

void setUpList(TbwComboBoxValue *combo)
{
    combo->setComboStyle(TbwComboBoxValue::csDropDownList);
    combo->setDropDownCount(16);
    SetControlColor(combo, SystemWindowColor());
}

// The fixed height of a band of the form resource.
int bandHeight(const QWidget *band)
{
    return band->minimumHeight();
}

// The first record of a service's rowset answer; null when there is none.
RecordsetPtr firstRecord(const QVariant &result)
{
    RecordsetPtr rows;
    XmlToRecordSet(result, rows);
    if (!rows || rows->recordCount() <= 0)
        return nullptr;
    rows->moveFirst();
    return rows;
}

} // namespace

TUnderwriteTradeEditForm::TUnderwriteTradeEditForm(QWidget *owner, StockChoices *stocks)
    : TBaseDialogForm(owner, DeferCreate{})
    , m_ui(std::make_unique<Ui::TUnderwriteTradeEditForm>())
    , m_stocks(stocks ? stocks : &m_ownStocks)
{
    initResources();
    auto *holder = new QWidget(this);
    m_ui->setupUi(holder);
    ScaleFormResource(holder, ScreenScale(this));
    Ui::TUnderwriteTradeEditForm &ui = *m_ui;
    panel_1 = ui.panel_1;
    Label1 = ui.Label1;
    Label2 = ui.Label2;
    cbZqdm = ui.cbZqdm;
    Label3 = ui.Label3;
    cbZT = ui.cbZT;
    dtpDate = ui.dtpDate;
    Label4 = ui.Label4;
    Label5 = ui.Label5;
    edtZqmc = ui.edtZqmc;
    gpbKind = ui.gpbKind;
    rdbKind1 = ui.rdbKind1;
    rdbKind2 = ui.rdbKind2;
    rdbKind3 = ui.rdbKind3;
    rdbKind4 = ui.rdbKind4;
    rdbKind5 = ui.rdbKind5;
    panel_2 = ui.panel_2;
    Label7 = ui.Label7;
    edtSL = ui.edtSL;
    Label8 = ui.Label8;
    edtFY = ui.edtFY;
    panel_3 = ui.panel_3;
    Label6 = ui.Label6;
    edtJE = ui.edtJE;
    Label9 = ui.Label9;
    cbCxs = ui.cbCxs;
    Label10 = ui.Label10;
    cbTj = ui.cbTj;
    lblJsfs = ui.lblJsfs;
    cbJsfs = ui.cbJsfs;
    panel_4 = ui.panel_4;
    Label12 = ui.Label12;
    Label13 = ui.Label13;
    edtJYDS = ui.edtJYDS;
    cbBfzh = ui.cbBfzh;
    panel_5 = ui.panel_5;
    memNote = ui.memNote;
    Label14 = ui.Label14;
    rdbKind6 = ui.rdbKind6;
    rdbKind7 = ui.rdbKind7;
    rdbKind8 = ui.rdbKind8;
    AddBands(holder);

    // The business types' buttons, in the order of the codes: caption and Tag from there.
    for (const EntryCodes::BusinessType &type : EntryCodes::kBusinessTypes) {
        if (auto *button = gpbKind->findChild<QRadioButton *>(type.button.toString())) {
            button->setText(type.code.editorItem.toString());
            button->setProperty("Tag", type.code.number());
            FKindButtons.append(button);
        }
    }

    // What the form resource fixes beyond positions.
    setClientWidth(ScaledPixels(this, 610));
    setClientHeight(ScaledPixels(this, 458));
    setWindowTitle(ModeCaption(emNew));
    LabelTitle->setText(windowTitle());
    LabelDesc->setText(QString::fromUtf16(kDescription));

    cbZT->setBookType(u"用户账套"_s);
    cbZT->setEntryID(0);
    cbZT->setDropDownAutoWidth(true);
    SetControlColor(cbZT, SystemWindowColor());
    cbZqdm->setComboStyle(TbwComboBoxValue::csDropDown);
    cbZqdm->setAutoComplete(false);
    cbZqdm->setMatchText(true);
    cbZqdm->setDropDownCount(16);
    SetControlColor(edtZqmc, ColorFromTColor(ReadOnlyColor));
    // A box nobody can type into is no stop of Tab or Enter.
    SetTabStop(edtZqmc, false);
    for (TCurrencyEdit *edit : {edtFY, edtSL, edtJE})
        setUpNumber(edit);
    for (TbwComboBoxValue *combo : {cbCxs, cbTj, cbJsfs, cbBfzh})
        setUpList(combo);
    fillCodeItems(cbCxs, RoleItems());
    fillCodeItems(cbTj, ChannelItems());
    fillCodeItems(cbJsfs, SettlementItems());
    cbCxs->setItemIndex(0);
    cbTj->setItemIndex(2);
    cbJsfs->setItemIndex(-1);

    QFont sansSerif(u"MS Sans Serif"_s);
    sansSerif.setPixelSize(ScaledPixels(this, 12));
    edtJYDS->setFont(sansSerif);
    cbBfzh->setFont(sansSerif);
    edtJYDS->setDirectInput(false);
    edtJYDS->setGlyph(TransparentBitmap(u":/ziVoduzuzazaDaradEditForm/edtJYDS"_s)
                          .scaled(ScaledPixels(this, 16), ScaledPixels(this, 16)));
    memNote->setMaxLength(400);

    // Handlers of the form resource. Each runs through the default error display.
    cbZT->OnChange = [this](QObject *sender) { RunHandler([&] { cbZTChange(sender); }); };
    cbZqdm->OnChange = [this](QObject *sender) { RunHandler([&] { cbZqdmChange(sender); }); };
    edtJYDS->OnButtonClick = [this](QObject *sender) { RunHandler([&] { edtJYDSButtonClick(sender); }); };
    for (QRadioButton *button : kindButtons()) {
        // Checking a button that was not checked, by the user or by code, is its click.
        // Tab reaches the group on its checked button, where the arrow keys choose the type.
        connect(button, &QRadioButton::toggled, this, [this, button](bool checked) {
            SetTabStop(button, checked);
            if (checked)
                RunHandler([&] { rdbKind1Click(button); });
        });
        SetTabStop(button, button->isChecked());
    }
    connect(BBtnOK, &QPushButton::clicked, this, [this] { RunHandler([&] { BBtnOKClick(BBtnOK); }); });

    // Repeat entry: a button left of 确定, first of the footer's tab order, and Ctrl+Enter.
    BBtnSaveNew = new QPushButton(u"保存并新增"_s, PanelFoot);
    BBtnSaveNew->setObjectName(u"BBtnSaveNew"_s);
    BBtnSaveNew->setAutoDefault(false);
    BBtnSaveNew->resize(ScaledPixels(this, 90), BBtnOK->height());
    SetTabOrder(BBtnSaveNew, 0);
    BBtnOK->installEventFilter(this);
    connect(BBtnSaveNew, &QPushButton::clicked, this, [this] { RunHandler([&] { BBtnSaveNewClick(BBtnSaveNew); }); });
    FSaveNewKey = new QAction(this);
    FSaveNewKey->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    FSaveNewKey->setShortcutContext(Qt::WindowShortcut);
    connect(FSaveNewKey, &QAction::triggered, this, [this] {
        if (BBtnSaveNew->isVisible() && BBtnSaveNew->isEnabled())
            BBtnSaveNew->click();
    });
    addAction(FSaveNewKey);

    FormCreate(this);
    placeSaveNew();
}

TUnderwriteTradeEditForm::~TUnderwriteTradeEditForm() = default;

bool TUnderwriteTradeEditForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == BBtnOK && event->type() == QEvent::Move)
        placeSaveNew();
    return TBaseDialogForm::eventFilter(watched, event);
}

void TUnderwriteTradeEditForm::placeSaveNew()
{
    const int gap = BBtnCancel->x() - BBtnOK->x() - BBtnOK->width();
    BBtnSaveNew->move(BBtnOK->x() - gap - BBtnSaveNew->width(), BBtnOK->y());
}

QList<QRadioButton *> TUnderwriteTradeEditForm::kindButtons() const
{
    return FKindButtons;
}

void TUnderwriteTradeEditForm::FormCreate(QObject *Sender)
{
    TBaseDialogForm::FormCreate(Sender);
    FJydsID.clear();
    rdbKind2->setChecked(true);
    dtpDate->setDate(GetAccountDate());

    // The lists are shared, not copied: a market of tens of thousands of securities
    // costs the dialog nothing while it is unchanged.
    const StockChoices::Lists &stocks = m_stocks->current();
    cbZqdm->setItems(stocks.labels);
    cbZqdm->setValues(stocks.keys);
    cbZqdm->setReserveValues(stocks.keys);
    cbZqdm->setReserveItems(stocks.labels);
    FStockNames = stocks.names;

    cbZTChange(this);
}

void TUnderwriteTradeEditForm::SetEditMode(int mode)
{
    FEditMode = mode;
    BBtnSaveNew->setVisible(mode == emNew);
    if (const QString caption = ModeCaption(mode); !caption.isEmpty())
        setWindowTitle(caption);
    LabelTitle->setText(windowTitle());
    LabelDesc->setText(QString::fromUtf16(kDescription));
}

int TUnderwriteTradeEditForm::GetBusinessType() const
{
    for (const QRadioButton *button : kindButtons()) {
        if (button->isChecked())
            return button->property("Tag").toInt();
    }
    return 0;
}

void TUnderwriteTradeEditForm::SetBusinessType(int code)
{
    for (QRadioButton *button : kindButtons()) {
        if (button->property("Tag").toInt() == code) {
            button->setChecked(true);
            return;
        }
    }
}

void TUnderwriteTradeEditForm::rdbKind1Click(QObject *Sender)
{
    if (auto *button = qobject_cast<QRadioButton *>(Sender))
        ApplyBusinessType(button);
}

void TUnderwriteTradeEditForm::ApplyBusinessType(QRadioButton *button)
{
    const FieldRules rules = RulesFor(button->property("Tag").toInt(), FEditMode);
    // 1. Fee and quantity band, with the settlement method of the amount band.
    panel_2->setVisible(rules.feeBand);
    cbJsfs->setVisible(rules.feeBand);
    lblJsfs->setVisible(rules.feeBand);
    // 2. Channel; a security sold off-exchange only keeps it locked under every type.
    if (FOffExchangeOnly)
        lockChannelOffExchange();
    else
        applyChannelRule(rules);
    // 3. Counterparty band.
    panel_4->setVisible(rules.counterpartyBand);
    // 4. Fee.
    if (rules.feeLocked) {
        SetControlReadOnly(edtFY, true);
        edtFY->setValue(Decimal());
    } else {
        SetControlReadOnly(edtFY, false);
    }
    // 5. View mode.
    if (rules.lockForView)
        SetControlsReadOnly({cbTj, edtFY}, true);
    // 6. Height: the bands shown, by their own flags.
    int height = bandHeight(PanelHead) + bandHeight(PanelFoot);
    for (const QWidget *band : {panel_1, panel_2, panel_3, panel_4, panel_5}) {
        if (!band->isHidden())
            height += bandHeight(band);
    }
    setClientHeight(height);
}

void TUnderwriteTradeEditForm::applyChannelRule(const FieldRules &rules)
{
    if (rules.channelFree) {
        cbTj->setReadOnly(false);
        SetTabStop(cbTj, true);
        SetControlColor(cbTj, SystemWindowColor());
    } else {
        lockChannelOffExchange();
    }
}

void TUnderwriteTradeEditForm::lockChannelOffExchange()
{
    cbTj->setValue(EntryCodes::kOffExchange.toString());
    cbTj->setReadOnly(true);
    SetTabStop(cbTj, false);
    SetControlColor(cbTj, ColorFromTColor(ReadOnlyColor));
}

void TUnderwriteTradeEditForm::cbZqdmChange(QObject *)
{
    // 1. The name box shows the chosen security's own name.
    if (const QString text = cbZqdm->Text(); !text.isEmpty()) {
        if (cbZqdm->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
            edtZqmc->setText(FStockNames.value(cbZqdm->ReserveValues().indexOf(cbZqdm->Value())).left(999));
        else
            edtZqmc->clear();
    }

    // 2. Its details may restrict the channel.
    followSecurity();
}

void TUnderwriteTradeEditForm::followSecurity()
{
    QVariant result;
    QString errorText;
    const QString params = u"<param ItemID=\"%1\"/>"_s.arg(Variant::toIntDef(cbZqdm->Value(), 0));
    if (BussinessMethod(u"Stock_Info_Item"_s, params, result, errorText) < 0) {
        if (!errorText.isEmpty())
            bwMsgBox(errorText, u"获取证券信息"_s, kWarning);
        return;
    }
    const RecordsetPtr details = firstRecord(result);
    if (!details)
        return;
    const SecurityDetails security{Variant::toText(details->value(u"l_sclb")),
                                   Variant::toText(details->value(u"l_zqlb")),
                                   Variant::toText(details->value(u"l_zqlbmx1"))};
    FOffExchangeOnly = OffExchangeOnly(security);
    const FieldRules rules = RulesFor(GetBusinessType(), FEditMode);
    if (FOffExchangeOnly && !rules.lockForView)
        lockChannelOffExchange();
    else if (!FOffExchangeOnly)
        applyChannelRule(rules); // any other security leaves the channel to the type's rule
    if (rules.lockForView)
        SetControlReadOnly(cbTj, true);
}

void TUnderwriteTradeEditForm::cbZTChange(QObject *)
{
    LoadOwnAccounts();
}

void TUnderwriteTradeEditForm::LoadOwnAccounts()
{
    cbBfzh->Clear();
    QVariant result;
    QString errorText;
    if (BussinessMethod(u"UnderwriteTrade_AccountCode_List"_s,
                        u"<param FundID=\"%1\"/>"_s.arg(XmlEscapeAttr(cbZT->Value())), result, errorText)
        < 0) {
        if (!errorText.isEmpty())
            bwMsgBox(errorText, u"获取本方账号信息"_s, kWarning);
        return;
    }
    if (const RecordsetPtr accounts = firstRecord(result)) {
        for (; !accounts->eof(); accounts->moveNext()) {
            const QString number = Variant::toText(accounts->value(u"vc_zh"));
            cbBfzh->AddItem(number + u' ' + Variant::toText(accounts->value(u"vc_zhmc")), number);
        }
    }
    cbBfzh->setItemIndex(-1);
}

void TUnderwriteTradeEditForm::edtJYDSButtonClick(QObject *)
{
    QString number;
    QString name;
    if (!SelectCounterparty(number, name, u"1"_s, true, QString()))
        return;
    FJydsID = number;
    edtJYDS->setText(name);
}

void TUnderwriteTradeEditForm::SetCounterparty(const QString &number)
{
    if (number == FJydsID)
        return;
    FJydsID = number;
    if (number == u"-1")
        return;
    QVariant result;
    QString errorText;
    const QString params =
        u"<param jydsid=\"%1\" jydsname=\"%2\" lx=\"%3\"/>"_s.arg(XmlEscapeAttr(number), QString(), u"#"_s);
    if (BussinessMethod(u"BondSale_GetJYDS"_s, params, result, errorText) < 0) {
        if (!errorText.isEmpty())
            bwMsgBox(errorText, u"获取交易对手信息"_s, kWarning);
        return;
    }
    if (const RecordsetPtr party = firstRecord(result))
        edtJYDS->setText(Variant::toText(party->value(u"JYDS")));
}

QString TUnderwriteTradeEditForm::GetCounterpartyValue() const
{
    return CounterpartyValue(FJydsID, !panel_4->isHidden());
}

QString TUnderwriteTradeEditForm::QuoteText(const QString &text) const
{
    return UnderwriteEditRules::QuoteText(text);
}

void TUnderwriteTradeEditForm::BBtnOKClick(QObject *)
{
    if (!TakeTyping() || !CheckInput())
        return;
    if (FEditMode == emNew)
        setModalResult(SaveNew() ? mrOk : mrNone);
    else if (FEditMode == emEdit)
        setModalResult(SaveEdit() ? mrOk : mrNone);
}

void TUnderwriteTradeEditForm::BBtnSaveNewClick(QObject *)
{
    if (FEditMode != emNew || !TakeTyping() || !CheckInput() || !SaveNew())
        return;
    ++FSavedCount;
    StartNextEntry();
}

void TUnderwriteTradeEditForm::StartNextEntry()
{
    cbZqdm->setItemIndex(-1);
    cbZqdm->setText(QString());
    edtZqmc->clear();
    for (TCurrencyEdit *edit : {edtFY, edtSL, edtJE})
        edit->setValue(Decimal());
    FJydsID.clear();
    edtJYDS->setText(QString());
    memNote->setText(QString());
    // No security yet: the channel follows the business type alone, keeping its value.
    FOffExchangeOnly = false;
    const FieldRules rules = RulesFor(GetBusinessType(), FEditMode);
    if (rules.channelFree)
        applyChannelRule(rules);
    LabelDesc->setText(u"%1（本次已保存%2条）"_s.arg(QString::fromUtf16(kDescription)).arg(FSavedCount));
    cbZqdm->setFocus(Qt::OtherFocusReason);
}

bool TUnderwriteTradeEditForm::TakeTyping()
{
    // A save by a key leaves the focus where it was: what is being typed counts first.
    if (!dtpDate->TakeTyping())
        return false;
    cbZqdm->ChooseTypedCode();
    return true;
}

bool TUnderwriteTradeEditForm::CheckInput()
{
    const QString text = cbZqdm->Text();
    const bool listed = cbZqdm->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0;
    const MoneyInput money{edtJE->Value(), edtFY->Value(), edtSL->Value(), !panel_2->isHidden()};
    const std::optional<InputProblem> problem = UnderwriteEditRules::CheckInput(money, text, listed);
    if (!problem)
        return true;
    bwMsgBox(problem->message, QString::fromUtf16(kCheckTitle), kWarning);
    focusField(problem->focus);
    return false;
}

QWidget *TUnderwriteTradeEditForm::controlOf(InputField field) const
{
    switch (field) {
    case InputField::Amount: return edtJE;
    case InputField::Security: return cbZqdm;
    case InputField::Fee: return edtFY;
    case InputField::Quantity: return edtSL;
    case InputField::Book: return cbZT;
    case InputField::Date: return dtpDate;
    case InputField::BusinessType: {
        const int type = GetBusinessType();
        for (QRadioButton *button : kindButtons()) {
            if (button->property("Tag").toInt() == type)
                return button;
        }
        return nullptr;
    }
    case InputField::Role: return cbCxs;
    case InputField::Channel: return cbTj;
    case InputField::Settlement: return cbJsfs;
    case InputField::Counterparty: return edtJYDS;
    case InputField::OwnAccount: return cbBfzh;
    case InputField::Memo: return memNote;
    }
    return nullptr;
}

void TUnderwriteTradeEditForm::focusField(InputField field)
{
    QWidget *control = controlOf(field);
    if (control && control->isVisibleTo(this) && control->isEnabled())
        control->setFocus(Qt::OtherFocusReason);
}

void TUnderwriteTradeEditForm::showSaveRefusal(const QString &errorText)
{
    if (errorText.isEmpty())
        return;
    bwMsgBox(errorText, u"提示"_s, kWarning);
    if (const std::optional<InputField> field = FieldNamedBy(errorText))
        focusField(*field);
}

UnderwriteEditRules::EntryValues TUnderwriteTradeEditForm::Entry() const
{
    EntryValues entry;
    entry.businessType = GetBusinessType();
    entry.book = cbZT->Value();
    entry.date = bwDateToStr(dtpDate->Date());
    entry.security = cbZqdm->Value();
    entry.securityName = edtZqmc->text();
    // Checked before: a box that is shown holds a number.
    entry.fee = edtFY->Value().value_or(Decimal());
    entry.quantity = edtSL->Value().value_or(Decimal());
    entry.amount = edtJE->Value().value_or(Decimal());
    entry.role = cbCxs->Value();
    entry.channel = cbTj->Value();
    entry.settlement = cbJsfs->Value();
    entry.ownAccount = cbBfzh->Value();
    entry.counterparty = FJydsID;
    entry.memo = memNote->Text();
    entry.feeBandShown = !panel_2->isHidden();
    entry.settlementShown = !cbJsfs->isHidden();
    entry.counterpartyBandShown = !panel_4->isHidden();
    return entry;
}

bool TUnderwriteTradeEditForm::SaveNew()
{
    QVariant result;
    QString errorText;
    const int answer = BussinessMethod(u"UnderwriteTrade_Add"_s, SaveDocument(Entry()), result, errorText);
    if (answer < 0) {
        showSaveRefusal(errorText);
        return false;
    }
    FID = answer;
    return true;
}

bool TUnderwriteTradeEditForm::SaveEdit()
{
    EntryValues entry = Entry();
    entry.id = FID;
    entry.revision = FRevision;
    QVariant result;
    QString errorText;
    const int code = BussinessMethod(u"UnderwriteTrade_Edit"_s, SaveDocument(entry), result, errorText);
    if (code < 0) {
        showSaveRefusal(errorText);
        FChangedMeanwhile = FChangedMeanwhile || code == kBussinessChangedMeanwhile;
        return false;
    }
    return true;
}

bool TUnderwriteTradeEditForm::LoadEntry()
{
    QVariant result;
    QString errorText;
    if (BussinessMethod(u"UnderwriteTrade_Item"_s, u"<Param id=\"%1\"/>"_s.arg(Variant::toInt(FID)), result, errorText)
        < 0) {
        if (errorText.isEmpty())
            return true;
        bwMsgBox(errorText, u"提示"_s, kWarning);
        return false;
    }
    const RecordsetPtr entry = firstRecord(result);
    if (!entry)
        return true;
    const auto text = [&entry](QStringView field) { return Variant::toText(entry->value(field)); };
    // The business type first: its rule acts before the stored channel and fee come in.
    SetBusinessType(Variant::toInt(entry->value(u"l_ywlb")));
    // The selector's own accounts came with the form: only another book loads its own.
    if (const QString book = text(u"l_ztbh"); book != cbZT->Value())
        cbZT->SelectBook(book);
    dtpDate->setDate(DateTime(Variant::toDouble(entry->value(u"d_rq"))));
    cbZqdm->setValue(text(u"l_zqnm"));
    edtZqmc->setText(text(u"vc_zqmc"));
    edtFY->setText(text(u"en_fy"));
    edtSL->setText(text(u"l_sl"));
    edtJE->setText(text(u"en_je"));
    cbCxs->setValue(text(u"l_cxs"));
    cbTj->setValue(text(u"l_tj"));
    cbJsfs->setValue(text(u"l_jsfs"));
    // The stored security decides the channel's lock as a chosen one does.
    if (!cbZqdm->Value().isEmpty())
        followSecurity();
    SetCounterparty(text(u"vc_jyds"));
    cbBfzh->setValue(text(u"vc_bfzh"));
    memNote->setText(text(u"vc_memo"));
    // What the save compares, so that it does not overwrite another desk's change.
    if (entry->fieldIndex(u"l_revision") >= 0)
        FRevision = text(u"l_revision");
    return true;
}

namespace {

// The dialog's owner is the window in front, so that it opens over it.
std::unique_ptr<TUnderwriteTradeEditForm> createDialog(StockChoices *stocks)
{
    return std::make_unique<TUnderwriteTradeEditForm>(QApplication::activeWindow(), stocks);
}

bool openEntry(const QVariant &NodeID, int mode, StockChoices *stocks, bool *changedMeanwhile = nullptr)
{
    const std::unique_ptr<TUnderwriteTradeEditForm> dialog = createDialog(stocks);
    TUnderwriteTradeEditForm &form = *dialog;
    form.cbZT->setEntryID(mode == emEdit ? 1 : 0);
    form.SetEditMode(mode);
    form.setID(NodeID);
    if (mode == emView) {
        form.BBtnOK->hide();
        form.gpbKind->setEnabled(false);
        SetControlColor(form.gpbKind, ColorFromTColor(ReadOnlyColor));
        form.SetControlsReadOnly({form.cbZT, form.dtpDate, form.cbZqdm, form.edtZqmc, form.edtFY, form.edtSL,
                                  form.edtJE, form.cbCxs, form.cbTj, form.cbJsfs, form.edtJYDS, form.cbBfzh,
                                  form.memNote},
                                 true);
    }
    if (!form.LoadEntry())
        return false;
    const bool saved = bwExecModal(form) == QDialog::Accepted;
    if (changedMeanwhile)
        *changedMeanwhile = form.ChangedMeanwhile();
    return saved;
}

} // namespace

bool NewUnderwriteTrade(QVariant &NodeID, const QString &AccountBook, StockChoices *Stocks)
{
    const std::unique_ptr<TUnderwriteTradeEditForm> dialog = createDialog(Stocks);
    dialog->cbZT->setEntryID(1);
    // The entry starts in the list's book or not at all: never silently in another one.
    if (!dialog->cbZT->SelectBook(AccountBook)) {
        bwMsgBox(NoWriteGrantText(AccountBook), u"提示"_s, kWarning);
        return false;
    }
    dialog->SetEditMode(emNew);
    // Ended with Esc after entries saved one after another: the last one saved counts.
    if (bwExecModal(*dialog) != QDialog::Accepted && dialog->SavedCount() == 0)
        return false;
    NodeID = dialog->ID();
    return true;
}

bool EditUnderwriteTrade(const QVariant &NodeID, StockChoices *Stocks, bool *ChangedMeanwhile)
{
    return openEntry(NodeID, emEdit, Stocks, ChangedMeanwhile);
}

bool ViewUnderwriteTrade(const QVariant &NodeID, StockChoices *Stocks)
{
    return openEntry(NodeID, emView, Stocks);
}
