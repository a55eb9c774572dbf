#pragma once

#include "Recordset.h"

#include <QColor>
#include <QFlags>
#include <QFont>
#include <QMetaType>
#include <QString>

// Value types shared by the grid, its columns and the handlers hosts assign to them.

// Cell of the grid: X the column (0 is the indicator while it shows), Y the row
// (0 the titles while they show); -1 outside.
struct TGridCoord
{
    int X = -1;
    int Y = -1;

    bool operator==(const TGridCoord &) const = default;
};

enum class TSortMarkerEh { smNoneEh, smDownEh, smUpEh };

enum class TGridDrawStateFlag {
    gdSelected = 0x1, // the cell lies in the current row
    gdFocused = 0x2,  // the current cell of a focused grid
    gdFixed = 0x4,    // titles and indicator
};
Q_DECLARE_FLAGS(TGridDrawState, TGridDrawStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridDrawState)

enum class TColumnEhType { ctCommon, ctPickList, ctKeyPickList, ctCheckboxes };

// A font with its colour, as the cell-parameter handlers change it.
class TFont : public QFont
{
public:
    TFont() = default;
    TFont(const QFont &font, const QColor &color)
        : QFont(font)
        , Color(color)
    {
    }

    QColor Color = Qt::black;
};

// A row of the grid's data set as the cell handlers see it: the data set's cursor
// stays where it is while cells are painted, so handlers read the row through these.
struct TGridRow
{
    int RecNo = 0;         // record number, 1-based; 0 for no row
    Bookmark RowMark = -1; // the row in the record set; -1 for no row
};

// What one data cell is painted with; the column's and the grid's handlers may change it.
struct TColCellParamsEh
{
    QColor Background;
    TFont Font;
    TGridDrawState State;
    QString Text;
    Qt::CheckState CheckboxState = Qt::Unchecked;
    Qt::Alignment Alignment = Qt::AlignLeft;
    int Row = 0;           // record number of the painted row, 1-based
    int Col = 0;           // index of the column
    Bookmark RowMark = -1; // the painted row in the record set
};
Q_DECLARE_METATYPE(TColCellParamsEh)

// What changed on a column, so that the grid redoes only that.
enum class TColumnAspect {
    Layout,  // width, visibility, automatic width
    Title,   // caption, alignment, button, sort marker
    Content, // field, alignment, lists, check boxes, word wrap
};
