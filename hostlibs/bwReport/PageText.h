#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <QRawFont>
#include <QString>
#include <QStringView>

#include <vector>

class PageCanvas;
class QPointF;

// Text in one font as the pages measure and draw it, in the pages' units. The fonts
// draw without shaping: each character is one glyph, so that a text is as wide as the
// sum of its characters and a PDF's text gives back the characters drawn. A character
// the font lacks is drawn from the font Qt falls back to. Lines break where Qt breaks
// them, and at line breaks.
class PageText
{
public:
    // Where a character's glyph comes from: the font itself, a font Qt falls back to
    // (0, 1, …), or none (drawn as blank room).
    static constexpr int kOwnFont = -1;
    static constexpr int kNoGlyph = -2;
    struct Glyph
    {
        quint32 index = 0;
        float advance = -1; // negative: not looked up yet
        int font = kNoGlyph;
    };

    explicit PageText(const QFont &font);

    const QFont &font() const { return m_font; }
    double lineHeight() const { return m_lineHeight; }
    double ascent() const { return m_ascent; }
    // The font itself (kOwnFont) or a fallback; its pixel size is the font's.
    const QRawFont &rawFont(int font = kOwnFont) const;
    const Glyph &glyph(char32_t c) const;
    // Calls `each(glyph, character)` for every character of one line of text.
    template <typename Each>
    static void forEachGlyph(const PageText &font, QStringView text, Each each);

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
    void draw(PageCanvas &canvas, const QPointF &topLeft, const QString &text, double width, Qt::Alignment alignment,
              int from, int to) const;

private:
    struct Line
    {
        qsizetype start;
        qsizetype length;
    };
    // The lines of `shown` (the text with its line breaks as Qt lays them out).
    std::vector<Line> lines(const QString &shown, double width) const;
    Glyph lookUp(char32_t c) const;

    QFont m_font;
    QFontMetricsF m_metrics;
    QRawFont m_raw;
    double m_lineHeight;
    double m_ascent;
    mutable std::vector<Glyph> m_basic; // the basic plane
    mutable QHash<char32_t, Glyph> m_other;
    mutable QList<QRawFont> m_fallbacks;
};

template <typename Each>
void PageText::forEachGlyph(const PageText &font, QStringView text, Each each)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        each(font.glyph(c), c);
    }
}
