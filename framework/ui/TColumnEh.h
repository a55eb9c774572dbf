#pragma once

#include "FrameworkUiGlobal.h"
#include "Recordset.h"
#include "GridTypes.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <optional>

class DataSet;
class Field;
class TColumnEh;
class TDBGridColumnsEh;
class TDBGridEh;

// Title of a grid column: caption, alignment, whether it acts as a button, sort marker.
class FRAMEWORKUI_EXPORT TColumnTitleEh
{
public:
    explicit TColumnTitleEh(TColumnEh *column)
        : m_column(column)
    {
    }

    // The field name while no caption was given.
    QString Caption() const;
    void setCaption(const QString &caption);

    Qt::Alignment Alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);

    // The grid's default while not set on the column.
    bool TitleButton() const;
    void setTitleButton(bool on);

    TSortMarkerEh SortMarker() const { return m_sortMarker; }
    void setSortMarker(TSortMarkerEh marker);

private:
    TColumnEh *m_column; // Not owned.
    QString m_caption;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    std::optional<bool> m_titleButton;
    TSortMarkerEh m_sortMarker = TSortMarkerEh::smNoneEh;
};

// One column of a TDBGridEh: which field it shows and how.
class FRAMEWORKUI_EXPORT TColumnEh
{
public:
    explicit TColumnEh(TDBGridColumnsEh *collection);
    TColumnEh(const TColumnEh &) = delete;
    TColumnEh &operator=(const TColumnEh &) = delete;

    TDBGridColumnsEh *Collection() const { return m_collection; }
    TDBGridEh *Grid() const;

    // Position in the grid's columns; setting it moves the column (out of range: ignored).
    int Index() const;
    void setIndex(int index);

    QString FieldName() const { return m_fieldName; }
    void setFieldName(const QString &name);
    // The field of that name in the grid's data set; null when there is none.
    Field *field() const;

    TColumnTitleEh *Title() { return &m_title; }
    const TColumnTitleEh *Title() const { return &m_title; }

    int Width() const { return m_width; }
    void setWidth(int width);

    // Left, right or centre; numeric fields are right-aligned while none was set.
    Qt::Alignment Alignment() const;
    void setAlignment(Qt::Alignment alignment);

    bool WordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on);

    bool Checkboxes() const { return m_checkboxes; }
    void setCheckboxes(bool on);

    // Shares the spare width of the grid with the other such columns.
    bool AutoFitColWidth() const { return m_autoFit; }
    void setAutoFitColWidth(bool on);

    // A value equal to KeyList[i] shows as PickList[i].
    QStringList KeyList() const { return m_keyList; }
    void setKeyList(const QStringList &keys);
    QStringList PickList() const { return m_pickList; }
    void setPickList(const QStringList &labels);

    bool Visible() const { return m_visible; }
    void setVisible(bool visible);

    TColumnEhType GetColumnType() const;

    // The text the grid shows: labels for coded values, display formats for numbers.
    QString DisplayText() const; // current record
    QString DisplayTextAt(Bookmark row) const;
    // Check state of the current record: the field's value, then OnGetCellParams.
    Qt::CheckState CheckboxState() const;
    // Check state the field's value gives a row: Booleans, numbers other than 0.
    Qt::CheckState FieldCheckState(Bookmark row) const;

    std::function<void(TColumnEh *Sender, bool EditMode, TColCellParamsEh &Params)> OnGetCellParams;

private:
    friend class TColumnTitleEh;
    friend class TDBGridColumnsEh;
    friend class TDBGridEh;

    DataSet *dataSet() const;
    void changed(TColumnAspect aspect);

    TDBGridColumnsEh *m_collection; // Not owned.
    QString m_fieldName;
    TColumnTitleEh m_title;
    int m_width = 64;
    std::optional<Qt::Alignment> m_alignment;
    bool m_wordWrap = false;
    bool m_checkboxes = false;
    bool m_autoFit = false;
    bool m_visible = true;
    bool m_default = false; // made by the grid from the data set's fields
    QStringList m_keyList;
    QStringList m_pickList;
    QHash<QString, int> m_keyIndex;
    // Resolution of the field, checked on every use: the data set may have reopened.
    mutable Field *m_field = nullptr;
    mutable int m_fieldIndex = -1;
};
