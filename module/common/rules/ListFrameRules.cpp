/*
 * Decides what a mouse press does to the selected rows and which colours a painted row gets, from
 * plain values alone. Neither function keeps state: the caller passes in the current anchor and
 * has to hold on to the returned one for the next press.
 */
#include "ListFrameRules.h"

#include <algorithm>

namespace {

const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kLightBlue(0xDF, 0xE8, 0xF6);
const QColor kLightGreen(0xF5, 0xFF, 0xF0);
const QColor kBlack(0x00, 0x00, 0x00);
const QColor kRed(0xFF, 0x00, 0x00);

} // namespace

SelectStep SelectStepFor(const SelectPress &press, int anchorRow, bool toggleOnPlainClick)
{
    const Qt::KeyboardModifiers held = press.modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    SelectStep step;
    // The order of the tests matters. Ctrl must be held alone, so Ctrl+Shift falls through to the
    // range branch. The selection column wins whatever the button or keys, and leaves the anchor
    // where it was.
    if (press.onSelectColumn || (press.button == Qt::LeftButton && held == Qt::ControlModifier)) {
        step.kind = SelectStep::Toggle;
        step.anchorRow = press.onSelectColumn ? anchorRow : press.recNo;
    } else if (press.button == Qt::LeftButton && press.modifiers.testFlag(Qt::ShiftModifier)) {
        if (anchorRow < 0) {
            step.kind = SelectStep::AnchorOnly;
            step.anchorRow = press.recNo;
        } else {
            step.kind = SelectStep::Range;
            step.anchorRow = anchorRow;
            // With the anchor at 7 and a press on row 3 the range is 3 to 7. The anchor stays at
            // 7, so a further Shift press measures from the same row.
            step.from = std::min(press.recNo, anchorRow);
            step.to = std::max(press.recNo, anchorRow);
        }
    } else if (press.button == Qt::LeftButton) {
        step.kind = toggleOnPlainClick ? SelectStep::Toggle : SelectStep::Replace;
        step.anchorRow = press.recNo;
    } else {
        step.kind = SelectStep::AnchorOnly;
        step.anchorRow = -1;
    }
    return step;
}

RowColors RowColorsFor(const RowLook &row)
{
    const bool highlighted = row.multiSelect ? row.inSelection : row.current && row.listed;
    RowColors colors;
    colors.background = highlighted ? kLightBlue : row.listed && row.recNo % 2 == 0 ? kLightGreen : kWhite;
    colors.text = row.markChanged ? kRed : kBlack;
    return colors;
}
