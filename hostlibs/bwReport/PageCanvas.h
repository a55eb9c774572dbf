#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QStringView>

class PageText;

// What a report's page is drawn on, in dots of the page's paint area: a painter (the
// preview and the printer) or a PDF file. The pages draw the same calls on either.
class PageCanvas
{
public:
    virtual ~PageCanvas() = default;

    // What is drawn next is scaled by `scale` and then moved by `offset`.
    virtual void setTransform(const QPointF &offset, double scale) = 0;
    // Lines are this wide before the scale, in black.
    virtual void setLineWidth(double width) = 0;
    virtual void drawLine(const QPointF &from, const QPointF &to) = 0;
    virtual void drawRect(const QRectF &rect) = 0;
    virtual void fillRect(const QRectF &rect, const QColor &color) = 0;
    // One line of `text` in the font of `font`, its baseline starting at `origin`.
    virtual void drawText(const PageText &font, const QPointF &origin, QStringView text) = 0;
};
