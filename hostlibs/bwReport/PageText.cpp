/*
 * Measures, wraps and draws text in one font. Widths are sums of single glyph advances, which
 * glyph looks up once per character and caches, taking a fallback font where the font itself has
 * no glyph. Text that fits on one line is handled with these sums alone; only the rest goes
 * through QTextLayout. lineCount and draw decide this by the same test, so the lines counted are
 * the lines drawn. The caches are filled by const methods, so concurrent calls on one object need
 * a lock.
 */
#include "PageText.h"

#include "PageCanvas.h"

#include <QGlyphRun>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Text as QTextLayout takes it: a line break is U+2028 there.
QString layoutText(const QString &text)
{
    QString out = text;
    // Has to come first: replaced singly, the two characters would make two breaks and leave an
    // empty line between them.
    out.replace(u"\r\n"_s, u"\n"_s);
    out.replace(u'\n', QChar::LineSeparator);
    out.replace(u'\r', QChar::LineSeparator);
    return out;
}

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator;
}

} // namespace

// m_basic gets its 65536 slots at once, so that glyph can index it directly by character;
// characters from 0x10000 up go to m_other.
PageText::PageText(const QFont &font)
    : m_font(font)
    , m_metrics(font)
    , m_raw(QRawFont::fromFont(font))
    , m_lineHeight(m_metrics.height())
    , m_ascent(m_metrics.ascent())
    , m_basic(0x10000)
{
}

const QRawFont &PageText::rawFont(int font) const
{
    // An index that is not in m_fallbacks, such as a negative one, means the font itself.
    return font >= 0 && font < m_fallbacks.size() ? m_fallbacks[font] : m_raw;
}

PageText::Glyph PageText::lookUp(char32_t c) const
{
    const QString text = QString::fromUcs4(&c, 1);
    if (m_raw.isValid()) {
        const QList<quint32> glyphs = m_raw.glyphIndexesForString(text);
        // Glyph 0 is the font's sign for a missing character, so it counts as not found.
        if (glyphs.size() == 1 && glyphs[0] != 0) {
            const QList<QPointF> advances = m_raw.advancesForGlyphIndexes(glyphs, QRawFont::SeparateAdvances);
            return Glyph{glyphs[0], float(advances.value(0).x()), kOwnFont};
        }
    }
    // The font Qt draws the character with in its place.
    Glyph glyph{0, float(m_metrics.horizontalAdvance(text)), kNoGlyph};
    // Control characters and line breaks have nothing to draw, so no fallback font is sought and
    // only the advance is kept.
    if (c < 0x20 || isLineBreak(QChar(char16_t(c))))
        return glyph;
    QTextLayout layout(text, m_font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QList<quint32> indexes = run.glyphIndexes();
        if (indexes.size() != 1 || indexes[0] == 0)
            continue;
        const QRawFont raw = run.rawFont();
        // Characters from the same fallback font share one entry. Cached glyphs hold its position,
        // so entries must not be removed or reordered.
        qsizetype at = m_fallbacks.indexOf(raw);
        if (at < 0) {
            m_fallbacks.append(raw);
            at = m_fallbacks.size() - 1;
        }
        const QList<QPointF> advances = raw.advancesForGlyphIndexes(indexes, QRawFont::SeparateAdvances);
        glyph = Glyph{indexes[0], float(advances.value(0).x()), int(at)};
        break;
    }
    return glyph;
}

const PageText::Glyph &PageText::glyph(char32_t c) const
{
    if (c < 0x10000) {
        Glyph &known = m_basic[c];
        // A negative advance marks a slot that has not been looked up yet.
        if (known.advance < 0)
            known = lookUp(c);
        return known;
    }
    auto found = m_other.find(c);
    if (found == m_other.end())
        found = m_other.insert(c, lookUp(c));
    return found.value();
}

// The width of the widest line: "ab\ncde" gives the larger of the widths of "ab" and "cde". The
// pair \r\n ends a line twice, which does no harm because the second one is empty.
double PageText::width(QStringView text) const
{
    double widest = 0;
    double line = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isLineBreak(c)) {
            widest = std::max(widest, line);
            line = 0;
            continue;
        }
        // A surrogate pair is one character and must be measured as one; a lone surrogate is
        // looked up by itself.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            line += glyph(QChar::surrogateToUcs4(c, text[i + 1])).advance;
            ++i;
        } else {
            line += glyph(c.unicode()).advance;
        }
    }
    return std::max(widest, line);
}

bool PageText::breakable(QStringView text)
{
    // Codes, numbers and dates are printable ASCII without blanks: they stay whole.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0x20 || c.unicode() >= 0x7F; });
}

double PageText::widestUnbreakable(QStringView text) const
{
    // A text such as "2024-01-31" counts in full, although the boundary finder might offer a break
    // at its hyphens.
    if (!breakable(text))
        return width(text);
    const QString whole = text.toString();
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, whole);
    double widest = 0;
    qsizetype from = 0;
    // For "ab cd" the first boundary is 3; the blank is cut off, "ab" is measured, and the next
    // part starts at 3.
    for (qsizetype at = lines.toNextBoundary(); at >= 0; at = lines.toNextBoundary()) {
        // A part ends before the blanks it breaks at; those hang past the line's end.
        qsizetype end = at;
        while (end > from && (whole[end - 1].isSpace() || isLineBreak(whole[end - 1])))
            --end;
        widest = std::max(widest, width(QStringView(whole).mid(from, end - from)));
        from = at;
    }
    return widest;
}

bool PageText::fitsOneLine(const QString &text, double width) const
{
    // A column is as wide as its widest text: what the sums of the widths round away
    // is no reason to wrap.
    constexpr double kRounding = 0.5;
    // A line break rules out a single line however wide the column is.
    return !text.contains(u'\n') && !text.contains(u'\r') && this->width(text) <= width + kRounding;
}

std::vector<PageText::Line> PageText::lines(const QString &shown, double width) const
{
    QTextLayout layout(shown, m_font);
    QTextOption option;
    // Breaks between words, and inside a word only when it is wider than the line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    std::vector<Line> lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the next createLine, since it decides where this line ends
        // and the next begins.
        line.setLineWidth(width);
        lines.push_back(Line{line.textStart(), line.textLength()});
    }
    layout.endLayout();
    // The result has at least one line, so an empty text still takes up a line's height.
    if (lines.empty())
        lines.push_back(Line{0, 0});
    return lines;
}

int PageText::lineCount(const QString &text, double width) const
{
    if (fitsOneLine(text, width))
        return 1;
    return int(lines(layoutText(text), width).size());
}

void PageText::draw(PageCanvas &canvas, const QPointF &topLeft, const QString &text, double width,
                    Qt::Alignment alignment, int from, int to) const
{
    const auto drawLine = [&](QStringView line, int index) {
        // Blanks and the line break at a line's end take no room in its alignment.
        QStringView shown = line;
        while (!shown.isEmpty() && (shown.back().isSpace() || isLineBreak(shown.back())))
            shown.chop(1);
        // A blank line draws nothing but keeps its place, as positions follow from the index.
        if (shown.isEmpty())
            return;
        double left = topLeft.x();
        if (alignment & Qt::AlignRight)
            left += width - this->width(shown);
        else if (alignment & Qt::AlignHCenter)
            left += (width - this->width(shown)) / 2;
        canvas.drawText(*this, QPointF(left, topLeft.y() + (index - from) * m_lineHeight + m_ascent), shown);
    };
    if (fitsOneLine(text, width)) {
        if (from == 0 && to >= 1)
            drawLine(text, 0);
        return;
    }
    const QString shown = layoutText(text);
    const std::vector<Line> all = lines(shown, width);
    // Starts and lengths refer to the converted text, which is shorter than the original where
    // \r\n became one character.
    for (int i = std::max(from, 0); i < to && i < int(all.size()); ++i)
        drawLine(QStringView(shown).mid(all[std::size_t(i)].start, all[std::size_t(i)].length), i);
}
