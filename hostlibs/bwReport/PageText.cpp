#include "PageText.h"

#include <QGlyphRun>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Text as QTextLayout takes it: a line break is U+2028 there.
QString layoutText(const QString &text)
{
    QString out = text;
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

PageText::PageText(const QFont &font)
    : m_font(font)
    , m_metrics(font)
    , m_raw(QRawFont::fromFont(font))
    , m_lineHeight(m_metrics.height())
    , m_basic(0x10000, -1.0f)
{
}

double PageText::advance(char32_t c) const
{
    if (c < 0x10000) {
        float &known = m_basic[c];
        if (known < 0) {
            // The font's own advance where it has the character, as drawGlyphs draws it.
            const QChar ch{char16_t(c)};
            const QList<quint32> glyphs = m_raw.isValid() ? m_raw.glyphIndexesForString(QString(ch)) : QList<quint32>();
            known = glyphs.size() == 1 && glyphs[0] != 0
                        ? float(m_raw.advancesForGlyphIndexes(glyphs, QRawFont::SeparateAdvances).value(0).x())
                        : float(m_metrics.horizontalAdvance(ch));
        }
        return known;
    }
    const auto found = m_other.constFind(c);
    if (found != m_other.cend())
        return found.value();
    const double measured = m_metrics.horizontalAdvance(QString::fromUcs4(&c, 1));
    m_other.insert(c, measured);
    return measured;
}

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
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            line += advance(QChar::surrogateToUcs4(c, text[i + 1]));
            ++i;
        } else {
            line += advance(c.unicode());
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
    if (!breakable(text))
        return width(text);
    const QString whole = text.toString();
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, whole);
    double widest = 0;
    qsizetype from = 0;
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
    return !text.contains(u'\n') && !text.contains(u'\r') && this->width(text) <= width + kRounding;
}

int PageText::lineCount(const QString &text, double width) const
{
    if (fitsOneLine(text, width))
        return 1;
    QTextLayout layout(layoutText(text), m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return std::max(lines, 1);
}

bool PageText::drawGlyphs(QPainter &painter, const QPointF &topLeft, const QString &text, double width,
                          Qt::Alignment alignment) const
{
    if (!m_raw.isValid())
        return false;
    const QList<quint32> glyphs = m_raw.glyphIndexesForString(text);
    if (glyphs.isEmpty() || glyphs.contains(0))
        return false;
    const QList<QPointF> advances = m_raw.advancesForGlyphIndexes(glyphs, QRawFont::SeparateAdvances);
    QList<QPointF> positions;
    positions.reserve(glyphs.size());
    double x = 0;
    for (const QPointF &advance : advances) {
        positions.append(QPointF(x, 0));
        x += advance.x();
    }
    double left = topLeft.x();
    if (alignment & Qt::AlignRight)
        left += width - x;
    else if (alignment & Qt::AlignHCenter)
        left += (width - x) / 2;
    QGlyphRun run;
    run.setRawFont(m_raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    painter.drawGlyphRun(QPointF(left, topLeft.y() + m_metrics.ascent()), run);
    return true;
}

void PageText::draw(QPainter &painter, const QPointF &topLeft, const QString &text, double width,
                    Qt::Alignment alignment, int from, int to) const
{
    if (from == 0 && to >= 1 && fitsOneLine(text, width) && drawGlyphs(painter, topLeft, text, width, alignment))
        return;
    QTextLayout layout(layoutText(text), m_font);
    QTextOption option(alignment);
    // What fits stays on its line, as lineCount counts it.
    option.setWrapMode(fitsOneLine(text, width) ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int index = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine(), ++index) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, (index - from) * m_lineHeight));
    }
    layout.endLayout();
    for (int i = from; i < to && i < layout.lineCount(); ++i)
        layout.lineAt(i).draw(&painter, topLeft);
}
