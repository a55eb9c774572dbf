/*
 * Puts a page's lines, rectangles and text onto a QPainter, in black unless a fill names its
 * colour. The painter's state is saved at construction and restored at destruction, so the painter
 * has to outlive the canvas.
 */
#include "PainterPageCanvas.h"

#include "PageText.h"

#include <QGlyphRun>
#include <QPainter>

PainterPageCanvas::PainterPageCanvas(QPainter &painter)
    : m_painter(painter)
    , m_base(painter.transform())
{
    m_painter.save();
    // Width 0 is Qt's cosmetic pen, one device pixel at any scale.
    m_painter.setPen(QPen(Qt::black, 0));
    m_painter.setBrush(Qt::NoBrush);
}

PainterPageCanvas::~PainterPageCanvas()
{
    m_painter.restore();
}

void PainterPageCanvas::setTransform(const QPointF &offset, double scale)
{
    // The left matrix applies first: with offset (10, 20) and scale 2, point (3, 4) becomes (16,
    // 28) and then goes through m_base.
    m_painter.setTransform(QTransform(scale, 0, 0, scale, offset.x(), offset.y()) * m_base);
}

void PainterPageCanvas::setLineWidth(double width)
{
    m_painter.setPen(QPen(Qt::black, width));
}

void PainterPageCanvas::drawLine(const QPointF &from, const QPointF &to)
{
    m_painter.drawLine(from, to);
}

void PainterPageCanvas::drawRect(const QRectF &rect)
{
    m_painter.drawRect(rect);
}

void PainterPageCanvas::fillRect(const QRectF &rect, const QColor &color)
{
    m_painter.fillRect(rect, color);
}

void PainterPageCanvas::drawText(const PageText &font, const QPointF &origin, QStringView text)
{
    // One run per stretch of glyphs from the same font.
    QList<quint32> indexes;
    QList<QPointF> positions;
    int runFont = PageText::kNoGlyph;
    double runStart = 0;
    double x = 0;
    const auto flush = [&] {
        if (!indexes.isEmpty() && runFont != PageText::kNoGlyph) {
            QGlyphRun run;
            run.setRawFont(font.rawFont(runFont));
            run.setGlyphIndexes(indexes);
            run.setPositions(positions);
            m_painter.drawGlyphRun(QPointF(origin.x() + runStart, origin.y()), run);
        }
        indexes.clear();
        positions.clear();
    };
    // Positions count from the run's start: after two glyphs 10 wide, a fallback glyph opens a run
    // at 20 with position 0. Glyphs of kNoGlyph move x, but flush drops them.
    PageText::forEachGlyph(font, text, [&](const PageText::Glyph &glyph, char32_t) {
        if (glyph.font != runFont) {
            flush();
            runFont = glyph.font;
            runStart = x;
        }
        indexes.append(glyph.index);
        positions.append(QPointF(x - runStart, 0));
        x += glyph.advance;
    });
    flush();
}
