#pragma once

#include "Base_DlgForm.h"
#include "StockChoices.h"
#include "UnderwriteEditRules.h"

#include <QStringList>
#include <QString>
#include <QVariant>

#include <memory>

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

    // Published handlers.
    void FormCreate(QObject *Sender);
    void cbZqdmChange(QObject *Sender);
    void edtJYDSButtonClick(QObject *Sender);
    void cbZTChange(QObject *Sender);
    void rdbKind1Click(QObject *Sender);
    void BBtnOKClick(QObject *Sender);

    // Operations of the entry points.
    void SetEditMode(int mode);
    int GetBusinessType() const;
    void SetBusinessType(int code);
    void ApplyBusinessType(QRadioButton *button);
    void LoadOwnAccounts();
    void SetCounterparty(const QString &number);
    QString GetCounterpartyValue() const;
    QString QuoteText(const QString &text) const;
    bool CheckInput();
    bool SaveNew();
    bool SaveEdit();
    // Loads the entry FID names (UnderwriteTrade_Item); false when the dialog must
    // not be shown.
    bool LoadEntry();

    // The entry as it would be saved now.
    UnderwriteEditRules::EntryValues Entry() const;

    QVariant ID() const { return FID; }
    void setID(const QVariant &id) { FID = id; }
    QString CounterpartyID() const { return FJydsID; }
    int EditMode() const { return FEditMode; }

private:
    QList<QRadioButton *> kindButtons() const;
    void applyChannelRule(const UnderwriteEditRules::FieldRules &rules);
    void lockChannelOffExchange();

    std::unique_ptr<Ui::TUnderwriteTradeEditForm> m_ui;
    StockChoices m_ownStocks;
    StockChoices *m_stocks; // Not owned: the screen's, or m_ownStocks.
    QVariant FID;
    QString FJydsID;
    QString FRevision; // the loaded entry's l_revision; empty: none loaded
    int FEditMode = emNew;
    // The business types' buttons in the order of their codes. Not owned.
    QList<QRadioButton *> FKindButtons;
    // Own names of the securities, at the places of the combo's reserve values.
    QStringList FStockNames;
};

// Entry points of the list window. Each opens the dialog modally and frees it on
// every path; true when the user confirmed and the save succeeded. `Stocks`: the list
// window's securities, shared with the dialog (not owned).
bool NewUnderwriteTrade(QVariant &NodeID, const QString &AccountBook, StockChoices *Stocks = nullptr);
bool EditUnderwriteTrade(const QVariant &NodeID, StockChoices *Stocks = nullptr);
bool ViewUnderwriteTrade(const QVariant &NodeID, StockChoices *Stocks = nullptr);
