/*
 * Turns a list of parts into a zip file and supplies the XML of a small workbook to go in it.
 * workbook() puts the parts together, with sheet(), sharedStrings() and styles() giving the XML
 * text for them, and write() sends each part through deflatePart(), which repeats compressed
 * pieces and combines their checksums instead of building the whole text. Each part's header and
 * data go to the file at once, while the zip directory grows in memory and follows at the end,
 * because it needs every part's offset.
 */
#include "PackageWriter.h"

#include <QFile>

#include <zlib.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QByteArray MainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const QByteArray StrictNamespace = "http://purl.oclc.org/ooxml/spreadsheetml/main";
const QByteArray Relationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const QByteArray StrictRelationships = "http://purl.oclc.org/ooxml/officeDocument/relationships";

// A fresh raw deflate stream per call, ended by a sync flush: such pieces, each
// byte-aligned and never referring back past its own start, can follow one another.
QByteArray deflatePiece(const QByteArray &data)
{
    z_stream z{};
    // Negative window bits leave out the zlib header and checksum, since a zip entry holds bare
    // deflate data.
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflate() is called just once below, so the buffer must take the whole output; the 64 bytes
    // are room for the flush marker on top of the bound.
    QByteArray out(qsizetype(deflateBound(&z, uLong(data.size())) + 64), '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    // A sync flush does not set the final-block bit, which is why more pieces may follow and why
    // deflatePart() has to close the stream itself.
    deflate(&z, Z_SYNC_FLUSH);
    out.truncate(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

// `crc` and `size` describe the inflated bytes, `data` the deflated ones. `size` has 64 bits so
// that write() can see when a part is too large for the 32-bit zip field.
struct Deflated
{
    QByteArray data;
    quint32 crc = 0;
    quint64 size = 0;
};

Deflated deflatePart(const PackageWriter::Part &part)
{
    Deflated d;
    auto add = [&](const QByteArray &piece, qint64 times) {
        // A missing prefix or suffix, a count too small for one full piece, and a remainder of
        // zero units all end here and add nothing.
        if (piece.isEmpty() || times <= 0)
            return;
        const QByteArray packed = deflatePiece(piece);
        const uLong pieceCrc = crc32(0, reinterpret_cast<const Bytef *>(piece.constData()), uInt(piece.size()));
        for (qint64 i = 0; i < times; ++i) {
            d.data += packed;
            // Combining needs only the two checksums and the length of the second piece, so the
            // repeated text is never run through crc32 again. The starting value 0 is the checksum
            // of no bytes.
            d.crc = quint32(crc32_combine(d.crc, pieceCrc, z_off_t(piece.size())));
        }
        d.size += quint64(piece.size()) * quint64(times);
    };
    add(part.prefix, 1);
    if (!part.unit.isEmpty() && part.count > 0) {
        // The units go in pieces of about 4 MB, the piece deflated once and repeated.
        const qint64 perPiece = std::max<qint64>(1, (4 << 20) / part.unit.size());
        // With a unit of 100 bytes a piece holds 4194304 / 100 = 41943 units; a count of 100000
        // then gives 2 pieces and a remainder of 16114 units. A unit above 4 MB makes a piece of
        // its own.
        const qint64 pieces = part.count / perPiece;
        add(part.unit.repeated(perPiece), pieces);
        add(part.unit.repeated(part.count - pieces * perPiece), 1);
    }
    add(part.suffix, 1);
    // Without a block marked as final an inflater would go on waiting for data after the last
    // piece.
    d.data += QByteArray("\x03\x00", 2); // an empty final block
    return d;
}

// Low byte first, as zip wants its numbers: 0x0800 is written as 00 08.
void put16(QByteArray &out, quint32 v)
{
    out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}

// The low half goes first, so 0x04034b50 becomes the bytes 50 4B 03 04.
void put32(QByteArray &out, quint32 v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

QByteArray relationshipsType(bool strict, const char *kind)
{
    return (strict ? StrictRelationships : Relationships) + '/' + kind;
}

} // namespace

bool PackageWriter::write(const QString &path, const QList<Part> &parts)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray directory;
    // Where the current part's header starts in the file. After the last part it is where the
    // directory starts, which the end record has to give.
    quint32 offset = 0;
    for (const Part &part : parts) {
        const Deflated d = deflatePart(part);
        if (d.size > 0xFFFFFFFFu)
            return false; // would need zip64
        const QByteArray name = part.name.toUtf8();
        QByteArray header;
        put32(header, 0x04034b50);
        put16(header, 20);     // version needed
        put16(header, 0x0800); // names in UTF-8
        put16(header, 8);      // deflated
        put16(header, 0);      // time
        put16(header, 0x21);   // date: 1980-01-01
        put32(header, d.crc);
        // Both sizes are known before the header is written, because the part is already deflated;
        // so no data descriptor has to follow the data.
        put32(header, quint32(d.data.size()));
        put32(header, quint32(d.size));
        put16(header, quint32(name.size()));
        put16(header, 0);
        header += name;
        if (file.write(header) != header.size() || file.write(d.data) != d.data.size())
            return false;

        put32(directory, 0x02014b50);
        put16(directory, 20);
        // The 26 bytes from the version needed to the length of the extra field are the same in
        // both records. They follow the 4-byte signature, so a change to the header's fields must
        // keep this slice in step.
        directory += header.mid(4, 26);
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, offset);
        directory += name;
        offset += quint32(header.size() + d.data.size());
    }
    QByteArray end;
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    // The number of entries on this disk and then in all; with a single disk they are equal.
    put16(end, quint32(parts.size()));
    put16(end, quint32(parts.size()));
    put32(end, quint32(directory.size()));
    put32(end, offset);
    put16(end, 0);
    return file.write(directory) == directory.size() && file.write(end) == end.size();
}

QList<PackageWriter::Part> PackageWriter::workbook(const Part &sheet, const Part &sharedStrings,
                                                   const QByteArray &styles, bool strict)
{
    const QByteArray ns = strict ? StrictNamespace : MainNamespace;
    const QByteArray rns = strict ? StrictRelationships : Relationships;
    // Only defaults by extension are declared, so what an .xml part is for shows in the
    // relationships and not in its content type.
    QByteArray types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";
    QByteArray packageRels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                             "<Relationship Id=\"rId1\" Type=\""
                             + relationshipsType(strict, "officeDocument")
                             + "\" Target=\"xl/workbook.xml\"/></Relationships>";
    QByteArray book = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" + ns + "\" xmlns:r=\"" + rns
                      + "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    QByteArray bookRels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                          "<Relationship Id=\"rId1\" Type=\""
                          + relationshipsType(strict, "worksheet") + "\" Target=\"worksheets/sheet1.xml\"/>";
    QList<Part> parts{part(u"[Content_Types].xml"_s, types), part(u"_rels/.rels"_s, packageRels),
                      part(u"xl/workbook.xml"_s, book)};
    // The prefix alone decides: a part with units but an empty prefix counts as not given. The ids
    // are fixed, so styles keep rId3 even when rId2 is absent.
    if (!sharedStrings.prefix.isEmpty()) {
        bookRels += "<Relationship Id=\"rId2\" Type=\"" + relationshipsType(strict, "sharedStrings")
                    + "\" Target=\"sharedStrings.xml\"/>";
        Part shared = sharedStrings;
        shared.name = u"xl/sharedStrings.xml"_s;
        parts.append(shared);
    }
    if (!styles.isEmpty()) {
        bookRels +=
            "<Relationship Id=\"rId3\" Type=\"" + relationshipsType(strict, "styles") + "\" Target=\"styles.xml\"/>";
        parts.append(part(u"xl/styles.xml"_s, styles));
    }
    // The relationships can be closed only now, after the optional entries have been added.
    parts.append(part(u"xl/_rels/workbook.xml.rels"_s, bookRels + "</Relationships>"));
    Part worksheet = sheet;
    worksheet.name = u"xl/worksheets/sheet1.xml"_s;
    parts.append(worksheet);
    return parts;
}

// The rows go in as they are, so the caller must pass well-formed XML, already escaped.
QByteArray PackageWriter::sheet(const QByteArray &rows, bool strict)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + (strict ? StrictNamespace : MainNamespace)
           + "\"><sheetData>" + rows + "</sheetData></worksheet>";
}

QByteArray PackageWriter::sharedStrings(const QByteArray &items, bool strict)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"" + (strict ? StrictNamespace : MainNamespace)
           + "\">" + items + "</sst>";
}

QByteArray PackageWriter::styles(const QList<QByteArray> &codes, bool strict)
{
    QByteArray formats, xfs;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        // Ids below 164 are kept for built-in formats. The codes {"", "0.00"} give the ids 0 and
        // 165: the index is added even where an earlier code is empty, so ids stay unique.
        const int id = codes[i].isEmpty() ? 0 : int(164 + i);
        if (id)
            formats += "<numFmt numFmtId=\"" + QByteArray::number(id) + "\" formatCode=\"" + codes[i] + "\"/>";
        // An empty code still gets its entry here, or the style indexes after it would shift.
        xfs += "<xf numFmtId=\"" + QByteArray::number(id) + "\" applyNumberFormat=\"1\"/>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet xmlns=\"" + (strict ? StrictNamespace : MainNamespace)
           + "\"><numFmts>" + formats + "</numFmts><cellXfs>" + xfs + "</cellXfs></styleSheet>";
}
