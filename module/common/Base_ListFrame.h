#pragma once

#include "GridTypes.h"
#include "ListFrameLayout.h"

#include <QFlags>
#include <QFrame>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DataSet;
class QAction;
class QDialog;
class QFontMetrics;
class QLineEdit;
class QPushButton;
class TbwComboBoxValue;
class QMenu;
class TAction;
class TActionList;
class TColumnEh;
class TDataSource;
class TDBGridEh;
class TImageList;
class TPopupMenu;
class TVariantList;

namespace Ui {
class TBaseListFrame;
}

using TRefreshEvent = std::function<void(DataSet *&ADataSet)>;
using TAddNodeEvent = std::function<bool(QVariant &NodeID)>;
using TEditNodeEvent = std::function<bool(const QVariant &NodeID)>;
using TCanSelectEvent = std::function<void(const QVariant &NodeID, bool &CanSelect)>;
using TMultiSelectAction = std::function<void(QObject *Sender, QVariant &ASelects, QString act)>;

enum class TVerifyMode { vmUndo = 0x1, vmUnVerify = 0x2 };
Q_DECLARE_FLAGS(TVerifyModes, TVerifyMode)
Q_DECLARE_OPERATORS_FOR_FLAGS(TVerifyModes)

// The reusable list of the module: a grid over the host's data set whose commands
// come out as node events carrying the key of the row concerned.
class TBaseListFrame : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString ID READ ID WRITE setID)
    Q_PROPERTY(bool SortEnabled READ SortEnabled WRITE setSortEnabled)
    Q_PROPERTY(bool FindEnabled READ FindEnabled WRITE setFindEnabled)
    Q_PROPERTY(bool ColVisibility READ ColVisibility WRITE setColVisibility)
    Q_PROPERTY(bool MultiSelect READ MultiSelect WRITE setMultiSelect)
    Q_PROPERTY(bool MultiSelectEx READ MultiSelectEx WRITE setMultiSelectEx)
    Q_PROPERTY(QString LookField READ LookField WRITE setLookField)
    Q_PROPERTY(bool VerifyEnabled READ VerifyEnabled WRITE setVerifyEnabled)
    Q_PROPERTY(QString LayoutName READ LayoutName WRITE setLayoutName)

public:
    explicit TBaseListFrame(QWidget *parent = nullptr);
    ~TBaseListFrame() override;

    // Components; all owned by the frame.
    TDBGridEh *DBGridEh1;
    TDataSource *dsData;
    TPopupMenu *PopupMenu1;
    QAction *NacOpen;
    QAction *NacVerify;
    QAction *NacUnVerify;
    QAction *Nac_Sep1;
    QAction *NacAdd;
    QAction *NacEdit;
    QAction *NacDel;
    QAction *NacUndo;
    QAction *Nac_Sep2;
    QAction *NacRefresh;
    QAction *NacFind;
    // Made once a layout is kept (LayoutName); null before.
    QAction *Nac_Sep3 = nullptr;
    QAction *NacDefaultLayout = nullptr;
    TActionList *ActionList1;
    TImageList *ImageList;
    TAction *acAdd;
    TAction *acOpen;
    TAction *acEdit;
    TAction *acDel;
    TAction *acUndo;
    TAction *acVerify;
    TAction *acUnVerify;
    TAction *acRefresh;
    TAction *acFind;
    TAction *acClose;
    TAction *acDefaultLayout = nullptr; // "恢复默认列设置", with LayoutName

    // Published properties.
    QString ID() const { return m_ID; }
    void setID(const QString &id) { m_ID = id; }
    bool SortEnabled() const { return m_SortEnabled; }
    void setSortEnabled(bool on);
    bool FindEnabled() const;
    void setFindEnabled(bool on);
    bool ColVisibility() const { return m_ColVisibility; }
    void setColVisibility(bool on);
    bool MultiSelect() const { return FSelection != nullptr; }
    virtual void setMultiSelect(bool on);
    bool MultiSelectEx() const { return m_MultiSelectEx; }
    void setMultiSelectEx(bool on) { m_MultiSelectEx = on; }
    QString LookField() const { return m_LookField; }
    void setLookField(const QString &value);
    TEditNodeEvent OnOpenNode() const { return m_OnOpenNode; }
    void setOnOpenNode(const TEditNodeEvent &handler);
    bool VerifyEnabled() const { return m_VerifyEnabled; }
    virtual void setVerifyEnabled(bool on);
    TVerifyModes VerifyModes() const { return m_VerifyModes; }
    virtual void setVerifyModes(TVerifyModes modes);
    // The name under which each user's layout of the grid (widths, order and
    // visibility of the columns, the sort) is kept; empty: none is kept. Shows
    // "恢复默认列设置" in the popup menu.
    QString LayoutName() const { return m_LayoutName; }
    void setLayoutName(const QString &name);

    // Published events.
    TCanSelectEvent OnCanSelect;
    TMultiSelectAction MultiSelectAction; // Stored only; never raised.
    TRefreshEvent OnRefresh;
    TAddNodeEvent OnAddNode;
    TEditNodeEvent OnEditNode;
    TEditNodeEvent OnDelNode;
    TEditNodeEvent OnVerifyNode;
    TEditNodeEvent OnUndoNode;
    TEditNodeEvent OnUnVerifyNode;

    // Reloads and keeps the current row's key.
    void RefreshList();
    // Reloads and puts the cursor on the row of NodeID (Null: the current row's key).
    virtual void RefreshNode(QVariant NodeID);
    // Key of the current row; Null when there is none.
    void GetNodeID(QVariant &NodeID);

    // Grid column of that field name (ignoring case); appended when missing and Create.
    TColumnEh *FindColumn(const QString &FieldName, bool Create);
    // "Width=30;Title=...;Checkbox=true;Index=0" and the like.
    void ApplyColumnSpec(TColumnEh *Column, const QString &Spec);
    // Drops selected keys that are gone or vetoed after a reload.
    void ValidateSelection();

    // Takes the grid's columns as they are now as the default layout (the first time)
    // and gives the grid the layout the signed-in user kept, if any. A sort waits for
    // the data set to open.
    void RestoreLayout();
    // Keeps the grid's layout for the signed-in user when it changed since it was last
    // kept or restored.
    void SaveLayout();
    // The default layout and the refresh handler's own order again; the kept layout
    // is forgotten.
    void RestoreDefaultLayout();
    // The grid's columns and sort as they are.
    ListLayout GridLayout() const;

    // Copies the rows selected, when there are two or more, under the titles of the
    // columns shown, as tab-separated text; false (nothing copied) otherwise.
    bool CopySelectedRows();

    // Raises (true) or lowers the frame; raised, its shortcuts win on its form.
    virtual void SetZOrder(bool TopMost);

    // Selected keys; null while MultiSelect is false.
    const TVariantList *Selection() const { return FSelection.get(); }
    int AnchorRow() const { return FAnchorRow; }
    bool KeyFromRecordset() const { return FKeyFromRecordset; }
    QString FindColumnValue() const { return FFindColumn; }
    QString FindText() const { return FFindText; }

    // Published handlers.
    void acAddExecute(QObject *Sender);
    void acOpenExecute(QObject *Sender);
    void acEditExecute(QObject *Sender);
    void acDelExecute(QObject *Sender);
    void acVerifyExecute(QObject *Sender);
    void acUndoExecute(QObject *Sender);
    void acUnVerifyExecute(QObject *Sender);
    void acRefreshExecute(QObject *Sender);
    void acCloseExecute(QObject *Sender);
    void acFindExecute(QObject *Sender);
    void acDefaultLayoutExecute(QObject *Sender);
    void acSelectUpdate(QObject *Sender);
    void acFindUpdate(QObject *Sender);
    void GridListDblClick(QObject *Sender);
    void DBGridEh1GetCellParams(QObject *Sender, TColumnEh *Column, const TGridRow &Row, TFont &AFont,
                                QColor &Background, TGridDrawState State);
    void DBGridEh1KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);

    // Handlers the frame binds itself.
    void GridDrawColumnCell(QObject *Sender, const QRect &Rect, int DataCol, TColumnEh *Column, TGridDrawState State,
                            const TColCellParamsEh &Params);
    void GridTitleClick(TColumnEh *Column);
    void GridMouseDown(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void SelectColumnGetCellParams(TColumnEh *Sender, bool EditMode, TColCellParamsEh &Params);
    void GridTitleBtnClick(QObject *Sender, int ACol, TColumnEh *Column);
    void ColumnMenuPopup(QObject *Sender);
    void ColumnMenuItemClick(QObject *Sender);
    void SearchNext(QObject *Sender);

protected:
    // The form's action lists start offering keys once the frame shows in it.
    void showEvent(QShowEvent *event) override;

private:
    bool NeedRecordsetKey(DataSet *ADataSet);
    QVariant ReadNodeID(DataSet *ADataSet);
    QVariant ReadNodeIDFrom(const class Recordset &recordset);
    // Key of any row of the data set, read without moving its cursor.
    QVariant NodeIDAt(Bookmark row);
    QVariant SelectedNodeID();
    bool CanSelectNode(const QVariant &NodeID);
    void ExecuteDefaultItem(QAction *item, TAction *fallback);
    void RaiseNodeEvent(const TEditNodeEvent &event, bool refresh);
    void SelectRange(int from, int to);
    void SelectAll();
    bool DataSetHasRows() const;
    void ApplyColumnsLayout(const ListLayout &layout);
    // Sorts by the field as a title click in that direction would, on the same row
    // (`keepRow`) or on the first; waits for the data set to open.
    void ApplySort(const QString &field, bool descending, bool keepRow = true);
    // The bookmarks of the rows a copy takes, in the order shown.
    std::vector<Bookmark> RowsToCopy();

    std::unique_ptr<Ui::TBaseListFrame> ui;

    bool m_MultiSelectEx = false;
    QString m_LookField;
    QString m_ID;
    bool m_SortEnabled = false;
    bool m_ColVisibility = false;
    std::function<void(QObject *Sender)> FOldOnPopup;
    TEditNodeEvent m_OnOpenNode;
    QStringList FKeyFields;
    std::unique_ptr<TVariantList> FSelection;
    int FAnchorRow = -1;
    bool m_VerifyEnabled = false;
    TVerifyModes m_VerifyModes = TVerifyMode::vmUndo;
    QString FFindColumn;
    QString FFindText;
    bool FKeyFromRecordset = false;
    QString m_LayoutName;
    std::optional<ListLayout> FDefaultLayout;
    struct PendingSort
    {
        QString field;
        bool descending = false;
    };
    std::optional<PendingSort> FPendingSort;
    QString FListSort;     // the order the refresh handler gave its data set last
    QString FKeptLayout;   // the layout text as last kept or restored
    bool FArranging = false;
};

// The find window of the frame, built in code and laid out in dialog units of its font.
class TbwFindDialog : public QObject
{
    Q_OBJECT

public:
    explicit TbwFindDialog(QObject *owner = nullptr);
    ~TbwFindDialog() override;

    void AddRange(const QString &Caption, const QString &Value);
    QString GetRange() const;
    // Chooses the entry of that value; none offered: the first entry and an empty text.
    void SetRange(const QString &Value);
    QString GetFindText() const;
    void SetFindText(const QString &Text);
    // Modal, through the dialog seam; ends with the cancel button or closing.
    void Execute();

    QDialog *Form() const { return FForm.get(); }
    TbwComboBoxValue *RangeBox() const { return FRangeBox; }
    QLineEdit *FindEdit() const { return FFindEdit; }
    QPushButton *FindButton() const { return FFindButton; }
    QPushButton *CancelButton() const { return FCancelButton; }

    std::function<void(QObject *Sender)> OnFind;

private:
    std::unique_ptr<QDialog> FForm;
    TbwComboBoxValue *FRangeBox; // Owned by FForm.
    QLineEdit *FFindEdit;        // Owned by FForm.
    QPushButton *FFindButton;    // Owned by FForm.
    QPushButton *FCancelButton;  // Owned by FForm.
};

// Sorts the data set behind any grid with a DataSource property by the field, turning
// the order of the field that carries the sort marker; sets the markers of a TDBGridEh.
void SortByField(QObject *Grid, const QString &FieldName);

// The menu item reached by captions separated by "|", created when Create; its click
// handler becomes OnClick (also when empty). Null when not found.
QAction *FindMenuPath(QMenu *Menu, const QString &Path, bool Create,
                      const std::function<void(QObject *Sender)> &OnClick);

// Average width of "A".."Z""a".."z" and the text height in that font.
QSize AverageCharSize(const QFontMetrics &Canvas);
