/*
 * Turns the glyphs drawn from one font into the PDF objects that embed it. While pages are
 * written, use() notes which character each glyph stood for; objects() then has HarfBuzz cut the
 * font down to those glyphs and builds the widths, descriptor and character map around the
 * resulting CFF program. HarfBuzz reads the font's tables from m_raw through fontTable, so m_raw
 * has to outlive the face.
 */
#include "PdfFont.h"

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <QCryptographicHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// HarfBuzz calls this whenever it first needs a table, not just at construction. The bytes belong
// to the blob, whose release runs the lambda that deletes them; null stands for a table the font
// lacks.
hb_blob_t *fontTable(hb_face_t *, hb_tag_t tag, void *user)
{
    const auto *raw = static_cast<const QRawFont *>(user);
    const char name[4] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag)};
    auto *bytes = new QByteArray(raw->fontTable(name));
    if (bytes->isEmpty()) {
        delete bytes;
        return nullptr;
    }
    return hb_blob_create(bytes->constData(), unsigned(bytes->size()), HB_MEMORY_MODE_READONLY, bytes,
                          [](void *data) { delete static_cast<QByteArray *>(data); });
}

// Radicals share their glyph with the ideograph they look like; the ideograph is what
// a text holds.
bool isRadical(char32_t c)
{
    return c >= 0x2E80 && c <= 0x2FDF;
}

QByteArray hex4(quint32 value)
{
    return QByteArray::number(value, 16).toUpper().rightJustified(4, '0');
}

QByteArray utf16Hex(char32_t c)
{
    // Beyond the basic plane this gives a surrogate pair, as a CMap expects: U+20000 becomes
    // D840DC00.
    const QString text = QString::fromUcs4(&c, 1);
    QByteArray out;
    for (const QChar unit : text)
        out += hex4(unit.unicode());
    return out;
}

// Whether a CFF program is keyed by CID: its top dictionary starts with the ROS operator.
bool isCidKeyed(const QByteArray &cff)
{
    const auto byte = [&](qsizetype at) { return at < cff.size() ? int(quint8(cff[at])) : -1; };
    const auto offset = [&](qsizetype at, int size) {
        qint64 value = 0;
        for (int i = 0; i < size; ++i)
            value = value * 256 + std::max(byte(at + i), 0);
        return value;
    };
    // The header, the INDEX of names, then the INDEX of top dictionaries.
    struct Index
    {
        qsizetype firstData;
        qsizetype end;
    };
    const auto readIndex = [&](qsizetype at) {
        // An INDEX holds a two-byte count, the size of an offset, count + 1 offsets and the data;
        // an empty one is its count alone. Offsets are relative to the byte before the data, hence
        // the - 1. At 4, with one entry of 10 bytes and the one-byte offsets 1 and 11, data is 8,
        // firstData 9 and end 19.
        const qint64 count = offset(at, 2);
        if (count == 0)
            return Index{at + 2, at + 2};
        const int size = byte(at + 2);
        const qsizetype offsets = at + 3;
        const qsizetype data = offsets + (count + 1) * size - 1;
        return Index{qsizetype(data + offset(offsets, size)), qsizetype(data + offset(offsets + count * size, size))};
    };
    if (byte(2) < 4)
        return false;
    const Index names = readIndex(byte(2));
    const qsizetype data = readIndex(names.end).firstData;
    // The first operator of the dictionary, past its operands.
    for (qsizetype i = data; i < cff.size();) {
        // Values below 22 are operators; 12 starts a two-byte one, and 12 30 is ROS. As ROS has to
        // come first, meeting another operator settles the answer.
        const int b = byte(i);
        if (b == 12)
            return byte(i + 1) == 30;
        if (b < 22)
            return false;
        // Operands are skipped by their encoded length: 28 leads two more bytes, 29 four, 247 to
        // 254 one. A real number (30) runs in half-bytes until one of them is F.
        if (b == 28)
            i += 3;
        else if (b == 29)
            i += 5;
        else if (b == 30) {
            ++i;
            while (i < cff.size() && (byte(i) & 0x0F) != 0x0F && (byte(i) >> 4) != 0x0F)
                ++i;
            ++i;
        } else if (b >= 247 && b <= 254)
            i += 2;
        else
            i += 1;
    }
    return false;
}

} // namespace

// The face keeps the address of m_raw and m_drawn is sized from the face, so the members have to
// stay declared in this order.
PdfFont::PdfFont(const QRawFont &font)
    : m_raw(font)
    , m_face(hb_face_create_for_tables(fontTable, &m_raw, nullptr))
    , m_font(hb_font_create(m_face))
    , m_drawn(std::max(1u, hb_face_get_glyph_count(m_face)))
{
}

PdfFont::~PdfFont()
{
    hb_font_destroy(m_font);
    hb_face_destroy(m_face);
}

// Size is left out of the comparison, since one embedded program serves text of any size.
bool PdfFont::isFont(const QRawFont &font) const
{
    return font.familyName() == m_raw.familyName() && font.styleName() == m_raw.styleName()
           && font.weight() == m_raw.weight() && font.style() == m_raw.style();
}

// The first character drawn with a glyph stays, except that a radical gives way: for a glyph
// shared by U+2F00 and U+4E00, either order ends with U+4E00. Glyphs beyond the font's count are
// ignored.
void PdfFont::use(quint32 glyph, char32_t c)
{
    if (glyph >= m_drawn.size())
        return;
    char32_t &drawn = m_drawn[glyph];
    if (drawn == 0 || (isRadical(drawn) && !isRadical(c)))
        drawn = c;
}

QByteArray PdfFont::postScriptName() const
{
    char name[128] = {};
    unsigned size = sizeof(name);
    hb_ot_name_get_utf8(m_face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, name);
    QByteArray out;
    // Blanks and delimiters would end a PDF name early, so they are dropped, as are bytes outside
    // ASCII.
    for (const char c : QByteArray(name)) {
        if (c > 0x20 && c < 0x7F && !QByteArray("()<>[]{}/%#").contains(c))
            out += c;
    }
    if (out.isEmpty())
        out = m_raw.familyName().toLatin1().replace(' ', "");
    return out;
}

QByteArray PdfFont::toUnicode(const std::vector<std::pair<quint32, char32_t>> &codes)
{
    QByteArray map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // A CMap block may hold at most 100 entries: 250 codes make blocks of 100, 100 and 50.
    for (std::size_t from = 0; from < codes.size(); from += 100) {
        const std::size_t to = std::min(codes.size(), from + 100);
        map += QByteArray::number(qulonglong(to - from)) + " beginbfchar\n";
        for (std::size_t i = from; i < to; ++i)
            map += '<' + hex4(codes[i].first) + "> <" + utf16Hex(codes[i].second) + ">\n";
        map += "endbfchar\n";
    }
    map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return map;
}

QByteArray PdfFont::type0(const QByteArray &name, int descendant, int toUnicode)
{
    return "<< /Type /Font /Subtype /Type0 /BaseFont /" + name + " /Encoding /Identity-H /DescendantFonts ["
           + QByteArray::number(descendant) + " 0 R] /ToUnicode " + QByteArray::number(toUnicode) + " 0 R >>";
}

QByteArray PdfFont::cidFont(const QByteArray &name, int descriptor, const QByteArray &widths)
{
    return "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /" + name
           + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor "
           + QByteArray::number(descriptor) + " 0 R /DW 1000 /W " + widths + " >>";
}

bool PdfFont::objects(int first, QList<PdfObject> &objects, QString &errorText) const
{
    // In ascending glyph order, which the grouping of the widths below relies on.
    std::vector<std::pair<quint32, char32_t>> used;
    for (std::size_t g = 0; g < m_drawn.size(); ++g) {
        if (m_drawn[g] != 0)
            used.emplace_back(quint32(g), m_drawn[g]);
    }

    // The program: the CFF table of the font cut down to the glyphs drawn.
    hb_subset_input_t *input = hb_subset_input_create_or_fail();
    if (!input) {
        errorText = u"内存不足，无法嵌入字体。"_s;
        return false;
    }
    hb_set_t *glyphs = hb_subset_input_glyph_set(input);
    for (const auto &[glyph, c] : used)
        hb_set_add(glyphs, glyph);
    hb_set_t *unicodes = hb_subset_input_unicode_set(input);
    hb_set_clear(unicodes);
    // None of these tables is read from the subset; its CFF table is all that is taken.
    hb_set_t *dropped = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const char *tag : {"GSUB", "GPOS", "GDEF", "BASE", "VORG", "vhea", "vmtx", "name", "cmap", "post", "hmtx",
                            "hhea", "OS/2", "kern", "JSTF", "MATH", "DSIG"})
        hb_set_add(dropped, hb_tag_from_string(tag, 4));
    hb_face_t *subset = hb_subset_or_fail(m_face, input);
    hb_subset_input_destroy(input);
    QByteArray program;
    if (subset) {
        hb_blob_t *cff = hb_face_reference_table(subset, HB_TAG('C', 'F', 'F', ' '));
        unsigned size = 0;
        const char *data = hb_blob_get_data(cff, &size);
        program = QByteArray(data, qsizetype(size));
        hb_blob_destroy(cff);
        hb_face_destroy(subset);
    }
    // A font with TrueType outlines has no CFF table and ends here, as does a failed subset. A
    // program not keyed by CID is refused because subsetting renumbers its glyphs, and the codes
    // already on the pages would pick the wrong ones.
    if (program.isEmpty() || !isCidKeyed(program)) {
        errorText = u"字体“%1”不是CID字体（CFF），无法嵌入PDF文件。"_s.arg(m_raw.familyName());
        return false;
    }

    // A tag of six capitals names the cut-down program (the same glyphs, the same tag).
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const auto &[glyph, c] : used)
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(&glyph), sizeof glyph));
    const QByteArray digest = hash.result();
    QByteArray tag;
    for (int i = 0; i < 6; ++i)
        tag += char('A' + quint8(digest[i]) % 26);
    const QByteArray name = tag + '+' + postScriptName();
    m_name = name;

    // HarfBuzz's default scale is the font's own units; a PDF wants thousandths of an em, so 1024
    // units of 2048 become 500.
    const double upem = std::max(1u, hb_face_get_upem(m_face));
    const auto units = [&](double value) { return QByteArray::number(qRound(value * 1000 / upem)); };
    QByteArray widths = "[";
    // Consecutive glyphs share a bracket: glyphs 5, 6 and 9 with widths 600, 600 and 1000 give [5
    // [600 600] 9 [1000]].
    for (std::size_t i = 0; i < used.size(); ++i) {
        if (i == 0 || used[i].first != used[i - 1].first + 1)
            widths += (i == 0 ? "" : "] ") + QByteArray::number(used[i].first) + " [";
        else
            widths += ' ';
        widths += units(hb_font_get_glyph_h_advance(m_font, used[i].first));
    }
    widths += used.empty() ? "]" : "]]";

    const double pixels = std::max(1.0, m_raw.pixelSize());
    // QRawFont's metrics are in pixels at its size: an ascent of 17.6 at 20 pixels becomes 880.
    const auto fromPixels = [&](double value) { return QByteArray::number(qRound(value * 1000 / pixels)); };
    QByteArray box = "[0 0 1000 1000]";
    const QByteArray head = m_raw.fontTable("head");
    // The bounding box is four signed big-endian numbers in bytes 36 to 43, so a shorter table
    // leaves the default box.
    if (head.size() >= 44) {
        const auto at = [&](int i) { return qint16(quint16(quint8(head[i]) << 8 | quint8(head[i + 1]))); };
        box = '[' + units(at(36)) + ' ' + units(at(38)) + ' ' + units(at(40)) + ' ' + units(at(42)) + ']';
    }

    // The order of the list is the numbering: it has to match the references from first + 1 to
    // first + 4 made inside the objects.
    objects.clear();
    objects.append({type0(name, first + 1, first + 4), {}, false});
    objects.append({cidFont(name, first + 2, widths), {}, false});
    objects.append({"<< /Type /FontDescriptor /FontName /" + name + " /Flags 4 /FontBBox " + box
                        + " /ItalicAngle 0 /Ascent " + fromPixels(m_raw.ascent()) + " /Descent "
                        + fromPixels(-m_raw.descent()) + " /CapHeight " + fromPixels(m_raw.capHeight())
                        + " /StemV 80 /FontFile3 " + QByteArray::number(first + 3) + " 0 R >>",
                    {},
                    false});
    objects.append({"/Subtype /CIDFontType0C", program, true});
    objects.append({{}, toUnicode(used), true});
    return true;
}
