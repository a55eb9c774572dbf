/*
 * Works out what a grid column shows: its field, text, check state, alignment and title. A setter
 * stores its value and reports it through TColumnEh::changed, whose aspect tells the grid what
 * kind of change it was; without a grid the value is just kept. Text and check state are read
 * through field(), which resolves the field name in the grid's data set and caches the result.
 */
#include "TColumnEh.h"

#include "DataError.h"
#include "DataSet.h"
#include "Variant.h"
#include "TDBGridColumnsEh.h"
#include "TDBGridEh.h"

QString TColumnTitleEh::Caption() const
{
    return m_caption.isEmpty() ? m_column->FieldName() : m_caption;
}

void TColumnTitleEh::setCaption(const QString &caption)
{
    m_caption = caption;
    m_column->changed(TColumnAspect::Title);
}

void TColumnTitleEh::setAlignment(Qt::Alignment alignment)
{
    // Drops vertical flags: AlignRight | AlignVCenter is stored as AlignRight.
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    m_column->changed(TColumnAspect::Title);
}

bool TColumnTitleEh::TitleButton() const
{
    // An explicit false counts as set, so it overrides a grid default of true.
    if (m_titleButton)
        return *m_titleButton;
    TDBGridEh *grid = m_column->Grid();
    return grid && grid->DefaultTitleButton();
}

void TColumnTitleEh::setTitleButton(bool on)
{
    m_titleButton = on;
    m_column->changed(TColumnAspect::Title);
}

void TColumnTitleEh::setSortMarker(TSortMarkerEh marker)
{
    // Setting the same marker again does not notify the grid.
    if (m_sortMarker == marker)
        return;
    m_sortMarker = marker;
    m_column->changed(TColumnAspect::Title);
}

TColumnEh::TColumnEh(TDBGridColumnsEh *collection)
    : m_collection(collection)
    , m_title(this)
{
}

TDBGridEh *TColumnEh::Grid() const
{
    return m_collection ? m_collection->Grid() : nullptr;
}

int TColumnEh::Index() const
{
    return m_collection ? m_collection->IndexOf(this) : -1;
}

void TColumnEh::setIndex(int index)
{
    if (m_collection)
        m_collection->Move(Index(), index);
}

void TColumnEh::setFieldName(const QString &name)
{
    m_fieldName = name;
    // Forgets the field resolved for the old name; the next field() call looks up the new one.
    m_field = nullptr;
    m_fieldIndex = -1;
    changed(TColumnAspect::Content);
    // The title shows the field name while it has no caption, so it may change too.
    changed(TColumnAspect::Title);
}

DataSet *TColumnEh::dataSet() const
{
    TDBGridEh *grid = Grid();
    return grid ? grid->dataSet() : nullptr;
}

// Returns the cached field only if it still sits in its slot. That test compares addresses and
// must stay ahead of the fieldName() call, because after a reopen m_field may point to a deleted
// object.
Field *TColumnEh::field() const
{
    DataSet *ds = dataSet();
    if (!ds || !ds->active() || m_fieldName.isEmpty())
        return nullptr;
    // The data set rebuilds its fields when it reopens, so the cached one is checked
    // against its slot and its name before use.
    if (m_fieldIndex >= 0 && m_fieldIndex < ds->fieldCount() && ds->field(m_fieldIndex) == m_field
        && m_field->fieldName().compare(m_fieldName, Qt::CaseInsensitive) == 0)
        return m_field;
    m_field = ds->findField(m_fieldName);
    // Stays -1 when the name is not found, so the next call searches again.
    m_fieldIndex = -1;
    if (m_field) {
        for (int i = 0; i < ds->fieldCount(); ++i) {
            if (ds->field(i) == m_field) {
                m_fieldIndex = i;
                break;
            }
        }
    }
    return m_field;
}

void TColumnEh::setWidth(int width)
{
    // A negative width becomes 0.
    m_width = qMax(0, width);
    changed(TColumnAspect::Layout);
}

Qt::Alignment TColumnEh::Alignment() const
{
    if (m_alignment)
        return *m_alignment;
    Field *f = field();
    return f && f->isNumeric() ? Qt::AlignRight : Qt::AlignLeft;
}

void TColumnEh::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    changed(TColumnAspect::Content);
}

void TColumnEh::setWordWrap(bool on)
{
    m_wordWrap = on;
    changed(TColumnAspect::Content);
}

void TColumnEh::setCheckboxes(bool on)
{
    m_checkboxes = on;
    changed(TColumnAspect::Content);
}

void TColumnEh::setAutoFitColWidth(bool on)
{
    m_autoFit = on;
    changed(TColumnAspect::Layout);
}

void TColumnEh::setKeyList(const QStringList &keys)
{
    m_keyList = keys;
    // Insertion runs from the last key to the first, and a later insert replaces an earlier one:
    // for keys A, B, A the index of A is first 2, then 0.
    m_keyIndex.clear();
    // The first of equal keys wins, as a linear lookup would find it.
    for (int i = int(keys.size()) - 1; i >= 0; --i)
        m_keyIndex.insert(keys.at(i), i);
    changed(TColumnAspect::Content);
}

void TColumnEh::setPickList(const QStringList &labels)
{
    m_pickList = labels;
    changed(TColumnAspect::Content);
}

void TColumnEh::setVisible(bool visible)
{
    m_visible = visible;
    changed(TColumnAspect::Layout);
}

// The order of the tests is the precedence: checkboxes win over both lists, and a key list wins
// over a pick list alone.
TColumnEhType TColumnEh::GetColumnType() const
{
    if (m_checkboxes)
        return TColumnEhType::ctCheckboxes;
    if (!m_keyList.isEmpty())
        return TColumnEhType::ctKeyPickList;
    if (!m_pickList.isEmpty())
        return TColumnEhType::ctPickList;
    return TColumnEhType::ctCommon;
}

QString TColumnEh::DisplayText() const
{
    DataSet *ds = dataSet();
    // Bof and Eof only flag a move past an end; the record under the cursor is still there.
    if (!ds || !ds->active() || ds->recNo() <= 0)
        return {};
    return DisplayTextAt(ds->bookmark());
}

QString TColumnEh::DisplayTextAt(Bookmark row) const
{
    Field *f = field();
    if (!f)
        return {};
    if (!m_keyList.isEmpty()) {
        // A code missing from the key list shows as it is stored.
        const QString code = f->asStringAt(row);
        // With keys "1", "2" and the single label "Open", code "1" shows "Open". Code "2" has
        // index 1, past the end of the labels, and shows as "2".
        const int i = m_keyIndex.value(code, -1);
        return i >= 0 && i < m_pickList.size() ? m_pickList.at(i) : code;
    }
    return f->displayTextAt(row);
}

Qt::CheckState TColumnEh::FieldCheckState(Bookmark row) const
{
    Field *f = field();
    if (!f)
        return Qt::Unchecked;
    const QVariant v = f->dataSet()->recordset()->valueAt(row, f->column());
    if (Variant::isNull(v))
        return Qt::Unchecked;
    // A value that toBool rejects with DataError counts as unchecked, so the exception does not
    // reach the caller.
    try {
        return Variant::toBool(v) ? Qt::Checked : Qt::Unchecked;
    } catch (const DataError &) {
        return Qt::Unchecked;
    }
}

// Fills the cell parameters from the current record, then lets OnGetCellParams overwrite them. The
// handler also runs when there is no current record; it then gets the default row, mark and check
// state.
Qt::CheckState TColumnEh::CheckboxState() const
{
    DataSet *ds = dataSet();
    TColCellParamsEh params;
    params.Col = Index();
    params.Alignment = Alignment();
    if (ds && ds->active() && ds->recNo() > 0) {
        params.Row = int(ds->recNo());
        params.RowMark = ds->bookmark();
        params.CheckboxState = FieldCheckState(params.RowMark);
    }
    if (OnGetCellParams)
        OnGetCellParams(const_cast<TColumnEh *>(this), false, params);
    return params.CheckboxState;
}

void TColumnEh::changed(TColumnAspect aspect)
{
    TDBGridEh *grid = Grid();
    if (grid)
        grid->columnChanged(this, aspect);
}
