#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QRawFont>
#include <QString>
#include <QStringView>

#include <vector>

class QPainter;
class QPointF;

// Text in one font as the pages measure and draw it, in the pages' units. The fonts
// draw without shaping, so that a text is as wide as the sum of its characters (and a
// PDF's text gives back the characters drawn); lines break where Qt breaks them, and at
// line breaks.
class PageText
{
public:
    explicit PageText(const QFont &font);

    const QFont &font() const { return m_font; }
    double lineHeight() const { return m_lineHeight; }

    // The width of the widest line.
    double width(QStringView text) const;
    // Whether a line may break inside the text (at a blank, beside a CJK character…).
    static bool breakable(QStringView text);
    // The width of the widest part no line may break inside.
    double widestUnbreakable(QStringView text) const;

    // Whether the text takes one line in `width`.
    bool fitsOneLine(const QString &text, double width) const;
    // The lines the text takes in `width`; a part wider than that breaks anywhere.
    int lineCount(const QString &text, double width) const;
    // Draws lines [from, to) of the text laid out in `width`, the first of them with its
    // top at `topLeft`.
    void draw(QPainter &painter, const QPointF &topLeft, const QString &text, double width, Qt::Alignment alignment,
              int from, int to) const;

private:
    double advance(char32_t c) const;
    // One line from the font's own glyphs; false when a character needs another font.
    bool drawGlyphs(QPainter &painter, const QPointF &topLeft, const QString &text, double width,
                    Qt::Alignment alignment) const;

    QFont m_font;
    QFontMetricsF m_metrics;
    QRawFont m_raw;
    double m_lineHeight;
    mutable std::vector<float> m_basic; // advances of the basic plane; negative: not measured yet
    mutable QHash<char32_t, double> m_other;
};
