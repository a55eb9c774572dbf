/*
 * Writes a PDF to a device from front to back. Each page runs from beginPage through the drawing
 * calls, which append operators to m_content, to endPage, which writes them out; finish comes last
 * and once. write counts the bytes in m_written, startObject files that count in m_offsets, and
 * finish turns the offsets into the cross-reference table. Fonts wait for finish because the
 * glyphs used are known only then. Characters of the font itself are written as glyph codes; those
 * from a fallback are filled as outlines, with invisible text for searching and copying.
 */
#include "PdfPageWriter.h"

#include "PageText.h"

#include <QIODevice>
#include <QPainterPath>
#include <QRawFont>

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// These numbers are fixed so that each page can refer to its parent and its resources long before
// finish writes them.
constexpr int kCatalog = 1;
constexpr int kPages = 2;
constexpr int kResources = 3;
constexpr int kInfo = 4;
// The font of the invisible text: its codes are numbered as characters come.
constexpr int kHiddenFont = -2;
// Fast rather than small: a list's pages compress well at once.
constexpr int kLevel = 1;

// A PDF text string: UTF-16 with its byte-order mark, in hex.
QByteArray textString(const QString &text)
{
    QByteArray out = "<FEFF";
    for (const QChar c : text)
        out += QByteArray::number(c.unicode(), 16).toUpper().rightJustified(4, '0');
    return out + '>';
}

QByteArray deflated(const QByteArray &bytes, bool &ok)
{
    // compressBound is the most compress2 can need, so one call suffices; size goes in as the room
    // and comes back as the length used.
    uLongf size = compressBound(uLong(bytes.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    ok = compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(bytes.constData()),
                   uLong(bytes.size()), kLevel)
         == Z_OK;
    out.resize(qsizetype(size));
    return out;
}

} // namespace

// Slot 0 stands for the table's own object 0 and slots 1 to 4 wait for the fixed objects, so the
// first newObject returns 5.
PdfPageWriter::PdfPageWriter(QIODevice &device, const QString &title)
    : m_device(device)
    , m_title(title)
    , m_offsets(kInfo + 1, 0)
{
    // The bytes above 127 in the second line mark the file as binary.
    write("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
    m_content.reserve(1 << 16);
}

PdfPageWriter::~PdfPageWriter() = default;

int PdfPageWriter::newObject()
{
    m_offsets.push_back(0);
    return int(m_offsets.size() - 1);
}

void PdfPageWriter::startObject(int number)
{
    m_offsets[std::size_t(number)] = m_written;
    write(QByteArray::number(number) + " 0 obj\n");
}

void PdfPageWriter::write(const QByteArray &bytes)
{
    if (m_failed)
        return;
    // A short write counts as failed, and from then on nothing more is written; endPage and finish
    // report it.
    if (m_device.write(bytes) != bytes.size()) {
        m_failed = true;
        return;
    }
    m_written += bytes.size();
}

void PdfPageWriter::writeObject(int number, const PdfObject &object)
{
    startObject(number);
    if (!object.isStream) {
        write(object.dictionary + "\nendobj\n");
        return;
    }
    bool ok = true;
    const QByteArray stream = deflated(object.stream, ok);
    if (!ok) {
        m_failed = true;
        return;
    }
    write("<< " + object.dictionary + " /Length " + QByteArray::number(stream.size())
          + " /Filter /FlateDecode >>\nstream\n");
    write(stream);
    write("\nendstream\nendobj\n");
}

void PdfPageWriter::number(double value)
{
    char buffer[32];
    // PDF knows no exponents, hence the fixed notation. Trailing zeros go, but only up to the
    // point: 12.50 becomes 12.5, and 10.00 becomes 10, not 1.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    char *last = end;
    if (error == std::errc()) {
        while (last > buffer && last[-1] == '0')
            --last;
        if (last > buffer && last[-1] == '.')
            --last;
        if (last == buffer || (last == buffer + 1 && buffer[0] == '-'))
            *last++ = '0';
    }
    m_content.append(buffer, last - buffer);
    m_content.append(' ');
}

void PdfPageWriter::point(const QPointF &p)
{
    // With offset (100, 50) and scale 2, the point (3, 4) is written as 106 58.
    number(m_offset.x() + p.x() * m_scale);
    number(m_offset.y() + p.y() * m_scale);
}

void PdfPageWriter::beginPage(const QPageLayout &layout, double dotsPerInch)
{
    const QRectF page = layout.fullRectPoints();
    const QRectF paint = layout.paintRectPoints();
    m_mediaBox = "[0 0 " + QByteArray::number(page.width()) + ' ' + QByteArray::number(page.height()) + ']';
    m_dotsPerPoint = dotsPerInch / 72;
    m_content.clear();
    m_inText = false;
    // The graphics state starts afresh on each page, so no font counts as set and the caller sets
    // the line width again.
    m_font = -1;
    m_lineWidth = -1;
    m_offset = QPointF();
    m_scale = 1;
    // Dots from the paint area's top left, downwards.
    const double unit = 1 / m_dotsPerPoint;
    // At 600 dots per inch the unit is 72 / 600 = 0.12. On a page 842 points high with a top
    // margin of 20, the origin lands at 822, and the negative scale makes y grow downwards.
    m_content += "q ";
    number(unit);
    m_content += "0 0 ";
    number(-unit);
    number(paint.left());
    number(page.height() - paint.top());
    m_content += "cm\n";
}

bool PdfPageWriter::endPage()
{
    // A text object left open by drawText has to end before Q, which closes beginPage's q.
    endText();
    m_content += "Q\n";
    const int content = newObject();
    writeObject(content, PdfObject{{}, m_content, true});
    const int page = newObject();
    startObject(page);
    write("<< /Type /Page /Parent " + QByteArray::number(kPages) + " 0 R /MediaBox " + m_mediaBox + " /Resources "
          + QByteArray::number(kResources) + " 0 R /Contents " + QByteArray::number(content) + " 0 R >>\nendobj\n");
    m_pages.push_back(page);
    return !m_failed;
}

void PdfPageWriter::setTransform(const QPointF &offset, double scale)
{
    m_offset = offset;
    m_scale = scale;
}

void PdfPageWriter::setLineWidth(double width)
{
    m_lineWidth = width;
}

void PdfPageWriter::endText()
{
    // Path operators, q and cm are not allowed between BT and ET, so the methods that write them
    // call this first.
    if (m_inText) {
        m_content += "ET\n";
        m_inText = false;
    }
}

void PdfPageWriter::drawLine(const QPointF &from, const QPointF &to)
{
    endText();
    number(m_lineWidth * m_scale);
    m_content += "w ";
    point(from);
    m_content += "m ";
    point(to);
    m_content += "l S\n";
}

void PdfPageWriter::drawRect(const QRectF &rect)
{
    endText();
    number(m_lineWidth * m_scale);
    m_content += "w ";
    point(rect.topLeft());
    number(rect.width() * m_scale);
    number(rect.height() * m_scale);
    m_content += "re S\n";
}

void PdfPageWriter::fillRect(const QRectF &rect, const QColor &color)
{
    endText();
    number(color.redF());
    number(color.greenF());
    number(color.blueF());
    m_content += "rg ";
    point(rect.topLeft());
    number(rect.width() * m_scale);
    number(rect.height() * m_scale);
    // Glyphs are painted with the fill colour too, so it goes back to black.
    m_content += "re f 0 g\n";
}

int PdfPageWriter::fontFor(const QRawFont &font)
{
    // The index is also the font's name, /F0 for the first, both on the pages and in finish, so
    // entries must keep their places.
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
        if (m_fonts[i]->isFont(font))
            return int(i);
    }
    m_fonts.push_back(std::make_unique<PdfFont>(font));
    return int(m_fonts.size() - 1);
}

void PdfPageWriter::moveText(const QPointF &at)
{
    // The text's own space runs upwards: a line's matrix turns it over.
    if (!m_inText) {
        m_content += "BT 1 0 0 -1 ";
        number(at.x());
        number(at.y());
        m_content += "Tm\n";
        m_inText = true;
        m_font = -1;
    } else {
        // Td counts from the start of the last line, not from the end of its text, and upwards in
        // the turned space: going from y 100 to 120 writes -20.
        number(at.x() - m_lineStart.x());
        number(m_lineStart.y() - at.y());
        m_content += "Td ";
    }
    m_lineStart = at;
}

void PdfPageWriter::useFont(int font, double size)
{
    if (font == m_font && size == m_fontSize)
        return;
    if (font == kHiddenFont)
        m_content += "/FX ";
    else
        m_content += "/F" + QByteArray::number(font) + ' ';
    number(size);
    m_content += "Tf ";
    m_font = font;
    m_fontSize = size;
}

void PdfPageWriter::hiddenText(const QPointF &at, double size, char32_t c, double width)
{
    // Codes run from 1 in order of first appearance, and a character keeps the width it first came
    // with.
    auto found = m_hidden.constFind(c);
    if (found == m_hidden.cend())
        found = m_hidden.insert(c, Hidden{quint32(m_hidden.size() + 1), width});
    moveText(at);
    useFont(kHiddenFont, size);
    const quint32 code = found.value().code;
    // Mode 3 paints nothing yet leaves the text to be found; it goes back to 0 so that later
    // glyphs show.
    m_content += "3 Tr <" + QByteArray::number(code, 16).rightJustified(4, '0') + "> Tj 0 Tr\n";
}

void PdfPageWriter::outline(const QRawFont &font, quint32 glyph, const QPointF &at)
{
    qsizetype which = m_outlineFonts.indexOf(font);
    if (which < 0) {
        m_outlineFonts.append(font);
        which = m_outlineFonts.size() - 1;
    }
    // Glyph numbers of different fonts must not collide: font 1 and glyph 5 give 0x100000005.
    const quint64 key = quint64(which) << 32 | glyph;
    auto found = m_outlines.constFind(key);
    if (found == m_outlines.cend()) {
        const QPainterPath path = font.pathForGlyph(glyph);
        QByteArray ops;
        const auto put = [&ops](double v) { ops += QByteArray::number(v, 'f', 2) + ' '; };
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            if (e.isMoveTo()) {
                put(e.x), put(e.y), ops += "m ";
            } else if (e.isLineTo()) {
                put(e.x), put(e.y), ops += "l ";
            } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
                // Qt stores a curve as three elements, the first control point in e, then the
                // second one and the end point, so two more are consumed.
                const QPainterPath::Element c1 = path.elementAt(i + 1);
                const QPainterPath::Element c2 = path.elementAt(i + 2);
                put(e.x), put(e.y), put(c1.x), put(c1.y), put(c2.x), put(c2.y), ops += "c ";
                i += 2;
            }
        }
        // An empty outline, such as a blank's, is cached as well and then draws nothing.
        found = m_outlines.insert(key, ops.isEmpty() ? ops : ops + "f");
    }
    if (found.value().isEmpty())
        return;
    endText();
    // The cached path is in the font's pixels around the glyph's origin; this matrix scales it and
    // moves it to its place.
    m_content += "q ";
    number(m_scale);
    m_content += "0 0 ";
    number(m_scale);
    number(at.x());
    number(at.y());
    m_content += "cm " + found.value() + " Q\n";
}

void PdfPageWriter::drawText(const PageText &font, const QPointF &origin, QStringView text)
{
    const QPointF start(m_offset.x() + origin.x() * m_scale, m_offset.y() + origin.y() * m_scale);
    const double size = font.rawFont().pixelSize() * m_scale;
    const int own = fontFor(font.rawFont());
    double x = start.x();
    bool inString = false;
    // The string has to be closed before an outline or invisible text, whose operators would
    // otherwise land among its bytes.
    const auto closeString = [&] {
        if (inString) {
            m_content += ") Tj\n";
            inString = false;
        }
    };
    PageText::forEachGlyph(font, text, [&](const PageText::Glyph &glyph, char32_t c) {
        if (glyph.font == PageText::kOwnFont) {
            if (!inString) {
                moveText(QPointF(x, start.y()));
                useFont(own, size);
                m_content += '(';
                inString = true;
            }
            m_fonts[std::size_t(own)]->use(glyph.index, c);
            // Two bytes a glyph; the string's delimiters and backslash escaped.
            for (const char byte : {char(glyph.index >> 8), char(glyph.index & 0xFF)}) {
                if (byte == '(' || byte == ')' || byte == '\\')
                    m_content += '\\';
                // A bare carriage return in a string is read as a line feed, which would change
                // the glyph number.
                if (byte == '\r')
                    m_content += "\\r";
                else
                    m_content += byte;
            }
        } else {
            closeString();
            if (glyph.font >= 0)
                outline(font.rawFont(glyph.font), glyph.index, QPointF(x, start.y()));
            // Characters up to the blank get no invisible text. The width is in thousandths of the
            // font's size: an advance of 10 at 20 pixels is 500.
            if (c > 0x20)
                hiddenText(QPointF(x, start.y()), size, c, glyph.advance * 1000 / font.rawFont().pixelSize());
        }
        x += glyph.advance * m_scale;
    });
    closeString();
}

bool PdfPageWriter::finish(QString &errorText)
{
    // The fonts: each embedded, and the invisible text's over the first one's glyphs.
    QByteArray fonts;
    int firstFont = 0;
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
        // objects() refers to its numbers before they are handed out, so no other newObject may
        // come between this line and the loop over the objects.
        const int first = int(m_offsets.size());
        if (i == 0)
            firstFont = first;
        QList<PdfObject> objects;
        // errorText is set here only; a failed write makes finish return false and leaves it as it
        // was.
        if (!m_fonts[i]->objects(first, objects, errorText))
            return false;
        for (const PdfObject &object : std::as_const(objects))
            writeObject(newObject(), object);
        fonts += "/F" + QByteArray::number(qulonglong(i)) + ' ' + QByteArray::number(first) + " 0 R ";
    }
    if (!m_hidden.isEmpty() && !m_fonts.empty()) {
        // Over the first font's program (its descriptor follows its two fonts), each
        // code as wide as the glyph drawn in its place.
        std::vector<std::pair<quint32, char32_t>> codes;
        // Codes start at 1, so slot 0 stays unused and the W array runs from 1 without a gap.
        std::vector<double> widths(std::size_t(m_hidden.size()) + 1);
        for (auto it = m_hidden.cbegin(); it != m_hidden.cend(); ++it) {
            codes.emplace_back(it.value().code, it.key());
            widths[it.value().code] = it.value().width;
        }
        std::sort(codes.begin(), codes.end());
        QByteArray w = "[1 [";
        for (std::size_t code = 1; code < widths.size(); ++code)
            w += QByteArray::number(qRound(widths[code])) + ' ';
        w += "]]";
        const int map = newObject();
        writeObject(map, PdfObject{{}, PdfFont::toUnicode(codes), true});
        const int descendant = newObject();
        // baseName is empty until objects() has run, so this has to follow the loop over the
        // fonts.
        const QByteArray &name = m_fonts.front()->baseName();
        writeObject(descendant, PdfObject{PdfFont::cidFont(name, firstFont + 2, w), {}, false});
        const int font = newObject();
        writeObject(font, PdfObject{PdfFont::type0(name, descendant, map), {}, false});
        fonts += "/FX " + QByteArray::number(font) + " 0 R ";
    }

    writeObject(kResources, PdfObject{"<< /Font << " + fonts + ">> >>", {}, false});
    QByteArray kids;
    for (const int page : m_pages)
        kids += QByteArray::number(page) + " 0 R ";
    writeObject(kPages, PdfObject{"<< /Type /Pages /Kids [" + kids + "] /Count "
                                      + QByteArray::number(qulonglong(m_pages.size())) + " >>",
                                  {},
                                  false});
    writeObject(kInfo, PdfObject{"<< /Title " + textString(m_title) + " /Creator (bwReport) /Producer (bwReport) >>",
                                 {},
                                 false});
    writeObject(kCatalog, PdfObject{"<< /Type /Catalog /Pages " + QByteArray::number(kPages) + " 0 R >>", {}, false});

    // Taken before the table is written, since startxref has to give the place where the table
    // starts.
    const qint64 table = m_written;
    QByteArray xref = "xref\n0 " + QByteArray::number(qulonglong(m_offsets.size())) + "\n0000000000 65535 f \n";
    // Each entry has to be 20 bytes long, the blank before the line break included, because
    // readers find an object's entry by its number times 20.
    for (std::size_t i = 1; i < m_offsets.size(); ++i)
        xref += QByteArray::number(m_offsets[i]).rightJustified(10, '0') + " 00000 n \n";
    xref += "trailer\n<< /Size " + QByteArray::number(qulonglong(m_offsets.size())) + " /Root "
            + QByteArray::number(kCatalog) + " 0 R /Info " + QByteArray::number(kInfo) + " 0 R >>\nstartxref\n"
            + QByteArray::number(table) + "\n%%EOF\n";
    write(xref);
    return !m_failed;
}
