#pragma once

#include "PageCanvas.h"

#include <QTransform>

class QPainter;

// A page drawn with a painter, as the preview shows it and the printer prints it.
class PainterPageCanvas : public PageCanvas
{
public:
    // Draws on `painter` under the transform it has now. Not owned.
    explicit PainterPageCanvas(QPainter &painter);
    ~PainterPageCanvas() override;

    void setTransform(const QPointF &offset, double scale) override;
    void setLineWidth(double width) override;
    void drawLine(const QPointF &from, const QPointF &to) override;
    void drawRect(const QRectF &rect) override;
    void fillRect(const QRectF &rect, const QColor &color) override;
    void drawText(const PageText &font, const QPointF &origin, QStringView text) override;

private:
    QPainter &m_painter; // Not owned.
    QTransform m_base;
};
