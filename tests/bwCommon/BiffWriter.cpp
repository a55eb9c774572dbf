/*
 * Builds spreadsheet files for tests from raw BIFF records and stores them in a compound file
 * through libgsf. The small functions each return one finished record or a run of them; callers
 * join these into globals and sheet records, workbookStream adds the frame and the sheet
 * directory, and writeWorkbook puts the result on disk.
 */
#include "BiffWriter.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <QFile>

#include <cstring>

namespace BiffWriter {

namespace {

// Low byte first, so 0x0809 becomes 09 08. Bits above the sixteenth are dropped.
void put16(QByteArray &out, quint32 v)
{
    out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}

void put32(QByteArray &out, quint32 v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

QByteArray cell(int row, int column, int xf)
{
    QByteArray d;
    put16(d, quint32(row));
    put16(d, quint32(column));
    put16(d, quint32(xf));
    return d;
}

QByteArray doubleBytes(double value)
{
    QByteArray d(8, '\0');
    std::memcpy(d.data(), &value, 8);
    return d;
}

} // namespace

// The size counts the data without the four bytes of type and size. It has 16 bits, so data beyond
// 65535 bytes needs continuedRecord.
QByteArray record(quint16 type, const QByteArray &data)
{
    QByteArray r;
    put16(r, type);
    put16(r, quint32(data.size()));
    return r + data;
}

// With a chunk of 10, 25 bytes become records of 10, 10 and 5. The chunk must be positive, or the
// loop would not advance.
QByteArray continuedRecord(quint16 type, const QByteArray &data, qsizetype chunk)
{
    QByteArray out = record(type, data.left(chunk));
    for (qsizetype at = chunk; at < data.size(); at += chunk)
        out += record(0x003C, data.mid(at, chunk));
    return out;
}

QByteArray bof(quint16 kind)
{
    QByteArray d;
    put16(d, 0x0600);
    put16(d, kind);
    put16(d, 0x0DBB); // build
    put16(d, 0x07CC); // year
    put32(d, 0);
    put32(d, 0x0006);
    return record(0x0809, d);
}

QByteArray eof()
{
    return record(0x000A, {});
}

QByteArray number(int row, int column, int xf, double value)
{
    return record(0x0203, cell(row, column, xf) + doubleBytes(value));
}

QByteArray labelSst(int row, int column, int xf, quint32 index)
{
    QByteArray d = cell(row, column, xf);
    put32(d, index);
    return record(0x00FD, d);
}

// One character above 0xFF makes the whole string two bytes wide: "AB" gives 02 00 00 41 42, and
// U+4E2D alone gives 01 00 01 2D 4E. A short count holds at most 255.
QByteArray unicodeString(const QString &text, bool shortCount)
{
    QByteArray d;
    if (shortCount)
        d.append(char(text.size()));
    else
        put16(d, quint32(text.size()));
    bool wide = false;
    for (QChar c : text)
        wide = wide || c.unicode() > 0xFF;
    d.append(char(wide ? 1 : 0));
    for (QChar c : text) {
        d.append(char(c.unicode() & 0xFF));
        if (wide)
            d.append(char(c.unicode() >> 8));
    }
    return d;
}

QByteArray label(int row, int column, int xf, const QString &text)
{
    return record(0x0204, cell(row, column, xf) + unicodeString(text));
}

// The stored result is `value`, while the formula is the integer 1 whatever the value, so a reader
// that recalculates gets 1.
QByteArray formula(quint16 type, int row, int column, int xf, double value)
{
    QByteArray d = cell(row, column, xf) + doubleBytes(value);
    put16(d, 0);                        // options
    put32(d, 0);                        // chain
    put16(d, 3);                        // formula size
    d += QByteArray("\x1E\x01\x00", 3); // the integer 1
    return record(type, d);
}

QByteArray sst(const QStringList &strings)
{
    QByteArray d;
    put32(d, quint32(strings.size()));
    put32(d, quint32(strings.size()));
    for (const QString &s : strings)
        d += unicodeString(s);
    return record(0x00FC, d);
}

QByteArray format(int id, const QString &code)
{
    QByteArray d;
    put16(d, quint32(id));
    return record(0x041E, d + unicodeString(code));
}

QByteArray xf(int formatId)
{
    QByteArray d;
    put16(d, 0);
    put16(d, quint32(formatId));
    d += QByteArray(16, '\0');
    return record(0x00E0, d);
}

// Sixteen formats with id 0 come first, so a cell using formatIds[0] must pass 16 as its xf,
// formatIds[1] 17, and so on.
QByteArray cellFormats(const QList<int> &formatIds)
{
    QByteArray out;
    for (int i = 0; i < 16; ++i)
        out += xf(0);
    for (int id : formatIds)
        out += xf(id);
    return out;
}

QByteArray workbookStream(const QByteArray &globals, const QList<Sheet> &sheets)
{
    // BOUNDSHEET: the offset of the sheet's BOF, visible, a worksheet, its name.
    auto boundSheet = [](quint32 offset, const QString &name) {
        QByteArray d;
        put32(d, offset);
        d.append('\0').append('\0');
        return record(0x0085, d + unicodeString(name, true));
    };
    // The directory precedes the sheets it points to, so its size is needed first; an offset of 0
    // serves, since the record's length does not depend on it. With empty globals and one sheet
    // "S1" this is 20 + 0 + 4 + 14 = 38, where that sheet's BOF starts.
    qsizetype globalsSize = bof(0x0005).size() + globals.size() + eof().size();
    for (const Sheet &s : sheets)
        globalsSize += boundSheet(0, s.name).size();
    QByteArray stream = bof(0x0005) + globals;
    quint32 offset = quint32(globalsSize);
    QByteArray bodies;
    for (const Sheet &s : sheets) {
        stream += boundSheet(offset, s.name);
        const QByteArray body = bof(0x0010) + s.records + eof();
        bodies += body;
        offset += quint32(body.size());
    }
    return stream + eof() + bodies;
}

bool writeCompoundFile(const QString &path, const QList<std::pair<QByteArray, QByteArray>> &streams)
{
    gsf_init();
    GError *error = nullptr;
    GsfOutput *sink = gsf_output_stdio_new(QFile::encodeName(path).constData(), &error);
    if (!sink) {
        g_clear_error(&error);
        return false;
    }
    GsfOutfile *storage = gsf_outfile_msole_new(sink);
    bool ok = true;
    // The write stands before `&& ok`, so later streams are still written after a failure and the
    // failure is not forgotten.
    for (const auto &[name, bytes] : streams) {
        GsfOutput *child = gsf_outfile_new_child(storage, name.constData(), FALSE);
        ok =
            gsf_output_write(child, gsf_off_t(bytes.size()), reinterpret_cast<const guint8 *>(bytes.constData())) && ok;
        gsf_output_close(child);
        g_object_unref(child);
    }
    // Must come before the references are dropped, as closing completes the compound file and its
    // result counts towards success.
    ok = gsf_output_close(GSF_OUTPUT(storage)) && ok; // closes the file too
    g_object_unref(storage);
    g_object_unref(sink);
    return ok;
}

bool writeWorkbook(const QString &path, const QByteArray &stream, const QByteArray &streamName)
{
    return writeCompoundFile(path, {{streamName, stream}});
}

} // namespace BiffWriter
