#pragma once

#include "Base_DlgForm.h"
#include "StockChoices.h"
#include "UnderwriteEditRules.h"

#include <QStringList>
#include <QString>
#include <QVariant>

#include <memory>

class QAction;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class TComboEdit;
class TCurrencyEdit;
class TMemo;
class TbwComboBook;
class TbwComboBoxValue;
class TbwvDateTimePicker;

namespace Ui {
class TUnderwriteTradeEditForm;
}

// The modal dialog in which one underwrite entry is created, changed or viewed. The
// business type chosen decides which fields show and which are locked; the lookups
// follow the chosen security, account book and counterparty.
class TUnderwriteTradeEditForm : public TBaseDialogForm
{
    Q_OBJECT

public:
    // `stocks`: the securities of the screen that opens the dialog (not owned); without
    // them the dialog loads its own.
    explicit TUnderwriteTradeEditForm(QWidget *owner = nullptr, StockChoices *stocks = nullptr);
    ~TUnderwriteTradeEditForm() override;

    // Components of the form resource; owned by the form.
    QFrame *panel_1;
    QLabel *Label1;
    QLabel *Label2;
    TbwComboBoxValue *cbZqdm;
    QLabel *Label3;
    TbwComboBook *cbZT;
    TbwvDateTimePicker *dtpDate;
    QLabel *Label4;
    QLabel *Label5;
    QLineEdit *edtZqmc;
    QGroupBox *gpbKind;
    QRadioButton *rdbKind1;
    QRadioButton *rdbKind2;
    QRadioButton *rdbKind3;
    QRadioButton *rdbKind4;
    QRadioButton *rdbKind5;
    QFrame *panel_2;
    QLabel *Label7;
    TCurrencyEdit *edtSL;
    QLabel *Label8;
    TCurrencyEdit *edtFY;
    QFrame *panel_3;
    QLabel *Label6;
    TCurrencyEdit *edtJE;
    QLabel *Label9;
    TbwComboBoxValue *cbCxs;
    QLabel *Label10;
    TbwComboBoxValue *cbTj;
    QLabel *lblJsfs;
    TbwComboBoxValue *cbJsfs;
    QFrame *panel_4;
    QLabel *Label12;
    QLabel *Label13;
    TComboEdit *edtJYDS;
    TbwComboBoxValue *cbBfzh;
    QFrame *panel_5;
    TMemo *memNote;
    QLabel *Label14;
    QRadioButton *rdbKind6;
    QRadioButton *rdbKind7;
    QRadioButton *rdbKind8;
    // "保存并新增" beside 确定, shown for a new entry; Ctrl+Enter presses it.
    QPushButton *BBtnSaveNew;

    // Published handlers.
    void FormCreate(QObject *Sender);
    void cbZqdmChange(QObject *Sender);
    void edtJYDSButtonClick(QObject *Sender);
    void cbZTChange(QObject *Sender);
    void rdbKind1Click(QObject *Sender);
    void BBtnOKClick(QObject *Sender);
    // Repeat entry: saves the new entry and starts the next one in the same dialog, with
    // the same book, date, business type, role, channel, settlement method and own
    // account, the cursor on the security.
    void BBtnSaveNewClick(QObject *Sender);

    // Operations of the entry points.
    void SetEditMode(int mode);
    int GetBusinessType() const;
    void SetBusinessType(int code);
    void ApplyBusinessType(QRadioButton *button);
    void LoadOwnAccounts();
    void SetCounterparty(const QString &number);
    QString GetCounterpartyValue() const;
    QString QuoteText(const QString &text) const;
    // Takes what the date and the security boxes hold typed; false when the date was refused.
    bool TakeTyping();
    bool CheckInput();
    bool SaveNew();
    bool SaveEdit();
    // Loads the entry FID names (UnderwriteTrade_Item); false when the dialog must
    // not be shown.
    bool LoadEntry();

    // The entry as it would be saved now.
    UnderwriteEditRules::EntryValues Entry() const;

    // Clears what differs from one entry to the next; the rest stays for the next one.
    void StartNextEntry();
    // The entries this dialog saved so far, and the key of the last one.
    int SavedCount() const { return FSavedCount; }
    // A save was refused because another desk changed or removed the entry since it was loaded.
    bool ChangedMeanwhile() const { return FChangedMeanwhile; }

    QVariant ID() const { return FID; }
    void setID(const QVariant &id) { FID = id; }
    QString CounterpartyID() const { return FJydsID; }
    int EditMode() const { return FEditMode; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QRadioButton *> kindButtons() const;
    // The footer's buttons right to left: 取消, 确定, 保存并新增.
    void placeSaveNew();
    // The control of a field the checks or a service's refusal name; the focus goes there.
    QWidget *controlOf(UnderwriteEditRules::InputField field) const;
    void focusField(UnderwriteEditRules::InputField field);
    // A save the service refused: its reason, and the focus on the field it names.
    void showSaveRefusal(const QString &errorText);
    void applyChannelRule(const UnderwriteEditRules::FieldRules &rules);
    void lockChannelOffExchange();
    // The chosen security's details (Stock_Info_Item) lock the channel at 网下 or give it
    // back to the business type's rule; no details change nothing.
    void followSecurity();

    std::unique_ptr<Ui::TUnderwriteTradeEditForm> m_ui;
    StockChoices m_ownStocks;
    StockChoices *m_stocks; // Not owned: the screen's, or m_ownStocks.
    QVariant FID;
    QString FJydsID;
    QString FRevision; // the loaded entry's l_revision; empty: none loaded
    int FEditMode = emNew;
    int FSavedCount = 0;
    bool FChangedMeanwhile = false;
    bool FOffExchangeOnly = false; // the chosen security goes off-exchange only
    QAction *FSaveNewKey; // Owned (Qt parent).
    // The business types' buttons in the order of their codes. Not owned.
    QList<QRadioButton *> FKindButtons;
    // Own names of the securities, at the places of the combo's reserve values.
    QStringList FStockNames;
};

// Entry points of the list window. Each opens the dialog modally and frees it on
// every path; true when the user confirmed and the save succeeded. `Stocks`: the list
// window's securities, shared with the dialog (not owned).
bool NewUnderwriteTrade(QVariant &NodeID, const QString &AccountBook, StockChoices *Stocks = nullptr);
// `ChangedMeanwhile` (may be null) tells whether a save was refused because the stored
// entry had changed since it was loaded: the list no longer shows what is stored.
bool EditUnderwriteTrade(const QVariant &NodeID, StockChoices *Stocks = nullptr, bool *ChangedMeanwhile = nullptr);
bool ViewUnderwriteTrade(const QVariant &NodeID, StockChoices *Stocks = nullptr);
