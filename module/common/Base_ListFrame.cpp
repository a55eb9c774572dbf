/*
 * Drives a list screen: a read-only grid over a data set, with commands, a popup menu, multiple
 * selection, sorting, kept column layouts, copying and a find window. A command takes the key of
 * the current or first selected row and hands it to the screen's event; when that reports a
 * change, RefreshNode reloads the data and finds the row again by key. LookField names the key
 * fields, and selection and repositioning compare their values, not row numbers. Layouts are saved
 * only once RestoreLayout has recorded the default one.
 */
#include "Base_ListFrame.h"

#include "ui_Base_ListFrame.h"

#include "DataError.h"
#include "DataSet.h"
#include "Recordset.h"
#include "Variant.h"
#include "FormScaling.h"
#include "GridCellPainter.h"
#include "HandleException.h"
#include "TAction.h"
#include "TActionLink.h"
#include "TActionList.h"
#include "TColumnEh.h"
#include "TDBGridColumnsEh.h"
#include "TDBGridEh.h"
#include "TDataSource.h"
#include "TForm.h"
#include "TFormActionLists.h"
#include "TImageList.h"
#include "TPopupMenu.h"
#include "StrToArray.h"
#include "TVariantList.h"
#include "TbwComboBoxValue.h"
#include "bwExecModal.h"
#include "ListFrameImages.h"
#include "ListFrameRules.h"
#include "ListFrameSearch.h"
#include "ScreenLayouts.h"
#include "TabSeparatedRows.h"
#include "bwPubUtils.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString kSelectField = u"_Select"_s;
const QString kStatusField = u"L_XGBZ"_s;
const QString kMakerField = u"VC_MAKER"_s;
const QString kCheckerField = u"VC_FHR"_s;
const QString kShowCaption = u"显示"_s;

// A frame method as a handler the frame can recognise again (std::function has no
// equality, but its target type and object can be asked for).
template <auto Method>
struct FrameHandler
{
    TBaseListFrame *frame;
    template <typename... Args>
    auto operator()(Args &&...args) const
    {
        return (frame->*Method)(std::forward<Args>(args)...);
    }
};

template <auto Method, typename Function>
bool boundTo(const Function &handler, const TBaseListFrame *frame)
{
    // target() gives null when the handler holds another type, so a handler the screen has put in
    // place of the frame's own is recognised as foreign.
    const auto *target = handler.template target<FrameHandler<Method>>();
    return target && target->frame == frame;
}

// The hourglass for a reload; the former cursor comes back on every path.
class WaitCursor
{
public:
    // Qt stacks override cursors, so nested waits work as long as each one is popped exactly once.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// Keeps a data set's controls disabled for a scope. What was disabled is enabled again,
// also when a handler swapped or closed the data set meanwhile, so the count balances.
class DisabledControls
{
public:
    explicit DisabledControls(DataSet *dataSet)
    {
        if (dataSet && dataSet->active()) {
            // The guard keeps the data set it was given, even if the caller's pointer is changed
            // later. The QPointer becomes null if the set is deleted within the scope, and nothing
            // is enabled then.
            m_dataSet = dataSet;
            m_dataSet->disableControls();
        }
    }
    ~DisabledControls()
    {
        if (m_dataSet)
            m_dataSet->enableControls();
    }
    DisabledControls(const DisabledControls &) = delete;
    DisabledControls &operator=(const DisabledControls &) = delete;

private:
    QPointer<DataSet> m_dataSet;
};

// The frame holds the mouse while a handler reorders or hides columns.
class MouseCapture
{
public:
    explicit MouseCapture(QWidget *widget)
    {
        // Grabs only when the widget is visible and no other widget holds the mouse. Otherwise
        // m_widget stays null, and the destructor does not release a grab that belongs to someone
        // else.
        if (widget->isVisible() && !QWidget::mouseGrabber()) {
            m_widget = widget;
            m_widget->grabMouse();
        }
    }
    ~MouseCapture()
    {
        if (m_widget)
            m_widget->releaseMouse();
    }
    MouseCapture(const MouseCapture &) = delete;
    MouseCapture &operator=(const MouseCapture &) = delete;

private:
    QPointer<QWidget> m_widget;
};

// The click handler of a menu item made by FindMenuPath; replaceable, unlike a connection.
class MenuClickHandler : public QObject
{
public:
    explicit MenuClickHandler(QAction *item)
        : QObject(item)
    {
        setObjectName(u"MenuClickHandler"_s);
        connect(item, &QAction::triggered, this, [this, item] {
            // Works on a copy, so a handler may replace or clear itself while it runs.
            if (const auto run = handler)
                RunHandler([&] { run(item); });
        });
    }
    static MenuClickHandler *of(const QAction *item)
    {
        for (QObject *child : item->children()) {
            // The class has no Q_OBJECT of its own, so qobject_cast could not tell it from other
            // children; dynamic_cast can.
            if (auto *found = dynamic_cast<MenuClickHandler *>(child))
                return found;
        }
        return nullptr;
    }

    std::function<void(QObject *Sender)> handler;
};

// Changes the letters a to z alone, so captions in other scripts pass through a column spec
// unaltered.
QString upperAscii(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return result;
}

// True or false from the words or a number; nullopt leaves the setting alone.
std::optional<bool> specBool(const QString &value)
{
    // "true" and "1" give true, "FALSE" and "0" give false, and "yes" gives nullopt.
    if (value.compare(u"TRUE"_s, Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(u"FALSE"_s, Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (ok)
        return number != 0;
    return std::nullopt;
}

// A caption of "-" is a separator; Qt's separators carry no text, which styles would
// show as a section title.
bool isSeparatorItem(const QAction *item)
{
    return item->isSeparator() || item->text() == u"-"_s;
}

// Drops the mnemonic marks, so that "&Edit" and "Edit" count as the same caption.
QString menuCaptionKey(const QString &caption)
{
    QString key = caption;
    key.remove(u'&');
    return key;
}

// Hidden columns, the selection column and the status column are kept out of the search.
bool isSearchable(const TColumnEh *column)
{
    return column->Visible() && column->FieldName().compare(kSelectField, Qt::CaseInsensitive) != 0
           && column->FieldName().compare(kStatusField, Qt::CaseInsensitive) != 0;
}

// The platform's MulDiv: a * b / c rounded to the nearest, halves away from zero.
int MulDiv(int a, int b, int c)
{
    // Division by zero answers -1, as the platform's function does.
    if (c == 0)
        return -1;
    const qint64 product = qint64(a) * b;
    // Half the divisor is added to the absolute product before the division, and the sign is put
    // back after it. For 63 * 6 / 4: 378 + 2 is 380, giving 95 where the exact value is 94.5; with
    // -63 the result is -95.
    const qint64 half = std::abs(qint64(c)) / 2;
    const bool negative = (product < 0) != (c < 0);
    const qint64 q = (std::abs(product) + half) / std::abs(qint64(c));
    return int(negative ? -q : q);
}

} // namespace

// ---------------------------------------------------------------------------------

TBaseListFrame::TBaseListFrame(QWidget *parent)
    : QFrame(parent)
    , ui(std::make_unique<Ui::TBaseListFrame>())
{
    ui->setupUi(this);
    const int ppi = ScreenPixelsPerInch(this);
    // Sizes are written for 96 pixels per inch: at 144 the width 557 becomes 835, the fraction
    // being cut.
    resize(557 * ppi / 96, 343 * ppi / 96);

    ImageList = new TImageList(this);
    ImageList->setObjectName(u"ImageList"_s);
    LoadListFrameImages(*ImageList);

    dsData = new TDataSource(this);
    dsData->setObjectName(u"dsData"_s);

    DBGridEh1 = new TDBGridEh(this);
    DBGridEh1->setObjectName(u"DBGridEh1"_s);
    ui->FrameLayout->addWidget(DBGridEh1);
    // The grid is tied to the data source rather than to a data set, so RefreshNode can swap the
    // set behind it.
    DBGridEh1->setDataSource(dsData);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setOptions(TDBGridOption::dgTitles | TDBGridOption::dgIndicator | TDBGridOption::dgColumnResize
                          | TDBGridOption::dgColLines | TDBGridOption::dgRowLines | TDBGridOption::dgMultiSelect);
    QFont titleFont(u"MS Sans Serif"_s);
    titleFont.setPixelSize(11);
    DBGridEh1->setTitleFont(titleFont);
    DBGridEh1->OnDblClick = FrameHandler<&TBaseListFrame::GridListDblClick>{this};
    DBGridEh1->OnGetCellParams = FrameHandler<&TBaseListFrame::DBGridEh1GetCellParams>{this};
    DBGridEh1->OnKeyDown = FrameHandler<&TBaseListFrame::DBGridEh1KeyDown>{this};
    setFocusProxy(DBGridEh1);

    ActionList1 = new TActionList(this);
    ActionList1->setObjectName(u"ActionList1"_s);
    ActionList1->setImages(ImageList);

    // One row per action. The first column points at the frame's member, which the loop fills in.
    // acOpen starts hidden until setOnOpenNode gets a handler; the undo and verify actions are
    // shown by setVerifyEnabled and setVerifyModes.
    struct ActionSpec
    {
        TAction **action;
        const char16_t *name;
        const char16_t *caption;
        int image;
        QKeySequence shortCut;
        bool visible;
        bool enabled;
    };
    const ActionSpec specs[] = {
        {&acAdd, u"acAdd", u"新建", ListFrameImage::New, QKeySequence(Qt::Key_Insert), true, true},
        {&acOpen, u"acOpen", u"查看", ListFrameImage::View, QKeySequence(Qt::Key_Return), false, true},
        {&acEdit, u"acEdit", u"编辑", ListFrameImage::Edit, QKeySequence(), true, true},
        {&acDel, u"acDel", u"删除", ListFrameImage::Delete, QKeySequence(Qt::Key_Delete), true, true},
        {&acUndo, u"acUndo", u"撤销", ListFrameImage::Undo, QKeySequence(), false, false},
        {&acVerify, u"acVerify", u"复核", ListFrameImage::Verify, QKeySequence(), false, false},
        {&acUnVerify, u"acUnVerify", u"取消复核", ListFrameImage::UnVerify, QKeySequence(), false, false},
        {&acRefresh, u"acRefresh", u"刷新", ListFrameImage::Refresh, QKeySequence(Qt::Key_F5), true, true},
        {&acFind, u"acFind", u"查找", ListFrameImage::Find, QKeySequence(Qt::CTRL | Qt::Key_F), true, true},
        {&acClose, u"acClose", u"关闭", ListFrameImage::Close, QKeySequence(), true, true},
    };
    for (const ActionSpec &spec : specs) {
        auto *action = new TAction(ActionList1);
        action->setObjectName(QString::fromUtf16(spec.name));
        action->setCaption(QString::fromUtf16(spec.caption));
        action->setImageIndex(spec.image);
        action->setShortCut(spec.shortCut);
        action->setVisible(spec.visible);
        action->setEnabled(spec.enabled);
        *spec.action = action;
    }
    acAdd->OnExecute = FrameHandler<&TBaseListFrame::acAddExecute>{this};
    // Open, edit and delete share one update handler, which works on whichever action sends it.
    acOpen->OnExecute = FrameHandler<&TBaseListFrame::acOpenExecute>{this};
    acOpen->OnUpdate = FrameHandler<&TBaseListFrame::acSelectUpdate>{this};
    acEdit->OnExecute = FrameHandler<&TBaseListFrame::acEditExecute>{this};
    acEdit->OnUpdate = FrameHandler<&TBaseListFrame::acSelectUpdate>{this};
    acDel->OnExecute = FrameHandler<&TBaseListFrame::acDelExecute>{this};
    acDel->OnUpdate = FrameHandler<&TBaseListFrame::acSelectUpdate>{this};
    acUndo->OnExecute = FrameHandler<&TBaseListFrame::acUndoExecute>{this};
    acVerify->OnExecute = FrameHandler<&TBaseListFrame::acVerifyExecute>{this};
    acUnVerify->OnExecute = FrameHandler<&TBaseListFrame::acUnVerifyExecute>{this};
    acRefresh->OnExecute = FrameHandler<&TBaseListFrame::acRefreshExecute>{this};
    acFind->OnExecute = FrameHandler<&TBaseListFrame::acFindExecute>{this};
    acFind->OnUpdate = FrameHandler<&TBaseListFrame::acFindUpdate>{this};
    acClose->OnExecute = FrameHandler<&TBaseListFrame::acCloseExecute>{this};

    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    NacOpen = ui->NacOpen;
    NacVerify = ui->NacVerify;
    NacUnVerify = ui->NacUnVerify;
    Nac_Sep1 = ui->Nac_Sep1;
    NacAdd = ui->NacAdd;
    NacEdit = ui->NacEdit;
    NacDel = ui->NacDel;
    NacUndo = ui->NacUndo;
    Nac_Sep2 = ui->Nac_Sep2;
    NacRefresh = ui->NacRefresh;
    NacFind = ui->NacFind;
    // Lists the menu's order from top to bottom; a null action marks a separator.
    const std::pair<QAction *, TAction *> items[] = {
        {NacOpen, acOpen},   {NacVerify, acVerify},   {NacUnVerify, acUnVerify}, {Nac_Sep1, nullptr},
        {NacAdd, acAdd},     {NacEdit, acEdit},       {NacDel, acDel},           {NacUndo, acUndo},
        {Nac_Sep2, nullptr}, {NacRefresh, acRefresh}, {NacFind, acFind},
    };
    for (const auto &[item, action] : items) {
        // The menu owns its items, as the popup menu does in the form resource.
        item->setParent(PopupMenu1);
        PopupMenu1->addAction(item);
        // ExecuteDefaultItem later looks for the link made here when a double click runs the
        // default item.
        if (action)
            TActionLink::bind(item, action, ImageList);
        else
            item->setSeparator(true);
    }
    PopupMenu1->setDefaultAction(NacEdit);
    // A right click then arrives as a signal. The grid is handed to Popup as the component, and
    // ColumnMenuItemClick reads it back through PopupComponent.
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->Popup(DBGridEh1, DBGridEh1->viewport()->mapToGlobal(pos)); });

    // Saves each rearrangement made in the grid. Moves made by ApplyColumnsLayout do not count,
    // because SaveLayout returns while FArranging is set.
    connect(DBGridEh1, &TDBGridEh::columnsArranged, this, [this] { RunHandler([this] { SaveLayout(); }); });

    DBGridEh1->setRowHeight(ppi * 18 / 96);
    DBGridEh1->OnDrawColumnCell = FrameHandler<&TBaseListFrame::GridDrawColumnCell>{this};
    // Hints come from the captions where none was given.
    for (TAction *action : findChildren<TAction *>()) {
        if (action->Hint().isEmpty() && !action->Caption().isEmpty())
            action->setHint(action->Caption());
    }
}

TBaseListFrame::~TBaseListFrame()
{
    // A width changed without a drag (a double click on a title's edge) is kept too.
    SaveLayout();
    // The grid calls back into the frame while its columns go.
    DBGridEh1->OnGetCellParams = nullptr;
    DBGridEh1->OnDrawColumnCell = nullptr;
    DBGridEh1->OnTitleClick = nullptr;
    DBGridEh1->OnTitleBtnClick = nullptr;
    DBGridEh1->OnMouseDown = nullptr;
    DBGridEh1->OnDblClick = nullptr;
    DBGridEh1->OnKeyDown = nullptr;
    FSelection.reset();
}

void TBaseListFrame::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    TFormActionLists::of(ParentForm(this));
}

// ---------------------------------------------------------------------------------
// Properties

void TBaseListFrame::setLookField(const QString &value)
{
    if (value == m_LookField)
        return;
    // Brings all separators to commas and strips one at each end: " ;ID;SUB|NO; " becomes
    // "ID,SUB,NO", and FKeyFields then holds ID, SUB and NO. The field list is emptied first, so a
    // blank value leaves no key at all.
    m_LookField = value.trimmed();
    FKeyFields.clear();
    if (m_LookField.isEmpty())
        return;
    m_LookField.replace(u';', u',');
    m_LookField.replace(u'|', u',');
    if (m_LookField.startsWith(u','))
        m_LookField.remove(0, 1);
    if (m_LookField.endsWith(u','))
        m_LookField.chop(1);
    if (!m_LookField.isEmpty())
        FKeyFields = m_LookField.split(u',');
}

void TBaseListFrame::setOnOpenNode(const TEditNodeEvent &handler)
{
    m_OnOpenNode = handler;
    if (!handler)
        return;
    acOpen->setVisible(true);
    Nac_Sep1->setVisible(true);
    PopupMenu1->setDefaultAction(NacOpen);
}

bool TBaseListFrame::FindEnabled() const
{
    // There is no separate flag: whether the find action has a handler is the state, and
    // acFindUpdate reads the same thing.
    return bool(acFind->OnExecute);
}

void TBaseListFrame::setFindEnabled(bool on)
{
    if (on == FindEnabled())
        return;
    if (on)
        acFind->OnExecute = FrameHandler<&TBaseListFrame::acFindExecute>{this};
    else
        acFind->OnExecute = nullptr;
}

void TBaseListFrame::setSortEnabled(bool on)
{
    if (on == m_SortEnabled)
        return;
    // The flag reaches beyond the title buttons: RefreshNode carries the user's sort over a reload
    // only while it is on, and GridLayout records a sort only then.
    m_SortEnabled = on;
    DBGridEh1->setDefaultTitleButton(on);
    if (on)
        DBGridEh1->OnTitleBtnClick = FrameHandler<&TBaseListFrame::GridTitleBtnClick>{this};
    else
        DBGridEh1->OnTitleBtnClick = nullptr;
}

void TBaseListFrame::setColVisibility(bool on)
{
    if (on == m_ColVisibility)
        return;
    m_ColVisibility = on;
    if (on) {
        // Without this test the frame's own handler could be stored as the former one, and
        // ColumnMenuPopup would call itself without end.
        if (!boundTo<&TBaseListFrame::ColumnMenuPopup>(PopupMenu1->OnPopup, this)) {
            FOldOnPopup = PopupMenu1->OnPopup;
            PopupMenu1->OnPopup = FrameHandler<&TBaseListFrame::ColumnMenuPopup>{this};
        }
        return;
    }
    PopupMenu1->OnPopup = FOldOnPopup;
    // Looks the submenu up without creating it, so a menu that was not opened yet stays as it is.
    // An existing submenu is hidden, not deleted, and ColumnMenuPopup shows it again later.
    QAction *show = FindMenuPath(PopupMenu1, kShowCaption, false, {});
    if (!show)
        return;
    const QList<QAction *> level = PopupMenu1->actions();
    const qsizetype at = level.indexOf(show);
    // The separator in front goes as well, or it would be left dangling at the end of its group.
    if (at > 0 && isSeparatorItem(level.at(at - 1)))
        level.at(at - 1)->setVisible(false);
    show->setVisible(false);
}

void TBaseListFrame::setMultiSelect(bool on)
{
    if (on == MultiSelect())
        return;
    // An anchor from the former mode must not start a range in the new one.
    FAnchorRow = -1;
    // The selection column's list is the selection then; the grid's own goes.
    DBGridEh1->setOptions(on ? DBGridEh1->Options() & ~TDBGridOptions(TDBGridOption::dgMultiSelect)
                             : DBGridEh1->Options() | TDBGridOption::dgMultiSelect);
    if (on) {
        // The list has to exist before the handlers below are attached, because they read it
        // without a null test.
        FSelection = std::make_unique<TVariantList>();
        TColumnEh *column = FindColumn(kSelectField, true);
        ApplyColumnSpec(column, u"Width=30;Title=选择;Checkbox=true;Index=0"_s);
        column->OnGetCellParams = FrameHandler<&TBaseListFrame::SelectColumnGetCellParams>{this};
        DBGridEh1->OnTitleClick = FrameHandler<&TBaseListFrame::GridTitleClick>{this};
        DBGridEh1->OnMouseDown = FrameHandler<&TBaseListFrame::GridMouseDown>{this};
        // The new column is put at index 0, so the frozen area grows by one to keep the same data
        // columns fixed: 2 becomes 3. With 0 nothing was frozen and it stays so.
        if (DBGridEh1->FrozenCols() > 0)
            DBGridEh1->setFrozenCols(DBGridEh1->FrozenCols() + 1);
        // The current row starts as the selection, so commands have a target at once.
        QVariant key;
        GetNodeID(key);
        if (!Variant::isNull(key))
            FSelection->Add(key);
        DBGridEh1->Invalidate();
        return;
    }
    FSelection.reset();
    // A handler is taken off only if it is still the frame's own; one set by the screen in the
    // meantime stays.
    if (boundTo<&TBaseListFrame::GridTitleClick>(DBGridEh1->OnTitleClick, this))
        DBGridEh1->OnTitleClick = nullptr;
    if (boundTo<&TBaseListFrame::GridMouseDown>(DBGridEh1->OnMouseDown, this))
        DBGridEh1->OnMouseDown = nullptr;
    if (TColumnEh *column = FindColumn(kSelectField, false))
        DBGridEh1->Columns().Remove(column);
    if (DBGridEh1->FrozenCols() > 0)
        DBGridEh1->setFrozenCols(DBGridEh1->FrozenCols() - 1);
}

void TBaseListFrame::setVerifyEnabled(bool on)
{
    if (on == m_VerifyEnabled)
        return;
    // Without modes there is nothing to verify, so the request is ignored: setVerifyModes has to
    // come first.
    if (on && !m_VerifyModes)
        return;
    m_VerifyEnabled = on;
    if (on) {
        TColumnEh *status = FindColumn(kStatusField, true);
        // The status column comes first, or second when the selection column already holds index
        // 0.
        ApplyColumnSpec(status, u"Width=30;Title=状态;align=left;Index="_s + (MultiSelect() ? u"1"_s : u"0"_s));
        // The two lists are matched by position: 1 shows as 新增, 2 as 修改 and 3 as 删除.
        status->setKeyList({u"1"_s, u"2"_s, u"3"_s});
        status->setPickList({u"新增"_s, u"修改"_s, u"删除"_s});
        const std::pair<QString, QString> users[] = {{kMakerField, u"Width=60;Title=修改人"_s},
                                                     {kCheckerField, u"Width=60;Title=复核人"_s}};
        // Both user columns hold a user's key, and the dictionary supplies the labels shown in its
        // place.
        for (const auto &[field, spec] : users) {
            TColumnEh *column = FindColumn(field, true);
            ApplyColumnSpec(column, spec);
            QStringList keys;
            QStringList labels;
            LoadDictionary(u"用户列表"_s, &keys, &labels);
            column->setKeyList(keys);
            column->setPickList(labels);
        }
        // The frozen count grows by one although three columns are set up, because just the status
        // column is placed in front; the others are appended when they are created.
        if (DBGridEh1->FrozenCols() > 0)
            DBGridEh1->setFrozenCols(DBGridEh1->FrozenCols() + 1);
    } else {
        for (const QString &field : {kStatusField, kMakerField, kCheckerField}) {
            if (TColumnEh *column = FindColumn(field, false))
                DBGridEh1->Columns().Remove(column);
        }
        if (DBGridEh1->FrozenCols() > 0)
            DBGridEh1->setFrozenCols(DBGridEh1->FrozenCols() - 1);
    }
    acVerify->setVisible(m_VerifyEnabled);
    // Verifying is offered whenever the feature is on, while undo and taking back a verification
    // depend on their mode bits.
    acUndo->setVisible(m_VerifyEnabled && m_VerifyModes.testFlag(TVerifyMode::vmUndo));
    acUnVerify->setVisible(m_VerifyEnabled && m_VerifyModes.testFlag(TVerifyMode::vmUnVerify));
}

void TBaseListFrame::setVerifyModes(TVerifyModes modes)
{
    if (modes == m_VerifyModes)
        return;
    m_VerifyModes = modes;
    // While verification is off the modes are merely stored; setVerifyEnabled reads them when it
    // is switched on.
    if (!m_VerifyEnabled)
        return;
    if (!modes) {
        setVerifyEnabled(false);
        return;
    }
    acUndo->setVisible(modes.testFlag(TVerifyMode::vmUndo));
    acUnVerify->setVisible(modes.testFlag(TVerifyMode::vmUnVerify));
}

// ---------------------------------------------------------------------------------
// Keys and the refresh cycle

bool TBaseListFrame::DataSetHasRows() const
{
    const DataSet *ds = dsData->dataSet();
    return ds && ds->active() && !ds->isEmpty();
}

bool TBaseListFrame::NeedRecordsetKey(DataSet *ADataSet)
{
    if (!ADataSet || !ADataSet->active())
        return false;
    // With no key field named, the first field is judged, since RefreshNode adopts that one as the
    // key.
    if (m_LookField.isEmpty()) {
        if (ADataSet->fieldCount() == 0)
            return false;
        const FieldDef *def = ADataSet->findFieldDef(ADataSet->field(0)->fieldName());
        return def && def->type == FieldType::Numeric && def->scale > 4;
    }
    for (const QString &name : std::as_const(FKeyFields)) {
        const FieldDef *def = ADataSet->findFieldDef(name);
        if (!def) {
            ADataSet->fieldByName(name); // raises the data layer's field-not-found error
            continue;
        }
        // A numeric field counts when its scale is above 4, any other type when it is hidden. One
        // such field is enough for the whole key to be read from the record set: NUMERIC with
        // scale 6 does it, with scale 2 it does not.
        const bool fromRecordset = def->type == FieldType::Numeric ? def->scale > 4 : def->hidden;
        if (fromRecordset)
            return true;
    }
    return false;
}

// A single key field gives its plain value, several give an array in the order of FKeyFields.
// NodeIDAt and ReadNodeIDFrom build the same shape, and must keep doing so, because the selection
// compares keys from all three.
QVariant TBaseListFrame::ReadNodeID(DataSet *ADataSet)
{
    if (FKeyFields.size() == 1)
        return ADataSet->fieldByName(m_LookField)->value();
    QVariantList values;
    values.reserve(FKeyFields.size());
    for (const QString &name : std::as_const(FKeyFields))
        values.append(ADataSet->fieldByName(name)->value());
    return Variant::array(values);
}

// Reads the row by its bookmark and leaves the cursor alone, so it can be used while painting. The
// data set must be open.
QVariant TBaseListFrame::NodeIDAt(Bookmark row)
{
    const Recordset &recordset = *dsData->dataSet()->recordset();
    if (FKeyFields.size() == 1)
        return recordset.valueAt(row, recordset.requireField(m_LookField));
    QVariantList values;
    values.reserve(FKeyFields.size());
    for (const QString &name : std::as_const(FKeyFields))
        values.append(recordset.valueAt(row, recordset.requireField(name)));
    return Variant::array(values);
}

// Reads the current record of the given record set, which is normally a clone positioned by the
// caller.
QVariant TBaseListFrame::ReadNodeIDFrom(const Recordset &recordset)
{
    if (FKeyFields.size() == 1)
        return recordset.value(recordset.requireField(m_LookField));
    QVariantList values;
    values.reserve(FKeyFields.size());
    for (const QString &name : std::as_const(FKeyFields))
        values.append(recordset.value(recordset.requireField(name)));
    return Variant::array(values);
}

void TBaseListFrame::GetNodeID(QVariant &NodeID)
{
    // Null is the answer for no row: the data set is missing, closed or empty, or there is no key
    // field. Callers test for it before they use the key.
    NodeID = QVariant();
    DataSet *ds = dsData->dataSet();
    if (!ds || !ds->active() || ds->isEmpty() || m_LookField.isEmpty())
        return;
    if (FKeyFromRecordset) {
        const RecordsetPtr source = ds->recordset();
        // The clone has a position of its own, so the visible cursor stays put. Filter and sort
        // are copied before the position is set, because recNo counts the rows as filtered and
        // sorted.
        const RecordsetPtr copy = source->clone();
        copy->setFilter(source->filter());
        copy->setSort(source->sort());
        copy->setAbsolutePosition(ds->recNo());
        NodeID = ReadNodeIDFrom(*copy);
        return;
    }
    NodeID = ReadNodeID(ds);
}

void TBaseListFrame::RefreshNode(QVariant NodeID)
{
    // Without a refresh handler the call does nothing, not even reposition.
    if (!OnRefresh)
        return;
    DataSet *D = dsData->dataSet();
    const DisabledControls disabled(D);
    const WaitCursor wait;

    // Row number to fall back on. It is remembered only when the caller names a key, as after an
    // edit or a deletion; a null key means that the current row is to be kept, and its key is read
    // instead.
    qsizetype R = -1;
    if (Variant::isNull(NodeID)) {
        // The data set may have been opened without a refresh: a hidden key column must
        // be read from the record set already now.
        if (D && D->active() && !m_LookField.isEmpty())
            FKeyFromRecordset = NeedRecordsetKey(D);
        GetNodeID(NodeID);
    } else if (D && D->active()) {
        R = D->recNo();
    }

    // A copy, since the handler may reassign the event while it runs.
    const TRefreshEvent refresh = OnRefresh;
    if (m_SortEnabled && D) {
        const QString sort = D->sort();
        // Compared after the reload: a different record set means the handler opened the data
        // afresh.
        const RecordsetPtr before = D->active() ? D->recordset() : RecordsetPtr();
        refresh(D);
        // Only a newly opened set shows the handler's own order; on the old one the sort could be
        // the user's. RestoreDefaultLayout goes back to FListSort.
        if (D && D->active() && D->recordset() != before)
            FListSort = D->sort();
        // A sort chosen by the user outlives the handler's own order; a kept one
        // waited for the data set.
        if (FPendingSort && D && D->active()) {
            // Sorted as it opens, the list starts at its top (the key, if any, is
            // located below).
            const PendingSort pending = *FPendingSort;
            ApplySort(pending.field, pending.descending, false);
        } else if (!sort.isEmpty() && D && D->active() && D->sort() != sort) {
            // Puts the order from before the reload back onto the new data.
            D->setSort(sort);
        }
    } else {
        refresh(D);
    }

    // The handler receives D by reference and may have replaced it; the grid follows through the
    // data source.
    if (dsData->dataSet() != D)
        dsData->setDataSet(D);
    // The new data may describe its fields differently, so this is decided again before keys are
    // read from it.
    if (D && D->active())
        FKeyFromRecordset = NeedRecordsetKey(D);
    // Must precede the locate below: checking the selection moves the cursor from key to key, and
    // the locate then puts it where it belongs.
    if (MultiSelect())
        ValidateSelection();

    if (!D || !D->active())
        return;
    // On the first reload without a key field, the first field becomes the key. There was no key
    // to look for yet, so the cursor is left alone.
    if (m_LookField.isEmpty()) {
        if (D->fieldCount() > 0)
            setLookField(D->field(0)->fieldName());
        return;
    }
    if (Variant::isNull(NodeID) || D->isEmpty())
        return;
    if (D->locate(m_LookField, NodeID, true))
        return;
    // The key is gone, as after a deletion, so the cursor goes to the same row number or the last
    // row. If row 5 of 5 was deleted, R is 5, four rows remain and the cursor goes to 4.
    if (R > 0) {
        R = std::min(R, D->recordCount());
        if (D->active() && R > 0)
            D->setRecNo(R);
    }
}

void TBaseListFrame::RefreshList()
{
    RefreshNode(QVariant());
    // An emptied selection takes the current row again, or the commands that need a selection
    // would be disabled.
    if (MultiSelect() && FSelection->Count() == 0) {
        QVariant key;
        GetNodeID(key);
        if (!Variant::isNull(key))
            FSelection->Add(key);
    }
}

// ---------------------------------------------------------------------------------
// Commands

QVariant TBaseListFrame::SelectedNodeID()
{
    // With multiple selection the first key in the list counts, not the current row, so a command
    // still works on a single node.
    if (MultiSelect())
        return FSelection->Count() > 0 ? FSelection->Get(0) : QVariant();
    QVariant key;
    GetNodeID(key);
    return key;
}

void TBaseListFrame::RaiseNodeEvent(const TEditNodeEvent &event, bool refresh)
{
    if (!event)
        return;
    const TEditNodeEvent handler = event; // the handler may reassign the event
    // The key is read before the handler runs, since the handler may move the cursor; the same key
    // then brings the list back to its row.
    const QVariant NodeID = SelectedNodeID();
    if (Variant::isNull(NodeID))
        return;
    // A handler that answers false, for instance after a cancel, leaves the list without a reload.
    if (handler(NodeID) && refresh)
        RefreshNode(NodeID);
}

void TBaseListFrame::acAddExecute(QObject *)
{
    if (!OnAddNode)
        return;
    const TAddNodeEvent handler = OnAddNode;
    // The handler fills in the key of the new node, and the list is positioned on it. If it leaves
    // the key null, RefreshNode keeps the current row.
    QVariant NodeID;
    if (handler(NodeID))
        RefreshNode(NodeID);
}

void TBaseListFrame::acOpenExecute(QObject *)
{
    // Viewing changes nothing, so the handler's answer does not lead to a reload.
    RaiseNodeEvent(m_OnOpenNode, false);
}

void TBaseListFrame::acEditExecute(QObject *)
{
    RaiseNodeEvent(OnEditNode, true);
}

void TBaseListFrame::acDelExecute(QObject *)
{
    RaiseNodeEvent(OnDelNode, true);
}

void TBaseListFrame::acVerifyExecute(QObject *)
{
    RaiseNodeEvent(OnVerifyNode, true);
}

void TBaseListFrame::acUndoExecute(QObject *)
{
    RaiseNodeEvent(OnUndoNode, true);
}

void TBaseListFrame::acUnVerifyExecute(QObject *)
{
    RaiseNodeEvent(OnUnVerifyNode, true);
}

void TBaseListFrame::acRefreshExecute(QObject *)
{
    RefreshList();
}

void TBaseListFrame::acCloseExecute(QObject *)
{
    // The frame's own form: inside a host's window that is the screen, not the host.
    QWidget *form = ParentForm(this);
    if (form && form != this)
        form->close();
}

void TBaseListFrame::acSelectUpdate(QObject *Sender)
{
    auto *action = qobject_cast<TAction *>(Sender);
    if (!action)
        return;
    // Needs rows, a handler on the action itself and, with multiple selection, at least one
    // selected key. A screen can therefore disable a command by clearing its OnExecute.
    action->setEnabled(DataSetHasRows() && action->OnExecute && (!MultiSelect() || FSelection->Count() > 0));
}

void TBaseListFrame::acFindUpdate(QObject *Sender)
{
    auto *action = qobject_cast<TAction *>(Sender);
    if (!action)
        return;
    action->setEnabled(DataSetHasRows() && bool(acFind->OnExecute));
}

void TBaseListFrame::ExecuteDefaultItem(QAction *item, TAction *fallback)
{
    // Tries the linked action first, then a click handler attached by FindMenuPath, then the
    // fallback. A screen that rebinds the menu item thus changes the double click along with it.
    if (const TActionLink *link = TActionLink::of(item); link && link->Action()) {
        link->Action()->Execute();
    } else if (const MenuClickHandler *click = MenuClickHandler::of(item); click && click->handler) {
        const auto run = click->handler;
        run(item);
    } else {
        fallback->Execute();
    }
}

void TBaseListFrame::GridListDblClick(QObject *)
{
    // The event carries no position, so the cell is found from the cursor. Double clicks on titles
    // or outside the cells are ignored.
    const QPoint at = DBGridEh1->mapFromGlobal(DBGridEh1->CursorPos());
    const TGridCoord cell = DBGridEh1->MouseCoord(at.x(), at.y());
    if (cell.X < 0 || cell.Y < DBGridEh1->TitleOffset())
        return;
    // The double click follows the menu's default item, which setOnOpenNode switches from edit to
    // open.
    if (PopupMenu1->defaultAction() == NacEdit)
        ExecuteDefaultItem(NacEdit, acEdit);
    if (PopupMenu1->defaultAction() == NacOpen)
        ExecuteDefaultItem(NacOpen, acOpen);
}

void TBaseListFrame::DBGridEh1KeyDown(QObject *, int &Key, Qt::KeyboardModifiers Shift)
{
    if (Key != Qt::Key_C || !Shift.testFlag(Qt::ControlModifier))
        return;
    // Two or more selected rows are copied as a table. With fewer, Ctrl+Shift+C takes the text as
    // the column displays it and Ctrl+C the text of the field itself.
    if (CopySelectedRows())
        return;
    if (Shift.testFlag(Qt::ShiftModifier)) {
        if (const TColumnEh *column = DBGridEh1->SelectedColumn(); column && DataSetHasRows())
            QGuiApplication::clipboard()->setText(column->DisplayText());
        return;
    }
    if (const Field *field = DBGridEh1->SelectedField(); field && DataSetHasRows())
        QGuiApplication::clipboard()->setText(field->displayText());
}

void TBaseListFrame::SetZOrder(bool TopMost)
{
    if (TopMost)
        raise();
    else
        lower();
    if (!TopMost)
        return;
    if (isVisible() && isEnabled())
        setFocus();
    TFormActionLists *lists = TFormActionLists::of(ParentForm(this));
    const int count = lists->Count();
    // Brings this frame's action lists to the front of the form's order. The one at index 0 is
    // there already, so the walk starts at 1.
    for (int i = 1; i < count; ++i) {
        const TActionList *list = lists->Items(i);
        if (list && list->parent() == this)
            lists->Move(i, 0);
    }
}

// ---------------------------------------------------------------------------------
// Columns, selection and painting

TColumnEh *TBaseListFrame::FindColumn(const QString &FieldName, bool Create)
{
    TDBGridColumnsEh &columns = DBGridEh1->Columns();
    // Field names are compared without regard to case. A column created here is appended at the
    // end, so callers that want it elsewhere give an Index in the spec.
    for (int i = 0; i < columns.Count(); ++i) {
        if (columns.Items(i)->FieldName().compare(FieldName, Qt::CaseInsensitive) == 0)
            return columns.Items(i);
    }
    if (!Create)
        return nullptr;
    TColumnEh *column = columns.Add();
    column->setFieldName(FieldName);
    column->Title()->setAlignment(Qt::AlignHCenter);
    return column;
}

void TBaseListFrame::ApplyColumnSpec(TColumnEh *Column, const QString &Spec)
{
    if (!Column || Spec.isEmpty())
        return;
    // One semicolon anywhere makes semicolons the separator, and commas may then appear inside
    // values; otherwise commas separate.
    const QString separator = Spec.contains(u';') ? u";"_s : u","_s;
    // The whole spec is put into capitals, so keys and words such as "true" match in any case.
    const QStringList items = StrToArray(upperAscii(Spec), separator);
    const int ppi = ScreenPixelsPerInch(this);
    for (const QString &item : items) {
        const qsizetype eq = item.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = item.left(eq);
        const QString value = item.mid(eq + 1).trimmed();
        // Items without "=" or without a value are skipped, leaving that setting as it was.
        if (value.isEmpty())
            continue;
        if (key == u"WIDTH"_s) {
            bool ok = false;
            int width = value.toInt(&ok);
            if (!ok)
                width = Column->Width();
            // Widths are given for 96 pixels per inch: "Width=30" becomes 45 at 144.
            Column->setWidth(int(qint64(width) * ppi / 96));
        } else if (key == u"TITLE"_s) {
            Column->Title()->setCaption(value);
        } else if (key == u"ALIGNMENT"_s || key == u"ALIGN"_s) {
            // Looks for the word inside the value, so "taLeftJustify" works as well as "left".
            if (value.contains(u"LEFT"_s))
                Column->setAlignment(Qt::AlignLeft);
            else if (value.contains(u"RIGHT"_s))
                Column->setAlignment(Qt::AlignRight);
            else if (value.contains(u"CENTER"_s))
                Column->setAlignment(Qt::AlignHCenter);
        } else if (key == u"WORDWRAP"_s) {
            if (const auto on = specBool(value))
                Column->setWordWrap(*on);
        } else if (key == u"CHECKBOX"_s || key == u"CHECKBOXS"_s) {
            if (const auto on = specBool(value))
                Column->setCheckboxes(*on);
        } else if (key == u"AUTOWIDTH"_s) {
            if (const auto on = specBool(value))
                Column->setAutoFitColWidth(*on);
        } else if (key == u"INDEX"_s) {
            bool ok = false;
            int index = value.toInt(&ok);
            if (!ok)
                index = -1;
            // An index outside the present columns is ignored; the column then stays where it is.
            if (Column->Collection() && index >= 0 && index < Column->Collection()->Count())
                Column->setIndex(index);
        }
    }
}

bool TBaseListFrame::CanSelectNode(const QVariant &NodeID)
{
    // Nodes are selectable unless a handler objects. The handler gets true and has to change it to
    // refuse.
    bool CanSelect = true;
    if (OnCanSelect) {
        const TCanSelectEvent handler = OnCanSelect;
        handler(NodeID, CanSelect);
    }
    return CanSelect;
}

void TBaseListFrame::ValidateSelection()
{
    if (!MultiSelect())
        return;
    DataSet *ds = dsData->dataSet();
    if (!ds || !ds->active() || m_LookField.isEmpty()) {
        FSelection->Clear();
        return;
    }
    // Runs backwards, so that a deletion does not shift entries still to be checked. A key goes
    // when its row is no longer found or may no longer be selected. The locate moves the cursor,
    // and the caller has to put it back.
    for (int i = FSelection->Count() - 1; i >= 0; --i) {
        const QVariant key = FSelection->Get(i);
        if (!ds->locate(m_LookField, key, true) || !CanSelectNode(key))
            FSelection->Delete(i);
    }
}

void TBaseListFrame::SelectColumnGetCellParams(TColumnEh *, bool, TColCellParamsEh &Params)
{
    if (!MultiSelect() || Params.RowMark < 0 || m_LookField.isEmpty())
        return;
    // The check mark is not stored in the data: it is worked out from the key of the painted row
    // each time.
    Params.CheckboxState = FSelection->IndexOf(NodeIDAt(Params.RowMark)) >= 0 ? Qt::Checked : Qt::Unchecked;
}

void TBaseListFrame::SelectRange(int from, int to)
{
    DataSet *ds = dsData->dataSet();
    const RecordsetPtr source = ds->recordset();
    // Walks a clone, so the grid's cursor does not move. It carries the same filter and sort,
    // because from and to are 1-based positions in the order the user sees.
    const RecordsetPtr copy = source->clone();
    copy->setFilter(source->filter());
    copy->setSort(source->sort());
    if (from < 1 || from > copy->recordCount())
        return;
    copy->setAbsolutePosition(from);
    // Both ends are included: 3 to 5 visits rows 3, 4 and 5. If to lies below from, nothing is
    // added.
    while (!copy->eof() && copy->absolutePosition() >= 1 && copy->absolutePosition() <= to) {
        const QVariant key = ReadNodeIDFrom(*copy);
        // Keeps each key in the list once and leaves out nodes that may not be selected.
        if (CanSelectNode(key) && FSelection->IndexOf(key) < 0)
            FSelection->Add(key);
        copy->moveNext();
    }
}

void TBaseListFrame::SelectAll()
{
    DataSet *ds = dsData->dataSet();
    const RecordsetPtr source = ds->recordset();
    const RecordsetPtr copy = source->clone();
    // The filter is copied so that hidden rows stay unselected. The sort is not, since all rows
    // are taken; the keys are then listed in the clone's own order.
    copy->setFilter(source->filter());
    if (copy->recordCount() <= 0)
        return;
    for (copy->moveFirst(); !copy->eof(); copy->moveNext()) {
        const QVariant key = ReadNodeIDFrom(*copy);
        if (CanSelectNode(key) && FSelection->IndexOf(key) < 0)
            FSelection->Add(key);
    }
}

void TBaseListFrame::GridMouseDown(QObject *, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    if (!DataSetHasRows() || !MultiSelect() || m_LookField.isEmpty())
        return;
    const TGridCoord cell = DBGridEh1->MouseCoord(X, Y);
    if (cell.X < 0 || cell.Y < DBGridEh1->TitleOffset())
        return;
    const TColumnEh *column = DBGridEh1->Columns().Items(cell.X - DBGridEh1->IndicatorOffset());
    // The press is described in plain values, and SelectStepFor decides from them what happens to
    // the selection.
    SelectPress press;
    press.button = Button;
    press.modifiers = Shift;
    press.onSelectColumn = column && column->FieldName() == kSelectField;
    press.recNo = int(dsData->dataSet()->recNo());
    const SelectStep step = SelectStepFor(press, FAnchorRow, m_MultiSelectEx);
    // Kept even when the step changes nothing else: a later range starts from this row.
    FAnchorRow = step.anchorRow;
    if (step.kind == SelectStep::AnchorOnly)
        return;
    if (step.kind == SelectStep::Range) {
        // A range replaces the former selection instead of adding to it.
        FSelection->Clear();
        SelectRange(step.from, step.to);
    } else {
        QVariant key;
        GetNodeID(key);
        // A row that may not be selected leaves the selection as it was, even when the step would
        // have replaced it.
        if (!Variant::isNull(key) && CanSelectNode(key)) {
            if (step.kind == SelectStep::Replace) {
                FSelection->Clear();
                // Replace leaves this one key; the branches after it toggle, taking out a selected
                // key and adding one that is not.
                FSelection->Add(key);
            } else if (const int at = FSelection->IndexOf(key); at >= 0) {
                FSelection->Delete(at);
            } else {
                FSelection->Add(key);
            }
        }
    }
    DBGridEh1->Invalidate();
}

void TBaseListFrame::GridTitleClick(TColumnEh *Column)
{
    if (!MultiSelect() || !Column || Column->FieldName() != kSelectField)
        return;
    // The title acts as a switch: with something selected it clears the list, otherwise it selects
    // all rows. The range anchor goes in both cases.
    FAnchorRow = -1;
    if (FSelection->Count() > 0)
        FSelection->Clear();
    else if (DataSetHasRows() && !m_LookField.isEmpty())
        SelectAll();
    DBGridEh1->Invalidate();
}

void TBaseListFrame::DBGridEh1GetCellParams(QObject *, TColumnEh *, const TGridRow &Row, TFont &AFont,
                                            QColor &Background, TGridDrawState State)
{
    const DataSet *ds = DBGridEh1->dataSet();
    // Collects what is known about the row and leaves the choice of colours to RowColorsFor.
    RowLook row;
    row.listed = ds && ds->active() && !ds->isEmpty() && Row.RowMark >= 0;
    row.recNo = Row.RecNo;
    row.current = State.testFlag(TGridDrawStateFlag::gdSelected);
    row.multiSelect = MultiSelect();
    // Testing for an empty selection first saves reading a key for each painted cell.
    if (row.multiSelect && row.listed && FSelection->Count() > 0 && !m_LookField.isEmpty())
        row.inSelection = FSelection->IndexOf(NodeIDAt(Row.RowMark)) >= 0;
    if (m_VerifyEnabled && row.listed) {
        const Recordset &rs = *ds->recordset();
        // Read at the painted row's bookmark, because the field itself would give the current row.
        // A value that is no number counts as 0, unmarked; 1, 2 and 3 mark the row as changed.
        if (const Field *status = ds->findField(kStatusField))
            row.markChanged = Variant::toIntDef(rs.valueAt(Row.RowMark, status->column()), 0) != 0;
    }
    const RowColors colors = RowColorsFor(row);
    Background = colors.background;
    AFont.Color = colors.text;
}

void TBaseListFrame::GridDrawColumnCell(QObject *, const QRect &Rect, int, TColumnEh *Column, TGridDrawState,
                                        const TColCellParamsEh &Params)
{
    QPainter *canvas = DBGridEh1->Canvas();
    if (!canvas || !Column)
        return;
    switch (Column->GetColumnType()) {
    case TColumnEhType::ctCommon:
    case TColumnEhType::ctPickList:
    case TColumnEhType::ctKeyPickList:
        // The brush holds the cell's background at this point, so the fill clears the cell before
        // the text is drawn.
        canvas->fillRect(Rect, canvas->brush().color());
        DrawCellText(*canvas, Rect, Params.Text, Column->Alignment(), Column->WordWrap(), DBGridEh1->Flat());
        break;
    case TColumnEhType::ctCheckboxes: {
        canvas->fillRect(Rect, canvas->brush().color());
        const QRect box = CheckBoxRect(Rect);
        bool CanSelect = true;
        // The handler is asked for the selection column alone; other check box columns are painted
        // as selectable.
        if (MultiSelect() && OnCanSelect && Column->FieldName() == kSelectField && Params.RowMark >= 0
            && !m_LookField.isEmpty())
            CanSelect = CanSelectNode(NodeIDAt(Params.RowMark));
        if (CanSelect)
            TDBGridEh::PaintCheckBox(*canvas, box, Params.CheckboxState, true, DBGridEh1->Flat(), DBGridEh1);
        else
            TDBGridEh::PaintCheckBox(*canvas, box, Qt::Unchecked, false, DBGridEh1->Flat(), DBGridEh1);
        break;
    }
    }
}

// ---------------------------------------------------------------------------------
// Sorting and column visibility

void TBaseListFrame::GridTitleBtnClick(QObject *, int, TColumnEh *Column)
{
    const MouseCapture capture(this);
    if (!Column || !Column->field())
        return;
    QVariant key;
    // The key is read before sorting, since the cursor's row number means another row afterwards;
    // the locate below returns to the same record.
    GetNodeID(key);
    SortByField(Column->Grid(), Column->FieldName());
    // A sort made on live data overrides one still waiting for a data set.
    FPendingSort.reset();
    DataSet *ds = dsData->dataSet();
    if (!Variant::isNull(key) && ds && ds->active())
        ds->locate(m_LookField, key, true);
    SaveLayout();
}

void TBaseListFrame::ColumnMenuPopup(QObject *Sender)
{
    // The former popup handler runs first, so items it adds or changes are in place before the
    // column entries are built.
    if (FOldOnPopup) {
        const auto previous = FOldOnPopup;
        previous(Sender);
    }
    // Tested after that call, because the former handler may have switched the column menu off.
    if (!m_ColVisibility)
        return;
    QMenu *menu = qobject_cast<QMenu *>(Sender);
    if (!menu)
        menu = PopupMenu1;
    QAction *show = FindMenuPath(menu, kShowCaption, true, {});
    show->setVisible(true);
    const QList<QAction *> level = menu->actions();
    const qsizetype at = level.indexOf(show);
    if (at > 0) {
        // Reuses the separator that setColVisibility hid; a new one is made only when the item
        // before is no separator. As the first item the submenu needs none.
        if (isSeparatorItem(level.at(at - 1))) {
            level.at(at - 1)->setVisible(true);
        } else {
            auto *separator = new QAction(menu);
            separator->setSeparator(true);
            menu->insertAction(show, separator);
        }
    }
    const TDBGridColumnsEh &columns = DBGridEh1->Columns();
    for (int i = 0; i < columns.Count(); ++i) {
        TColumnEh *column = columns.Items(i);
        // Finds the entry by its caption, so opening the menu again updates the existing items
        // rather than adding more.
        QAction *item = FindMenuPath(menu, kShowCaption + u'|' + column->Title()->Caption(), true,
                                     FrameHandler<&TBaseListFrame::ColumnMenuItemClick>{this});
        // The column's present index, which ColumnMenuItemClick uses to find it. It is set anew at
        // each opening, since columns may have been moved.
        item->setData(i);
        item->setCheckable(true);
        item->setChecked(column->Visible());
    }
    // The way back to the default columns stays right after them.
    if (menu == PopupMenu1 && NacDefaultLayout) {
        const QList<QAction *> items = menu->actions();
        const qsizetype after = items.indexOf(show) + 1;
        if (items.value(after) != NacDefaultLayout) {
            menu->removeAction(NacDefaultLayout);
            // The position is looked up again, because removing the item may have shifted it. Past
            // the end, value() gives null and the item is appended.
            menu->insertAction(menu->actions().value(menu->actions().indexOf(show) + 1), NacDefaultLayout);
        }
    }
}

void TBaseListFrame::ColumnMenuItemClick(QObject *Sender)
{
    const MouseCapture capture(this);
    auto *item = qobject_cast<QAction *>(Sender);
    if (!item)
        return;
    bool ok = false;
    const int tag = item->data().toInt(&ok);
    auto *grid = qobject_cast<TDBGridEh *>(PopupMenu1->PopupComponent());
    if (!ok || tag < 0 || !grid || tag >= grid->Columns().Count())
        return;
    TColumnEh *column = grid->Columns().Items(tag);
    // A checkable item has already flipped its mark; the column's state is what it showed.
    const bool wasChecked = column->Visible();
    if (wasChecked) {
        // The last visible column cannot be hidden. The loop ends at the first other visible
        // column; if there is none, the item's mark is set again, as the click has already cleared
        // it.
        bool otherVisible = false;
        for (int i = 0; i < grid->Columns().Count() && !otherVisible; ++i)
            otherVisible = i != tag && grid->Columns().Items(i)->Visible();
        if (!otherVisible) {
            item->setChecked(true);
            return;
        }
    }
    column->setVisible(!wasChecked);
    SaveLayout();
}

// ---------------------------------------------------------------------------------
// Each user's layout of the grid

void TBaseListFrame::setLayoutName(const QString &name)
{
    // This only notes the name and prepares the menu entry; the stored layout is read by
    // RestoreLayout. Until that has run, SaveLayout writes nothing.
    m_LayoutName = name;
    // The menu entry is created once, for the first name that is not empty. After that it is
    // merely shown or hidden.
    if (!acDefaultLayout && !name.isEmpty()) {
        // The way back to the default columns, at the end of the menu.
        acDefaultLayout = new TAction(ActionList1);
        acDefaultLayout->setObjectName(u"acDefaultLayout"_s);
        acDefaultLayout->setCaption(u"恢复默认列设置"_s);
        acDefaultLayout->setHint(acDefaultLayout->Caption());
        acDefaultLayout->OnExecute = FrameHandler<&TBaseListFrame::acDefaultLayoutExecute>{this};
        Nac_Sep3 = new QAction(PopupMenu1);
        Nac_Sep3->setObjectName(u"Nac_Sep3"_s);
        Nac_Sep3->setSeparator(true);
        PopupMenu1->addAction(Nac_Sep3);
        NacDefaultLayout = new QAction(PopupMenu1);
        NacDefaultLayout->setObjectName(u"NacDefaultLayout"_s);
        PopupMenu1->addAction(NacDefaultLayout);
        TActionLink::bind(NacDefaultLayout, acDefaultLayout, ImageList);
    }
    if (acDefaultLayout) {
        acDefaultLayout->setVisible(!name.isEmpty());
        Nac_Sep3->setVisible(!name.isEmpty());
    }
}

ListLayout TBaseListFrame::GridLayout() const
{
    ListLayout layout;
    // Widths are recorded in pixels, so the density belongs with them; MergeListLayout is given
    // the present one when the layout comes back.
    layout.pixelsPerInch = ScreenPixelsPerInch(this);
    const TDBGridColumnsEh &columns = DBGridEh1->Columns();
    for (int i = 0; i < columns.Count(); ++i) {
        const TColumnEh *column = columns.Items(i);
        if (column->FieldName().isEmpty())
            continue;
        layout.columns.push_back({column->FieldName(), column->Width(), column->Visible()});
        const TSortMarkerEh marker = column->Title()->SortMarker();
        // The first column with a sort marker supplies the sort, with the down marker standing for
        // descending.
        if (m_SortEnabled && marker != TSortMarkerEh::smNoneEh && layout.sortField.isEmpty()) {
            layout.sortField = column->FieldName();
            layout.sortDescending = marker == TSortMarkerEh::smDownEh;
        }
    }
    return layout;
}

void TBaseListFrame::ApplyColumnsLayout(const ListLayout &layout)
{
    // Moving columns can make the grid report a rearrangement; the flag keeps SaveLayout from
    // storing a half-applied layout.
    FArranging = true;
    TDBGridColumnsEh &columns = DBGridEh1->Columns();
    int at = 0;
    for (const ListColumnLayout &wanted : layout.columns) {
        int found = -1;
        // The search starts at the first place not yet filled, so a column already placed is not
        // taken twice. Grid A, B, C with layout C, A gives C, A, B: columns the layout does not
        // name end up behind.
        for (int i = at; i < columns.Count() && found < 0; ++i) {
            if (columns.Items(i)->FieldName().compare(wanted.field, Qt::CaseInsensitive) == 0)
                found = i;
        }
        // A field the grid no longer has is skipped without using up a place.
        if (found < 0)
            continue;
        columns.Move(found, at);
        TColumnEh *column = columns.Items(at);
        column->setWidth(wanted.width);
        column->setVisible(wanted.visible);
        ++at;
    }
    FArranging = false;
}

void TBaseListFrame::ApplySort(const QString &field, bool descending, bool keepRow)
{
    const TSortMarkerEh marker = descending ? TSortMarkerEh::smDownEh : TSortMarkerEh::smUpEh;
    DataSet *ds = dsData->dataSet();
    // While the data set is closed the field cannot be checked, so it is accepted for now. An open
    // set has to know the field.
    const bool sortable = !field.isEmpty() && (!ds || !ds->active() || ds->findField(field));
    const TDBGridColumnsEh &columns = DBGridEh1->Columns();
    for (int i = 0; i < columns.Count(); ++i) {
        TColumnEh *column = columns.Items(i);
        const bool same = sortable && column->FieldName().compare(field, Qt::CaseInsensitive) == 0;
        // Clears the markers of all other columns too, also when the field cannot be sorted by, so
        // no marker shows an order that is not in force.
        column->Title()->setSortMarker(same ? marker : TSortMarkerEh::smNoneEh);
    }
    FPendingSort.reset();
    if (!sortable)
        return;
    if (!ds || !ds->active()) {
        // Kept until RefreshNode finds the data set open and applies it.
        FPendingSort = PendingSort{field, descending};
        return;
    }
    QVariant key;
    if (keepRow)
        GetNodeID(key);
    // For field NAME and descending true the sort text is "NAME DESC".
    ds->setSort(field + (descending ? u" DESC"_s : u" ASC"_s));
    // Either the former row is found again by key or, when the caller does not want it kept, the
    // list goes to its first row; record numbers start at 1.
    if (!Variant::isNull(key))
        ds->locate(m_LookField, key, true);
    else if (!keepRow && !ds->isEmpty())
        ds->setRecNo(1);
}

void TBaseListFrame::RestoreLayout()
{
    if (m_LayoutName.isEmpty())
        return;
    // The default is recorded once, before any stored layout is applied, so the screen must have
    // set up its columns by the first call.
    if (!FDefaultLayout) {
        FDefaultLayout = GridLayout();
        // The default order is the refresh handler's, not a sort of the user's.
        FDefaultLayout->sortField.clear();
    }
    // A layout that does not read is no layout: the default stays.
    const std::optional<ListLayout> kept = ReadListLayout(ReadScreenLayout(m_LayoutName));
    if (kept) {
        // The stored layout is merged with the default one, at the present density, before it is
        // applied.
        const ListLayout layout = MergeListLayout(*kept, *FDefaultLayout, ScreenPixelsPerInch(this));
        ApplyColumnsLayout(layout);
        if (m_SortEnabled && !layout.sortField.isEmpty())
            ApplySort(layout.sortField, layout.sortDescending);
    }
    // Taken from the grid as it now stands, so that SaveLayout writes nothing until something
    // really changes.
    FKeptLayout = ListLayoutText(GridLayout());
}

void TBaseListFrame::SaveLayout()
{
    if (m_LayoutName.isEmpty() || !FDefaultLayout || FArranging)
        return;
    const QString text = ListLayoutText(GridLayout());
    // Makes saving cheap enough to call after each action and from the destructor: an unchanged
    // layout is not written again.
    if (text == FKeptLayout)
        return;
    FKeptLayout = text;
    QString errorText;
    // The list works on without its layout: the user is not stopped for it.
    if (!WriteScreenLayout(m_LayoutName, text, &errorText))
        qWarning("TBaseListFrame: %s", qUtf8Printable(errorText));
}

void TBaseListFrame::RestoreDefaultLayout()
{
    if (!FDefaultLayout)
        return;
    ApplyColumnsLayout(*FDefaultLayout);
    // Both the waiting sort and the markers go, since the default layout holds no sort of the
    // user's.
    FPendingSort.reset();
    const TDBGridColumnsEh &columns = DBGridEh1->Columns();
    for (int i = 0; i < columns.Count(); ++i)
        columns.Items(i)->Title()->setSortMarker(TSortMarkerEh::smNoneEh);
    DataSet *ds = dsData->dataSet();
    // Returns to the order the refresh handler last gave and keeps the current record by its key.
    if (m_SortEnabled && ds && ds->active() && ds->sort() != FListSort) {
        QVariant key;
        GetNodeID(key);
        ds->setSort(FListSort);
        if (!Variant::isNull(key))
            ds->locate(m_LookField, key, true);
    }
    // The default layout is noted as the kept one; otherwise the next SaveLayout would write it
    // back after its removal.
    FKeptLayout = ListLayoutText(GridLayout());
    QString errorText;
    if (!RemoveScreenLayout(m_LayoutName, &errorText))
        qWarning("TBaseListFrame: %s", qUtf8Printable(errorText));
}

void TBaseListFrame::acDefaultLayoutExecute(QObject *)
{
    RestoreDefaultLayout();
}

// ---------------------------------------------------------------------------------
// Copying rows

std::vector<Bookmark> TBaseListFrame::RowsToCopy()
{
    std::vector<Bookmark> rows;
    DataSet *ds = dsData->dataSet();
    if (!ds || !ds->active() || ds->isEmpty())
        return rows;
    const Recordset &shown = *ds->recordset();
    if (MultiSelect()) {
        // Fewer than two rows are no table, and the caller then copies a single cell instead.
        if (FSelection->Count() < 2 || m_LookField.isEmpty())
            return rows;
        // Counts down the keys still to be found, so the walk ends early. Going through the rows
        // rather than the keys gives them in the order shown, not in the order of selection.
        int left = FSelection->Count();
        for (qsizetype i = 0; i < shown.recordCount() && left > 0; ++i) {
            const Bookmark row = shown.rowAt(i);
            if (FSelection->IndexOf(NodeIDAt(row)) >= 0) {
                rows.push_back(row);
                --left;
            }
        }
        return rows;
    }
    for (const int i : DBGridEh1->SelectedRows()) {
        // A selected index beyond the present rows is left out.
        if (i < shown.recordCount())
            rows.push_back(shown.rowAt(i));
    }
    return rows;
}

bool TBaseListFrame::CopySelectedRows()
{
    const WaitCursor wait;
    const std::vector<Bookmark> rows = RowsToCopy();
    // False tells DBGridEh1KeyDown to fall back to copying one cell.
    if (rows.size() < 2)
        return false;
    std::vector<const TColumnEh *> shown;
    QStringList cells;
    const TDBGridColumnsEh &columns = DBGridEh1->Columns();
    for (int i = 0; i < columns.Count(); ++i) {
        const TColumnEh *column = columns.Items(i);
        // Check box columns have no text worth copying; hidden columns are left out as well. The
        // captions collected here form the first row.
        if (column->Visible() && !column->Checkboxes()) {
            shown.push_back(column);
            cells.append(column->Title()->Caption());
        }
    }
    TabSeparatedRows text;
    text.addRow(cells);
    for (const Bookmark row : rows) {
        cells.clear();
        // Uses the same columns in the same order as the caption row, so cells and headings line
        // up.
        for (const TColumnEh *column : shown)
            cells.append(column->DisplayTextAt(row));
        text.addRow(cells);
    }
    QGuiApplication::clipboard()->setText(text.text());
    return true;
}

// ---------------------------------------------------------------------------------
// Find

void TBaseListFrame::acFindExecute(QObject *)
{
    if (!DataSetHasRows() || DBGridEh1->Columns().Count() == 0)
        return;
    TbwFindDialog dialog(this);
    const TDBGridColumnsEh &columns = DBGridEh1->Columns();
    for (int i = 0; i < columns.Count(); ++i) {
        // The entry's value is the column's index as text, which SearchNext turns back into a
        // number.
        if (isSearchable(columns.Items(i)))
            dialog.AddRange(columns.Items(i)->Title()->Caption(), QString::number(i));
    }
    // An entry for all columns makes sense only when there is more than one. Its value "All" is no
    // number, which SearchNext takes as all columns.
    if (dialog.RangeBox()->Count() > 1)
        dialog.RangeBox()->InsertItem(0, u"<全部>"_s, u"All"_s);
    dialog.SetFindText(FFindText);
    // Must come after SetFindText: when the remembered column is no longer offered, SetRange
    // selects the first entry and also clears the text.
    dialog.SetRange(FFindColumn);
    dialog.OnFind = FrameHandler<&TBaseListFrame::SearchNext>{this};
    dialog.Execute();
}

void TBaseListFrame::SearchNext(QObject *Sender)
{
    auto *dialog = qobject_cast<TbwFindDialog *>(Sender);
    if (!dialog)
        return;
    // Noted before any check, so the next find window opens with these entries even if this search
    // does not run.
    FFindColumn = dialog->GetRange();
    FFindText = dialog->GetFindText();
    bool ok = false;
    int c = FFindColumn.toInt(&ok);
    // Anything that is no column index, such as "All", means searching all columns.
    if (!ok)
        c = -1;
    if (FFindText.isEmpty())
        return;
    DataSet *ds = dsData->dataSet();
    if (!ds || !ds->active() || ds->isEmpty())
        return;

    std::vector<SearchColumn> search;
    const TDBGridColumnsEh &columns = DBGridEh1->Columns();
    // Each column is passed as a function that gives its displayed text for a row, so the search
    // matches what the user sees. The field goes along for numeric columns alone and is null
    // otherwise.
    const auto note = [&search](const TColumnEh *column) {
        const Field *field = column->field();
        search.push_back({[column](Bookmark row) { return column->DisplayTextAt(row); },
                          field && field->isNumeric() ? field : nullptr});
    };
    if (c < 0) {
        for (int i = 0; i < columns.Count(); ++i) {
            if (isSearchable(columns.Items(i)))
                note(columns.Items(i));
        }
    } else if (c < columns.Count()) {
        // An index beyond the present columns adds nothing, and the empty list ends the search
        // below.
        note(columns.Items(c));
    }
    if (search.empty())
        return;

    // The rows are read by bookmark; the cursor moves once, to the row found.
    const DisabledControls disabled(ds);
    const qsizetype start = ds->recNo();
    const qsizetype found = FindNextRecord(*ds, start, search, FFindText, true);
    // A result of 0 or less means nothing was found, and the cursor stays at the row where the
    // search began.
    ds->setRecNo(found > 0 ? found : start);
}

// ---------------------------------------------------------------------------------
// The find window

TbwFindDialog::TbwFindDialog(QObject *owner)
    : QObject(owner)
    , FForm(std::make_unique<QDialog>())
{
    FForm->setObjectName(u"bwFindDialog"_s);
    FForm->setWindowTitle(u"查找"_s);
    FForm->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint);
    // The font of the application's main window, when there is one.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow *>(window)) {
            FForm->setFont(window->font());
            break;
        }
    }
    // Positions below are in dialog units, a quarter of the average character width and an eighth
    // of its height. With a width of 7, the edit's left edge MulDiv(48, 7, 4) is 84 pixels.
    const QSize unit = AverageCharSize(QFontMetrics(FForm->font()));
    const int X = unit.width();
    const int Y = unit.height();

    auto *findLabel = new QLabel(u"查找内容"_s, FForm.get());
    findLabel->move(MulDiv(8, X, 4), MulDiv(12, Y, 8));
    findLabel->adjustSize();

    FFindEdit = new QLineEdit(FForm.get());
    FFindEdit->setObjectName(u"FFindEdit"_s);
    FFindEdit->setMaxLength(255);
    // Four pixels above the label's top, so that the text inside the frame lines up with the
    // label.
    FFindEdit->setGeometry(MulDiv(48, X, 4), MulDiv(12, Y, 8) - 4, MulDiv(124, X, 4), FFindEdit->sizeHint().height());

    auto *rangeLabel = new QLabel(u"查找范围"_s, FForm.get());
    // QRect::bottom() is the last row inside the rectangle, so the 1 gives the true lower edge and
    // 16 is the gap. The lines below use the same form.
    rangeLabel->move(MulDiv(8, X, 4), FFindEdit->geometry().bottom() + 1 + 16);
    rangeLabel->adjustSize();

    FRangeBox = new TbwComboBoxValue(FForm.get());
    FRangeBox->setObjectName(u"FRangeBox"_s);
    FRangeBox->setComboStyle(TbwComboBoxValue::csDropDownList);
    FRangeBox->setDropDownCount(24);
    FRangeBox->setGeometry(MulDiv(48, X, 4), FFindEdit->geometry().bottom() + 1 + 12, MulDiv(124, X, 4),
                           FRangeBox->sizeHint().height());

    const int buttonTop = FRangeBox->geometry().bottom() + 1 + 15;
    FFindButton = new QPushButton(u"查找"_s, FForm.get());
    FFindButton->setObjectName(u"btnFind"_s);
    FFindButton->setGeometry(MulDiv(63, X, 4), buttonTop, MulDiv(50, X, 4), MulDiv(14, Y, 8));
    FFindButton->setDefault(true);
    // Does not close the window, so each press goes on to the next match. The handler is copied
    // first and may therefore be replaced while it runs.
    connect(FFindButton, &QPushButton::clicked, this, [this] {
        if (const auto find = OnFind)
            RunHandler([&] { find(this); });
    });

    FCancelButton = new QPushButton(u"取消"_s, FForm.get());
    FCancelButton->setObjectName(u"btnCancel"_s);
    // Keeps Cancel from becoming the default button when it gets the focus; the default stays with
    // the find button.
    FCancelButton->setAutoDefault(false);
    FCancelButton->setGeometry(MulDiv(117, X, 4), buttonTop, MulDiv(50, X, 4), MulDiv(14, Y, 8));
    connect(FCancelButton, &QPushButton::clicked, FForm.get(), &QDialog::reject);

    // The height follows from the lowest button, so it is set after all controls are placed. The
    // centring below needs this final size.
    FForm->setFixedSize(MulDiv(180, X, 4), FCancelButton->geometry().bottom() + 1 + 13);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = FForm->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        FForm->move(frame.topLeft());
    }
}

TbwFindDialog::~TbwFindDialog() = default;

void TbwFindDialog::AddRange(const QString &Caption, const QString &Value)
{
    FRangeBox->AddItem(Caption, Value);
}

QString TbwFindDialog::GetRange() const
{
    return FRangeBox->Value();
}

void TbwFindDialog::SetRange(const QString &Value)
{
    FRangeBox->setValue(Value);
    // The value matches no entry, as on the first opening or after the column was hidden. The
    // former search text belonged to that column and is dropped with it.
    if (FRangeBox->ItemIndex() < 0 && FRangeBox->Count() > 0) {
        FRangeBox->setItemIndex(0);
        FFindEdit->clear();
    }
}

QString TbwFindDialog::GetFindText() const
{
    // Blanks at both ends are cut, so a text of blanks alone counts as empty and starts no search.
    return FFindEdit->text().trimmed();
}

void TbwFindDialog::SetFindText(const QString &Text)
{
    FFindEdit->setText(Text);
    FFindEdit->selectAll();
}

void TbwFindDialog::Execute()
{
    FFindEdit->selectAll();
    FFindEdit->setFocus();
    bwExecModal(*FForm);
}

// ---------------------------------------------------------------------------------
// Free functions

void SortByField(QObject *Grid, const QString &FieldName)
{
    if (FieldName.isEmpty() || !Grid)
        return;
    // The data source is read as a property, so any object with a DataSource property can be
    // sorted; the column markers are handled for TDBGridEh alone.
    auto *source = qobject_cast<TDataSource *>(Grid->property("DataSource").value<QObject *>());
    DataSet *ds = source ? source->dataSet() : nullptr;
    if (!ds || !ds->active())
        return;
    QString direction = u" ASC"_s;
    auto *grid = qobject_cast<TDBGridEh *>(Grid);
    if (grid) {
        for (int i = 0; i < grid->Columns().Count(); ++i) {
            const TColumnEh *column = grid->Columns().Items(i);
            TSortMarkerEh marker = column->Title()->SortMarker();
            if (marker == TSortMarkerEh::smNoneEh)
                continue;
            // The same column again turns its direction round. Another column takes over the
            // direction of the one marked before: with NAME marked up, clicking NAME sorts it
            // descending, and a click on DATE after that sorts DATE descending too.
            if (column->FieldName().compare(FieldName, Qt::CaseInsensitive) == 0)
                marker = marker == TSortMarkerEh::smUpEh ? TSortMarkerEh::smDownEh : TSortMarkerEh::smUpEh;
            direction = marker == TSortMarkerEh::smUpEh ? u" ASC"_s : u" DESC"_s;
        }
    }
    ds->setSort(FieldName + direction);
    if (!grid)
        return;
    const TSortMarkerEh marker = direction == u" DESC"_s ? TSortMarkerEh::smDownEh : TSortMarkerEh::smUpEh;
    // Leaves the marker on the sorted column alone, where the next call reads the direction from.
    for (int i = 0; i < grid->Columns().Count(); ++i) {
        TColumnEh *column = grid->Columns().Items(i);
        const bool same = column->FieldName().compare(FieldName, Qt::CaseInsensitive) == 0;
        column->Title()->setSortMarker(same ? marker : TSortMarkerEh::smNoneEh);
    }
}

// Walks the path level by level: "显示|名称" finds or makes the item 显示, opens its submenu and finds
// or makes 名称 there. Without Create a missing step gives null. The item found gets OnClick in
// place of its former handler, so an empty OnClick clears it.
QAction *FindMenuPath(QMenu *Menu, const QString &Path, bool Create,
                      const std::function<void(QObject *Sender)> &OnClick)
{
    const QString path = Path.trimmed();
    if (!Menu || path.isEmpty())
        return nullptr;
    QMenu *level = Menu;
    QAction *item = nullptr;
    for (const QString &part : StrToArray(path, u"|"_s)) {
        if (part.isEmpty())
            return nullptr;
        if (item) {
            // Descending: the item found last becomes a submenu level.
            level = item->menu();
            if (!level) {
                if (!Create)
                    return nullptr;
                // New submenus and items belong to the top menu, so they live as long as it does,
                // whatever their level.
                level = new QMenu(Menu);
                item->setMenu(level);
            }
        }
        item = nullptr;
        // Captions are compared without mnemonic marks and without regard to case, so an item
        // renamed only in that way is still found.
        const QString wanted = menuCaptionKey(part);
        for (QAction *candidate : level->actions()) {
            if (menuCaptionKey(candidate->text()).compare(wanted, Qt::CaseInsensitive) == 0) {
                item = candidate;
                break;
            }
        }
        if (!item) {
            if (!Create)
                return nullptr;
            item = new QAction(part, Menu);
            level->addAction(item);
        }
    }
    MenuClickHandler *click = MenuClickHandler::of(item);
    if (!click)
        click = new MenuClickHandler(item);
    // Assigning the handler instead of connecting again means that repeated calls for one item
    // still lead to a single call per click.
    click->handler = OnClick;
    return item;
}

QSize AverageCharSize(const QFontMetrics &Canvas)
{
    QString letters;
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        letters.append(QChar(c));
    for (char16_t c = u'a'; c <= u'z'; ++c)
        letters.append(QChar(c));
    // Averages the 52 Latin letters, cutting the fraction: a string 370 pixels wide gives 7. The
    // height is that of the whole font line.
    return QSize(Canvas.horizontalAdvance(letters) / 52, Canvas.height());
}
