#pragma once

#include "FrameworkUiGlobal.h"

#include <QRect>
#include <QString>

class QFontMetrics;
class QPainter;

// How a grid cell's text and check box are placed, shared by the grid and by handlers
// that draw cells themselves, so that both agree on what fits.

// The 13 x 13 check box centred in a cell; a cell smaller than that gives the box its size.
FRAMEWORKUI_EXPORT QRect CheckBoxRect(const QRect &cell);
// The room for text inside a cell: 2 pixels in from each side, 1 from top and bottom
// in the flat look.
FRAMEWORKUI_EXPORT QRect CellTextRect(const QRect &cell, bool flat);
// Whether the text fits the cell in that font without being cut.
FRAMEWORKUI_EXPORT bool CellTextFits(const QFontMetrics &metrics, const QRect &cell, const QString &text, bool wordWrap,
                                     bool flat);
// Draws the text with the painter's font and pen: one line centred vertically, ending
// in "…" where it does not fit, or lines broken at words from the top.
FRAMEWORKUI_EXPORT void DrawCellText(QPainter &painter, const QRect &cell, const QString &text, Qt::Alignment alignment,
                                     bool wordWrap, bool flat);
