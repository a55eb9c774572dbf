#include "PdfTextMap.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QRawFont>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace PdfTextMap {

namespace {

// Radical code point: the ideograph drawn with the same glyph.
QHash<char32_t, char32_t> radicalIdeographs(const QFont &font)
{
    QHash<char32_t, char32_t> map;
    const QRawFont raw = QRawFont::fromFont(font, QFontDatabase::SimplifiedChinese);
    if (!raw.isValid())
        return map;
    QString ideographs;
    for (char32_t c = 0x4E00; c <= 0x9FFF; ++c)
        ideographs += QChar(c);
    const QList<quint32> ideographGlyphs = raw.glyphIndexesForString(ideographs);
    QHash<quint32, char32_t> byGlyph;
    for (qsizetype i = 0; i < ideographGlyphs.size(); ++i) {
        if (ideographGlyphs[i] != 0 && !byGlyph.contains(ideographGlyphs[i]))
            byGlyph.insert(ideographGlyphs[i], char32_t(0x4E00 + i));
    }
    QString radicals;
    for (char32_t c = 0x2E80; c <= 0x2FDF; ++c)
        radicals += QChar(c);
    const QList<quint32> radicalGlyphs = raw.glyphIndexesForString(radicals);
    for (qsizetype i = 0; i < radicalGlyphs.size(); ++i) {
        const auto found = byGlyph.constFind(radicalGlyphs[i]);
        if (radicalGlyphs[i] != 0 && found != byGlyph.cend())
            map.insert(char32_t(0x2E80 + i), found.value());
    }
    return map;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The four-digit code at `at` ("<2F47>" starts at at - 1); -1 when it is none.
int code(const QByteArray &bytes, qsizetype at)
{
    if (at + 4 >= bytes.size() || bytes[at + 4] != '>')
        return -1;
    int value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexValue(bytes[at + i]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

void putCode(QByteArray &bytes, qsizetype at, char32_t value)
{
    static const char digits[] = "0123456789ABCDEF";
    for (int i = 3; i >= 0; --i) {
        bytes[at + i] = digits[value & 0xF];
        value >>= 4;
    }
}

// Rewrites the destinations of one "<src> <src> <dst>", "<lo> <hi> [<dst> ...]" or
// "<src> <dst>" line; a linear range "<lo> <hi> <dst>" names consecutive codes and
// stays as it is.
int repairLine(QByteArray &bytes, qsizetype begin, qsizetype end, bool ranges, const QHash<char32_t, char32_t> &map)
{
    QList<qsizetype> codes; // positions of the four digits
    bool inArray = false;
    qsizetype arrayFrom = -1;
    for (qsizetype i = begin; i < end; ++i) {
        if (bytes[i] == '[') {
            inArray = true;
            arrayFrom = codes.size();
        } else if (bytes[i] == '<' && code(bytes, i + 1) >= 0) {
            codes.append(i + 1);
            i += 5;
        }
    }
    QList<qsizetype> destinations;
    if (!ranges && codes.size() == 2) {
        destinations = {codes[1]};
    } else if (ranges && inArray) {
        destinations = codes.mid(arrayFrom);
    } else if (ranges && codes.size() == 3 && code(bytes, codes[0]) == code(bytes, codes[1])) {
        destinations = {codes[2]};
    }
    int changed = 0;
    for (qsizetype at : destinations) {
        const auto found = map.constFind(char32_t(code(bytes, at)));
        if (found != map.cend()) {
            putCode(bytes, at, found.value());
            ++changed;
        }
    }
    return changed;
}

} // namespace

bool repair(const QString &file, const QFont &font, QString &errorText)
{
    QFile pdf(file);
    if (!pdf.open(QIODevice::ReadWrite)) {
        errorText = u"无法打开PDF文件写回它的文字"_s;
        return false;
    }
    const QHash<char32_t, char32_t> map = radicalIdeographs(font);
    if (map.isEmpty())
        return true;

    // The maps are plain text among the compressed streams: they are found in a pass
    // over the file and each is read and written back on its own, so that the file is
    // never held whole.
    static const QByteArray kBegin = "beginbf";
    constexpr qint64 kChunk = 1 << 20;
    QList<qint64> starts;
    QByteArray carry;
    qint64 carryAt = 0;
    while (!pdf.atEnd()) {
        const QByteArray window = carry + pdf.read(kChunk);
        for (qsizetype found = window.indexOf(kBegin); found >= 0; found = window.indexOf(kBegin, found + 1))
            starts.append(carryAt + found);
        const qsizetype keep = std::min<qsizetype>(window.size(), kBegin.size() - 1);
        carryAt += window.size() - keep;
        carry = window.right(keep);
    }
    for (const qint64 start : std::as_const(starts)) {
        QByteArray block;
        qsizetype end = -1;
        if (!pdf.seek(start))
            break;
        // A map of a hundred lines at most: it ends within a few kilobytes.
        while (end < 0 && block.size() < (1 << 20) && !pdf.atEnd()) {
            block += pdf.read(1 << 16);
            end = block.indexOf("endbf");
        }
        if (end < 0)
            continue;
        const bool ranges = block.startsWith("beginbfrange");
        int changed = 0;
        qsizetype line = block.indexOf('\n') + 1;
        while (line > 0 && line < end) {
            qsizetype next = block.indexOf('\n', line);
            if (next < 0 || next > end)
                next = end;
            changed += repairLine(block, line, next, ranges, map);
            line = next + 1;
        }
        if (changed > 0 && (!pdf.seek(start) || pdf.write(block.constData(), end) != end)) {
            errorText = u"无法写回PDF文件的文字"_s;
            return false;
        }
    }
    if (!pdf.flush()) {
        errorText = u"无法写回PDF文件的文字"_s;
        return false;
    }
    return true;
}

} // namespace PdfTextMap
