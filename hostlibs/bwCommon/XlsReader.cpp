#include "XlsReader.h"

#include "DateFormatDetector.h"
#include "ExcelDate.h"
#include "WorkbookError.h"
#include "WorkbookQuery.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

#include <QFile>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

namespace Biff {
constexpr quint16 Formula = 0x0006;
constexpr quint16 FormulaOld = 0x0406; // the BIFF3-4 number, still written by some programs
constexpr quint16 Eof = 0x000A;
constexpr quint16 DateMode = 0x0022;
constexpr quint16 FilePass = 0x002F;
constexpr quint16 Continue = 0x003C;
constexpr quint16 BoundSheet = 0x0085;
constexpr quint16 MulRk = 0x00BD;
constexpr quint16 RString = 0x00D6;
constexpr quint16 Xf = 0x00E0;
constexpr quint16 Sst = 0x00FC;
constexpr quint16 LabelSst = 0x00FD;
constexpr quint16 Number = 0x0203;
constexpr quint16 Label = 0x0204;
constexpr quint16 BoolErr = 0x0205;
constexpr quint16 String = 0x0207;
constexpr quint16 Rk = 0x027E;
constexpr quint16 Format = 0x041E;
constexpr quint16 Dimensions = 0x0200;
constexpr quint16 Bof = 0x0809;
constexpr quint16 Bof2 = 0x0009;
constexpr quint16 Bof3 = 0x0209;
constexpr quint16 Bof4 = 0x0409;
// From here on these are values inside a BOF record, not record types.
constexpr quint16 Biff8 = 0x0600;
constexpr quint16 Globals = 0x0005;
constexpr quint16 Worksheet = 0x0010;
} // namespace Biff

constexpr qint64 MaxStream = 1024ll * 1024 * 1024;
// One record and its CONTINUE records; an SST beyond this holds more text than the
// cells can take anyway.
constexpr std::size_t MaxContinued = 256u * 1024 * 1024;
// Each record costs its place in the list of record ends, its bytes or none: writers
// fill CONTINUE records to some 8 KB, so that many hold far more than MaxContinued.
constexpr std::size_t MaxContinuedRecords = 1u << 20;
// A chart inside a sheet is one level; nothing real nests much deeper.
constexpr int MaxNesting = 16;

quint16 u16(const uchar *p)
{
    return quint16(p[0] | (p[1] << 8));
}

quint32 u32(const uchar *p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

double f64(const uchar *p)
{
    double d;
    std::memcpy(&d, p, 8); // the file is little-endian, as is every machine we build for
    return d;
}

// An RK number packs a value into 32 bits. Bit 1 says that the upper 30 bits are a signed integer,
// otherwise they are the top of a double whose other bits are zero; bit 0 asks for a division by
// 100. 0x134B has both bits set, so 4939 >> 2 = 1234 and the result is 12.34.
double rkValue(quint32 rk)
{
    double value;
    if (rk & 0x02) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, 8);
    }
    return (rk & 0x01) ? value / 100 : value;
}

struct GObjectUnref
{
    void operator()(void *p) const
    {
        if (p)
            g_object_unref(p);
    }
};
template <typename T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

// The records of a stream, read in large chunks. A record's data stays valid until
// the next call of next() or seek().
class RecordStream
{
public:
    // The 256 KB buffer has room for the largest record, 4 + 65535 bytes, so ensure() need not
    // enlarge it. The input is borrowed and has to outlive the stream.
    RecordStream(GsfInput *input, const QString &file)
        : m_input(input)
        , m_file(file)
        , m_size(gsf_input_size(input))
        , m_buffer(256 * 1024)
    {
        if (m_size > MaxStream)
            throw WorkbookError::tooLarge();
    }

    bool next()
    {
        // ensure() counts from m_start and may shift the buffer, so the new record's start is set
        // first and m_pos moves on after both calls.
        m_start = m_pos;
        if (!ensure(4))
            return false;
        m_type = u16(&m_buffer[m_pos]);
        m_length = u16(&m_buffer[m_pos + 2]);
        if (!ensure(4 + std::size_t(m_length)))
            throw WorkbookError::damaged(m_file);
        m_pos += 4 + std::size_t(m_length);
        return true;
    }
    // Gives the last record back, to be read again by the next next().
    void unread() { m_pos = m_start; }

    void seek(qint64 offset)
    {
        if (offset < 0 || offset >= m_size || gsf_input_seek(m_input, offset, G_SEEK_SET))
            throw WorkbookError::damaged(m_file);
        // Dropping the buffered bytes makes the next ensure() read from the new position.
        m_bufferOffset = offset;
        m_pos = m_end = m_start = 0;
    }

    qint64 size() const { return m_size; }
    quint16 type() const { return m_type; }
    quint16 length() const { return m_length; }
    const uchar *data() const { return &m_buffer[m_start + 4]; }

    // Raises damaged unless the record has at least `n` bytes.
    void require(std::size_t n) const
    {
        if (m_length < n)
            throw WorkbookError::damaged(m_file);
    }

    const QString &file() const { return m_file; }

private:
    // Makes `n` bytes from m_start available; false at the clean end of the stream.
    bool ensure(std::size_t n)
    {
        if (m_end - m_start >= n)
            return true;
        std::memmove(m_buffer.data(), m_buffer.data() + m_start, m_end - m_start);
        m_bufferOffset += qint64(m_start);
        m_end -= m_start;
        m_pos -= m_start;
        m_start = 0;
        const qint64 left = m_size - (m_bufferOffset + qint64(m_end));
        const std::size_t room = m_buffer.size() - m_end;
        const std::size_t want = std::size_t(std::min<qint64>(left, qint64(room)));
        if (want > 0) {
            if (!gsf_input_read(m_input, want, m_buffer.data() + m_end))
                throw WorkbookError::damaged(m_file);
            m_end += want;
        }
        if (m_end >= n)
            return true;
        // No byte left means the stream ended between two records; some bytes but fewer than n
        // mean it was cut off.
        if (m_end == 0)
            return false;
        throw WorkbookError::damaged(m_file);
    }

    GsfInput *m_input; // not owned
    QString m_file;
    qint64 m_size;
    std::vector<uchar> m_buffer;
    qint64 m_bufferOffset = 0; // stream offset of m_buffer[0]
    std::size_t m_start = 0;   // current record
    std::size_t m_pos = 0;     // next record
    std::size_t m_end = 0;     // bytes held
    quint16 m_type = 0;
    quint16 m_length = 0;
};

// A record with its CONTINUE records. Texts that cross from one record into the
// next start the next one with a fresh option byte that says whether their
// characters are 8 or 16 bits wide; everything else just runs on.
class ContinuedData
{
public:
    ContinuedData(const QString &file)
        : m_file(file)
    {
    }

    void append(const uchar *data, std::size_t length)
    {
        if (m_bytes.size() + length > MaxContinued)
            throw WorkbookError::tooLarge();
        if (m_ends.size() >= MaxContinuedRecords)
            throw WorkbookError::tooManyContinued(m_file);
        m_bytes.insert(m_bytes.end(), data, data + length);
        m_ends.push_back(m_bytes.size());
    }

    // Reads the record at the stream's position and the CONTINUE records after it.
    void gather(RecordStream &stream)
    {
        // The first record has to be copied before next(), which makes its data invalid.
        append(stream.data(), stream.length());
        while (stream.next()) {
            if (stream.type() != Biff::Continue) {
                stream.unread();
                break;
            }
            append(stream.data(), stream.length());
        }
    }

    bool atEnd() const { return m_pos >= m_bytes.size(); }
    std::size_t size() const { return m_bytes.size(); }

    quint8 byte()
    {
        need(1);
        return m_bytes[m_pos++];
    }
    quint16 word()
    {
        need(2);
        const quint16 v = u16(&m_bytes[m_pos]);
        m_pos += 2;
        return v;
    }
    quint32 dword()
    {
        need(4);
        const quint32 v = u32(&m_bytes[m_pos]);
        m_pos += 4;
        return v;
    }
    void skip(std::size_t n)
    {
        need(n);
        m_pos += n;
    }

    // An XLUnicodeString or XLUnicodeRichExtendedString: count, option byte, runs and
    // phonetic data counts, characters, then the runs and phonetic data skipped.
    // Writers cut strings short (an empty one without its option byte, a format code
    // a character short): a string reads as far as its data goes.
    QString unicodeString(bool shortCount = false)
    {
        QString text;
        appendString(text, shortCount);
        return text;
    }

    // The same, its characters appended to `out`.
    void appendString(QString &out, bool shortCount = false)
    {
        if (left() < (shortCount ? 1u : 2u)) {
            m_pos = m_bytes.size();
            return;
        }
        const quint16 count = shortCount ? byte() : word();
        if (atEnd())
            return;
        const quint8 options = byte();
        const quint16 runs = (options & 0x08) && left() >= 2 ? word() : 0;
        const quint32 phonetic = (options & 0x04) && left() >= 4 ? dword() : 0;
        characters(count, options & 0x01, out);
        m_pos += std::min(left(), std::size_t(runs) * 4 + phonetic);
    }

private:
    std::size_t left() const { return m_bytes.size() - m_pos; }

    void need(std::size_t n) const
    {
        if (left() < n)
            throw WorkbookError::damaged(m_file);
    }

    void characters(quint16 count, bool wide, QString &text)
    {
        const qsizetype base = text.size();
        text.resize(base + count);
        char16_t *out = reinterpret_cast<char16_t *>(text.data()) + base;
        std::size_t left = count;
        while (left > 0) {
            while (m_segment < m_ends.size() && m_ends[m_segment] < m_pos)
                ++m_segment;
            if (atEnd()) {
                text.truncate(base + count - qsizetype(left));
                break;
            }
            std::size_t available = m_ends[m_segment] - m_pos;
            if (available == 0) {
                // The characters go on in the next record (empty ones passed over),
                // which says their width.
                ++m_segment;
                wide = byte() & 0x01;
                continue;
            }
            const std::size_t width = wide ? 2 : 1;
            const std::size_t n = std::min(left, available / width);
            if (n == 0)
                throw WorkbookError::damaged(m_file);
            const uchar *p = &m_bytes[m_pos];
            if (wide) {
                for (std::size_t i = 0; i < n; ++i)
                    *out++ = char16_t(p[2 * i] | (p[2 * i + 1] << 8));
            } else {
                // 8-bit characters are UTF-16 with the high byte left out.
                for (std::size_t i = 0; i < n; ++i)
                    *out++ = char16_t(p[i]);
            }
            m_pos += n * width;
            left -= n;
        }
    }

    QString m_file;
    std::vector<uchar> m_bytes;
    std::vector<std::size_t> m_ends; // end offset of each record
    std::size_t m_pos = 0;
    std::size_t m_segment = 0;
};

QString recordString(const RecordStream &stream, std::size_t offset, bool shortCount = false)
{
    // Keeps the subtraction below from going negative. The text has to end within this one record,
    // as no CONTINUE records are added.
    stream.require(offset);
    ContinuedData data(stream.file());
    data.append(stream.data() + offset, stream.length() - offset);
    return data.unicodeString(shortCount);
}

// offset is the stream position of the sheet's BOF record; type 0 is a worksheet.
struct SheetInfo
{
    qint64 offset;
    quint8 type;
    QString name;
};

// xfFormats has one format id for each XF record in file order, so a cell's XF index points
// straight into it. formats holds the format texts by id.
struct Globals
{
    bool date1904 = false;
    QHash<int, QString> formats;
    std::vector<int> xfFormats;
    std::vector<SheetInfo> sheets;
};

void checkBof(RecordStream &stream, quint16 expected)
{
    if (!stream.next())
        throw WorkbookError::damaged(stream.file());
    if (stream.type() == Biff::Bof2 || stream.type() == Biff::Bof3 || stream.type() == Biff::Bof4)
        throw WorkbookError::oldFormat(stream.file());
    if (stream.type() != Biff::Bof)
        throw WorkbookError::damaged(stream.file());
    stream.require(4);
    const quint16 version = u16(stream.data());
    if (version != Biff::Biff8)
        throw WorkbookError::oldFormat(stream.file());
    if (u16(stream.data() + 2) != expected)
        throw WorkbookError::damaged(stream.file());
}

Globals readGlobals(RecordStream &stream, SheetCells &cells)
{
    checkBof(stream, Biff::Globals);
    Globals g;
    while (stream.next()) {
        switch (stream.type()) {
        case Biff::Eof: return g;
        case Biff::FilePass: throw WorkbookError::encrypted(stream.file());
        case Biff::DateMode:
            stream.require(2);
            g.date1904 = u16(stream.data()) != 0;
            break;
        case Biff::Format:
            stream.require(2);
            g.formats.insert(u16(stream.data()), recordString(stream, 2));
            break;
        case Biff::Xf:
            stream.require(4);
            g.xfFormats.push_back(u16(stream.data() + 2));
            break;
        case Biff::BoundSheet:
            stream.require(6);
            g.sheets.push_back({qint64(u32(stream.data())), quint8(stream.data()[5]), recordString(stream, 6, true)});
            break;
        case Biff::Sst: {
            stream.require(8);
            const quint32 unique = u32(stream.data() + 4);
            ContinuedData sst(stream.file());
            sst.append(stream.data() + 8, stream.length() - 8);
            while (stream.next()) {
                if (stream.type() != Biff::Continue) {
                    stream.unread();
                    break;
                }
                sst.append(stream.data(), stream.length());
            }
            cells.expectStringCharacters(qint64(sst.size()));
            // Writers are not always exact about the count; the data decides.
            for (quint32 i = 0; i < unique && !sst.atEnd(); ++i)
                cells.addStringBy([&](QString &pool) { sst.appendString(pool); });
            break;
        }
        default: break;
        }
    }
    throw WorkbookError::damaged(stream.file());
}

void readSheet(RecordStream &stream, SheetCells &cells, const std::vector<char> &dateXf, bool date1904)
{
    checkBof(stream, Biff::Worksheet);
    const std::uint32_t strings = cells.stringCount();
    auto number = [&](int row, int column, quint16 xf, double value) {
        if (!std::isfinite(value)) {
            cells.addError(row, column); // a NaN shows as an error, not as a number
        } else if (xf < dateXf.size() && dateXf[xf]) {
            if (const auto date = ExcelDate::fromSerial(value, date1904))
                cells.addDateTime(row, column, date->days());
            else
                cells.addError(row, column);
        } else {
            cells.addNumber(row, column, value);
        }
    };
    int pendingRow = -1, pendingColumn = -1; // a formula whose text comes in a STRING record
    int nested = 0;                          // depth inside an embedded substream (a chart's records), skipped whole
    while (stream.next()) {
        const quint16 type = stream.type();
        if (nested > 0) {
            if (type == Biff::Bof && ++nested > MaxNesting)
                throw WorkbookError::nestedTooDeep(stream.file());
            if (type == Biff::Eof)
                --nested;
            continue;
        }
        if (type == Biff::Eof)
            return;
        if (type == Biff::Bof) {
            nested = 1;
            pendingRow = -1;
            continue;
        }
        const uchar *d = stream.data();
        // Cells may come in any order (a writer may put the last row first): the
        // sheet is read to its EOF, each cell to its place.
        switch (type) {
        case Biff::Dimensions:
            // The rows in use, one past the last: how much room the fields will need.
            if (stream.length() >= 8)
                cells.expectLastRow(int(std::min<quint32>(u32(d + 4), XlsReader::SheetRows)) - 1);
            break;
        case Biff::LabelSst: {
            stream.require(10);
            const quint32 index = u32(d + 6);
            if (index >= strings)
                throw WorkbookError::damaged(stream.file());
            cells.addText(u16(d), u16(d + 2), index);
            break;
        }
        case Biff::Number:
            stream.require(14);
            number(u16(d), u16(d + 2), u16(d + 4), f64(d + 6));
            break;
        case Biff::Rk:
            stream.require(10);
            number(u16(d), u16(d + 2), u16(d + 4), rkValue(u32(d + 6)));
            break;
        case Biff::MulRk: {
            stream.require(6);
            const int row = u16(d);
            const int first = u16(d + 2);
            const std::size_t count = (stream.length() - 6) / 6;
            for (std::size_t i = 0; i < count; ++i) {
                const uchar *rec = d + 4 + 6 * i;
                number(row, first + int(i), u16(rec), rkValue(u32(rec + 2)));
            }
            break;
        }
        case Biff::Label:
        case Biff::RString:
            stream.require(6);
            if (cells.wanted(u16(d), u16(d + 2)))
                cells.addText(u16(d), u16(d + 2), recordString(stream, 6));
            break;
        case Biff::BoolErr:
            stream.require(8);
            if (d[7] == 0)
                cells.addBoolean(u16(d), u16(d + 2), d[6] != 0);
            else
                cells.addError(u16(d), u16(d + 2));
            break;
        case Biff::Formula:
        case Biff::FormulaOld: {
            stream.require(14);
            const int row = u16(d);
            const int column = u16(d + 2);
            pendingRow = -1;
            if (u16(d + 12) != 0xFFFF) {
                number(row, column, u16(d + 4), f64(d + 6));
                break;
            }
            switch (d[6]) {
            case 0:
                if (cells.wanted(row, column)) {
                    pendingRow = row;
                    pendingColumn = column;
                }
                break;
            case 1: cells.addBoolean(row, column, d[8] != 0); break;
            case 2: cells.addError(row, column); break;
            case 3: cells.addText(row, column, QString()); break;
            default: break;
            }
            break;
        }
        case Biff::String:
            if (pendingRow >= 0) {
                ContinuedData text(stream.file());
                text.gather(stream);
                cells.addText(pendingRow, pendingColumn, text.unicodeString());
                pendingRow = -1;
            }
            break;
        default: break;
        }
    }
    throw WorkbookError::damaged(stream.file());
}

// libgsf reports a broken compound file on stderr before it fails; the error the user
// gets says it all, so its messages are dropped while a workbook is read.
class QuietLibgsf
{
public:
    QuietLibgsf()
    {
        for (const char *domain : Domains)
            m_handlers.push_back(g_log_set_handler(
                domain, GLogLevelFlags(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
                [](const gchar *, GLogLevelFlags, const gchar *, gpointer) {}, nullptr));
    }
    ~QuietLibgsf()
    {
        for (std::size_t i = 0; i < m_handlers.size(); ++i)
            g_log_remove_handler(Domains[i], m_handlers[i]);
    }
    QuietLibgsf(const QuietLibgsf &) = delete;
    QuietLibgsf &operator=(const QuietLibgsf &) = delete;

private:
    // Parts of libgsf log without a domain of their own.
    static constexpr const char *Domains[] = {"libgsf", "libgsf:msole", nullptr};
    std::vector<guint> m_handlers;
};

// The child of that name, in any case: Excel writes "Workbook", other programs "BOOK".
// A child that is there but cannot be opened is damage, not absence.
GsfInput *childByName(GsfInfile *storage, const char *name, const QString &file)
{
    const int count = gsf_infile_num_children(storage);
    for (int i = 0; i < count; ++i) {
        const char *child = gsf_infile_name_by_index(storage, i);
        if (!child || g_ascii_strcasecmp(child, name) != 0)
            continue;
        GsfInput *input = gsf_infile_child_by_index(storage, i);
        if (!input)
            throw WorkbookError::damaged(file);
        return input;
    }
    return nullptr;
}

} // namespace

SheetCells XlsReader::read(const QString &file, const WorkbookQuery &query)
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { gsf_init(); });
    const QuietLibgsf quiet;

    SheetCells cells(query.rangeWithin(SheetRows, SheetColumns));
    GError *error = nullptr;
    GPtr<GsfInput> input(gsf_input_stdio_new(QFile::encodeName(file).constData(), &error));
    if (!input) {
        g_clear_error(&error);
        throw WorkbookError::cannotOpen(file);
    }
    GPtr<GsfInfile> storage(gsf_infile_msole_new(input.get(), &error));
    if (!storage) {
        g_clear_error(&error);
        throw WorkbookError::damaged(file);
    }
    // Excel 95 and earlier named the stream Book; its first record tells the version.
    GPtr<GsfInput> stream(childByName(storage.get(), "Workbook", file));
    if (!stream)
        stream.reset(childByName(storage.get(), "Book", file));
    if (!stream) {
        // A password-protected .xlsx is a compound file holding the encrypted package.
        GPtr<GsfInput> encrypted(childByName(storage.get(), "EncryptionInfo", file));
        if (encrypted)
            throw WorkbookError::encrypted(file);
        throw WorkbookError::notWorkbook(file);
    }

    RecordStream records(stream.get(), file);
    const Globals globals = readGlobals(records, cells);

    const SheetInfo *sheet = nullptr;
    bool anyWorksheet = false;
    for (const SheetInfo &s : globals.sheets) {
        if (s.type != 0)
            continue; // charts and macro sheets hold no cells
        anyWorksheet = true;
        if (query.sheet().isEmpty() || s.name.compare(query.sheet(), Qt::CaseInsensitive) == 0) {
            sheet = &s;
            cells.setSheetName(s.name);
            break;
        }
    }
    if (!anyWorksheet)
        throw WorkbookError::noWorksheet(file);
    if (!sheet)
        throw WorkbookError::sheetNotFound(query.sheet());

    std::vector<char> dateXf;
    dateXf.reserve(globals.xfFormats.size());
    for (int id : globals.xfFormats)
        dateXf.push_back(DateFormatDetector::isDateFormat(id, globals.formats.value(id)) ? 1 : 0);

    // The sheet's records run to the next sheet's; a cell takes 6 bytes (in MULRK) to
    // 18 (NUMBER), most of them some 14.
    qint64 sheetEnd = records.size();
    for (const SheetInfo &s : globals.sheets) {
        if (s.offset > sheet->offset)
            sheetEnd = std::min(sheetEnd, s.offset);
    }
    cells.expectCells((sheetEnd - sheet->offset) / 10);
    records.seek(sheet->offset);
    readSheet(records, cells, dateXf, globals.date1904);
    cells.finish();
    return cells;
}
