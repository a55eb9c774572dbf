#pragma once

#include "Recordset.h"
#include "StockChoices.h"
#include "TForm.h"
#include "UnderwriteHistoryRules.h"
#include "UnderwriteListRules.h"

#include <QStringList>
#include <QVariant>

#include <memory>

class DataSet;
class TAction;
class TActionList;
class TBaseListFrame;
class TRepExportExcel;
class TRepPrintAction;
class TbwComboBook;
class TbwComboBoxValue;
class TbwvDateTimePicker;

namespace Ui {
class UnderwriteTradeForm;
}

// The list of underwrite entries of one account book, for a date range and
// optionally one security. The frame shows the entries; the form runs the list query,
// shows coded columns as labels, decides which commands are allowed and keeps the
// lookup record sets the import reads.
class TUnderwriteTradeForm : public TForm
{
    Q_OBJECT
    // The filters as the report library prints them under the title.
    Q_PROPERTY(QStringList ReportFilters READ ReportFilters)

public:
    explicit TUnderwriteTradeForm(QWidget *owner = nullptr);
    ~TUnderwriteTradeForm() override;

    // Components of the form resource; owned by the form.
    Ui::UnderwriteTradeForm *ui() const { return m_ui.get(); }
    TbwComboBook *cbZT() const;
    TbwvDateTimePicker *dtpBegin() const;
    TbwvDateTimePicker *dtpEnd() const;
    TbwComboBoxValue *cbZqdm() const;
    TBaseListFrame *ListFrameUnderwriteTrade() const;
    DataSet *adoUnderwriteTrade() const { return m_adoUnderwriteTrade; }
    TActionList *ActionList() const { return m_actionList; }
    TAction *acImp_Excel() const { return m_acImp_Excel; }
    // 修改记录 (Ctrl+H, and in the grid's menu): the selected entry's history.
    TAction *acHistory() const { return m_acHistory; }

    // Lookup record sets of the import; null when not loaded.
    RecordsetPtr StockList() const { return FStockList; }
    // The 合计 line under the list: the entries shown, the sums of 金额 and 费用.
    QString TotalsText() const;
    RecordsetPtr CounterpartyList() const { return FCounterpartyList; }
    RecordsetPtr AccountCodeList() const { return FAccountCodeList; }

    // Published handlers.
    void FormCreate(QObject *Sender);
    void cbZTChange(QObject *Sender);
    void ListFrameUnderwriteTradeacAddUpdate(QObject *Sender);
    void ListFrameUnderwriteTradeacEditUpdate(QObject *Sender);
    void ListFrameUnderwriteTradeacDelUpdate(QObject *Sender);
    void acImp_ExcelUpdate(QObject *Sender);
    void acImp_ExcelExecute(QObject *Sender);
    void Label2Click(QObject *Sender);
    void acHistoryExecute(QObject *Sender);
    void acHistoryUpdate(QObject *Sender);
    void ListFrameUnderwriteTradeRefresh(DataSet *&ADataSet);
    bool ListFrameUnderwriteTradeAddNode(QVariant &NodeID);
    bool ListFrameUnderwriteTradeEditNode(const QVariant &NodeID);
    bool ListFrameUnderwriteTradeDelNode(const QVariant &NodeID);
    bool ListFrameUnderwriteTradeOpenNode(const QVariant &NodeID);

    // The grant of the selected book: bit 1 write, bit 2 delete.
    int SelectedBookGrant() const;

    // "账套：…", "日期：… 至 …", "证券代码：…".
    QStringList ReportFilters() const;

    // How the list shows each field, for the history: the grid column's title, a code
    // as its label, an amount in the list's format.
    UnderwriteHistoryRules::FieldDisplay HistoryDisplay() const;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Puts the entries shown and their sums in the 合计 line.
    void ShowTotals();
    void CreateColumns();
    void BindToolButtons();
    void CreateReportActions();
    void ImportFromExcel();
    void LoadCounterparties(QStringList *keys, QStringList *labels);
    bool LoadAccountCodes();
    UnderwriteListRules::ListState ListState() const;
    void WMBookChanged(qintptr wParam);

    std::unique_ptr<Ui::UnderwriteTradeForm> m_ui;
    DataSet *m_adoUnderwriteTrade; // Owned (Qt parent).
    TActionList *m_actionList;     // Owned (Qt parent).
    TAction *m_acImp_Excel;        // Owned by the action list's owner.
    TAction *m_acHistory;          // Owned by the action list's owner.

    RecordsetPtr FCounterpartyList;
    RecordsetPtr FStockList;
    // The securities of the filter box, shared with the editors.
    StockChoices FStockChoices;
    RecordsetPtr FAccountCodeList;
    TRepPrintAction *actReportPrint = nullptr; // Owned (Qt parent).
    TRepExportExcel *actExportExcel = nullptr; // Owned (Qt parent).
};
