#pragma once

#include <QColor>
#include <Qt>

// What the list frame decides from the grid's state, apart from any widget.

// A mouse press on a data row while several rows may be selected.
struct SelectPress
{
    Qt::MouseButton button = Qt::LeftButton;
    Qt::KeyboardModifiers modifiers;
    bool onSelectColumn = false; // the pressed column is the selection column
    int recNo = 0;               // the pressed row; the grid's cursor is already on it
};

// What a press does to the selection and to the anchor of range selections.
struct SelectStep
{
    enum Kind {
        Toggle,     // the pressed row's key in or out
        Replace,    // the pressed row's key alone
        Range,      // the rows from..to, both included, in the shown order, in place of the selection
        AnchorOnly, // nothing selected; only the anchor moves
    };
    Kind kind = AnchorOnly;
    int anchorRow = -1; // the anchor afterwards; -1 for none
    int from = 0;
    int to = 0;
};

// The selection column or Ctrl alone toggles; Shift selects the range from the anchor
// (a first Shift press only sets the anchor); another left press replaces the
// selection, or toggles with `toggleOnPlainClick`; any other button drops the anchor.
SelectStep SelectStepFor(const SelectPress &press, int anchorRow, bool toggleOnPlainClick);

// What a painted row shows.
struct RowLook
{
    bool multiSelect = false; // several rows may be selected
    bool inSelection = false; // the row's key is selected (asked only while multiSelect)
    bool current = false;     // the cell is drawn in the grid's current row
    bool listed = false;      // the data set is open and has rows
    int recNo = 0;            // the row's record number
    bool markChanged = false; // verification is on and the row's status code is not 0
};

struct RowColors
{
    QColor background;
    QColor text;
};

// White rows, light green on even record numbers, light blue where highlighted (the
// selected rows while several may be selected, else the current row); black text,
// red on rows whose change awaits verification.
RowColors RowColorsFor(const RowLook &row);
