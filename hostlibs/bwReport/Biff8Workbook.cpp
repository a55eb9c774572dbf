#include "Biff8Workbook.h"

#include <QFile>
#include <QHashFunctions>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>

using namespace Qt::StringLiterals;

static_assert(std::endian::native == std::endian::little, "records are written in the host's byte order");

namespace {

// Record types.
constexpr quint16 kBof = 0x0809;
constexpr quint16 kEof = 0x000A;
constexpr quint16 kCodePage = 0x0042;
constexpr quint16 kWindow1 = 0x003D;
constexpr quint16 kDateMode = 0x0022;
constexpr quint16 kPrecision = 0x000E;
constexpr quint16 kFont = 0x0031;
constexpr quint16 kFormat = 0x041E;
constexpr quint16 kXf = 0x00E0;
constexpr quint16 kStyle = 0x0293;
constexpr quint16 kBoundSheet = 0x0085;
constexpr quint16 kSst = 0x00FC;
constexpr quint16 kContinue = 0x003C;
constexpr quint16 kExtSst = 0x00FF;
constexpr quint16 kColInfo = 0x007D;
constexpr quint16 kDimensions = 0x0200;
constexpr quint16 kRow = 0x0208;
constexpr quint16 kLabelSst = 0x00FD;
constexpr quint16 kNumber = 0x0203;
constexpr quint16 kRk = 0x027E;
constexpr quint16 kBoolErr = 0x0205;
constexpr quint16 kWindow2 = 0x023E;
constexpr quint16 kPane = 0x0041;

// Data bytes a record holds at most; longer data goes on in CONTINUE records.
constexpr qsizetype kMaxRecordData = 8224;
// Custom number formats are numbered from here.
constexpr int kFirstCustomFormat = 164;
// Excel's own style formats come first: 15 style formats, then the default cell format.
constexpr int kStyleFormats = 15;
constexpr int kFirstUserFormat = 16;
// Pattern colours of an unfilled cell: the system's window text and background.
constexpr quint16 kNoFillColours = 64 | (65 << 7);
constexpr quint32 kBlack = 8;

void put16(char *p, quint16 v)
{
    p[0] = char(v & 0xFF);
    p[1] = char(v >> 8);
}

void put32(char *p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xFF);
}

// Appends records to a buffer; begin() and end() bracket a record of any length.
class Records
{
public:
    explicit Records(QByteArray &out)
        : m_out(out)
    {
    }

    void begin(quint16 type)
    {
        m_start = m_out.size();
        u16(type);
        u16(0);
    }
    void end() { put16(m_out.data() + m_start + 2, quint16(m_out.size() - m_start - 4)); }
    qsizetype dataLength() const { return m_out.size() - m_start - 4; }
    qsizetype position() const { return m_out.size(); }
    qsizetype recordStart() const { return m_start; }

    void u8(quint8 v) { m_out.append(char(v)); }
    void u16(quint16 v)
    {
        char b[2];
        put16(b, v);
        m_out.append(b, 2);
    }
    void u32(quint32 v)
    {
        char b[4];
        put32(b, v);
        m_out.append(b, 4);
    }
    void f64(double v)
    {
        char b[8];
        std::memcpy(b, &v, 8);
        m_out.append(b, 8);
    }
    void patch32(qsizetype at, quint32 v) { put32(m_out.data() + at, v); }

    // Characters in the one-byte form when every one fits, else in UTF-16.
    void chars(QStringView text, bool compressed)
    {
        if (compressed) {
            for (const QChar c : text)
                u8(quint8(c.unicode()));
        } else {
            for (const QChar c : text)
                u16(c.unicode());
        }
    }
    // A text with a one-byte length (font and sheet names).
    void shortText(QStringView text)
    {
        const bool compressed = fitsOneByte(text);
        u8(quint8(text.size()));
        u8(compressed ? 0 : 1);
        chars(text, compressed);
    }
    // A text with a two-byte length (format codes).
    void text(QStringView text)
    {
        const bool compressed = fitsOneByte(text);
        u16(quint16(text.size()));
        u8(compressed ? 0 : 1);
        chars(text, compressed);
    }

    static bool fitsOneByte(QStringView text)
    {
        return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
    }

private:
    QByteArray &m_out;
    qsizetype m_start = 0;
};

void bof(Records &r, quint16 kind)
{
    r.begin(kBof);
    r.u16(0x0600); // BIFF8
    r.u16(kind);   // 0x0005 workbook globals, 0x0010 worksheet
    r.u16(0x0DBB); // build
    r.u16(0x07CC); // year
    r.u32(0);      // file history
    r.u32(0x0006); // lowest version that may read the file
    r.end();
}

void eof(Records &r)
{
    r.begin(kEof);
    r.end();
}

void xf(Records &r, int font, int format, bool style, quint8 alignment, quint8 used, bool border)
{
    r.begin(kXf);
    r.u16(quint16(font));
    r.u16(quint16(format));
    // Locked; a style format has no parent (0xFFF), a cell format's parent is Normal (0).
    r.u16(style ? 0xFFF5 : 0x0001);
    r.u8(alignment);
    r.u8(0);         // rotation
    r.u8(0);         // indent, shrink, reading order
    r.u8(used << 2); // the attribute groups this format sets itself
    if (border) {
        r.u32(0x1111 | (kBlack << 16) | (kBlack << 23)); // thin left, right, top, bottom
        r.u32(kBlack | (kBlack << 7));
    } else {
        r.u32(0);
        r.u32(0);
    }
    r.u16(kNoFillColours);
    r.end();
}

double rkValue(quint32 rk)
{
    double value = 0;
    if (rk & 2) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&value, &bits, 8);
    }
    return (rk & 1) ? value / 100 : value;
}

// The 30-bit form spreadsheet programs keep most numbers in (whole numbers, and numbers
// of two decimals such as amounts); false when it would not give the value back exactly.
bool toRk(double value, quint32 &rk)
{
    const auto exact = [value](quint32 candidate) {
        const double back = rkValue(candidate);
        return std::memcmp(&back, &value, 8) == 0;
    };
    for (const bool hundredths : {false, true}) {
        // Division by 100 rounds correctly, so an amount such as 12.3 comes back exactly.
        const double scaled = hundredths ? std::nearbyint(value * 100) : value;
        if (std::nearbyint(scaled) == scaled && scaled >= -(1 << 29) && scaled < (1 << 29)) {
            rk = (quint32(qint32(scaled)) << 2) | 2 | (hundredths ? 1 : 0);
            if (exact(rk))
                return true;
        }
        if (!hundredths) {
            quint64 bits;
            std::memcpy(&bits, &value, 8);
            rk = quint32(bits >> 32) & 0xFFFFFFFC;
            if ((bits & 0x3FFFFFFFFull) == 0 && exact(rk))
                return true;
        }
    }
    return false;
}

int fontIndex(qsizetype record)
{
    // Font index 4 does not exist in this format: the fifth record is number 5.
    return int(record < 4 ? record : record + 1);
}

} // namespace

std::size_t Biff8Workbook::Hash::operator()(std::u16string_view text) const noexcept
{
    return qHash(QStringView(text.data(), qsizetype(text.size())));
}

Biff8Workbook::Biff8Workbook(QString sheetName)
    : m_sheetName(std::move(sheetName))
{
    // Four copies of the default font stand for the fonts Excel reserves.
    m_fonts = {Font(), Font(), Font(), Font()};
}

Biff8Workbook::~Biff8Workbook() = default;

int Biff8Workbook::addFont(const Font &font)
{
    m_fonts.append(font);
    return fontIndex(m_fonts.size() - 1);
}

int Biff8Workbook::addNumberFormat(const QString &code)
{
    if (code.isEmpty() || code.compare(u"General"_s, Qt::CaseInsensitive) == 0)
        return 0;
    const auto found = m_formatIndex.constFind(code);
    if (found != m_formatIndex.cend())
        return found.value();
    const int index = kFirstCustomFormat + int(m_formats.size());
    m_formats.append(code);
    m_formatIndex.insert(code, index);
    return index;
}

int Biff8Workbook::addCellFormat(const CellFormat &format)
{
    m_cellFormats.append(format);
    return kFirstUserFormat + int(m_cellFormats.size()) - 1;
}

void Biff8Workbook::setColumnWidth(int column, int pixels)
{
    m_columnWidths.insert(column, pixels);
}

void Biff8Workbook::setRowHeight(int row, double points)
{
    m_rowHeights.insert(row, points);
}

void Biff8Workbook::freezePanes(int rows, int columns)
{
    m_frozenRows = std::max(rows, 0);
    m_frozenColumns = std::max(columns, 0);
}

void Biff8Workbook::extend(int row, int column)
{
    if (m_firstRow < 0 || row < m_firstRow)
        m_firstRow = row;
    m_lastRow = std::max(m_lastRow, row);
    if (m_firstColumn < 0 || column < m_firstColumn)
        m_firstColumn = column;
    m_lastColumn = std::max(m_lastColumn, column);
}

quint32 Biff8Workbook::stringIndex(QStringView text)
{
    ++m_stringRefs;
    const std::u16string_view key(reinterpret_cast<const char16_t *>(text.utf16()), std::size_t(text.size()));
    const auto found = m_stringIndex.find(key);
    if (found != m_stringIndex.end())
        return found->second;
    const quint32 index = quint32(m_strings.size());
    const QString &stored = m_strings.emplace_back(text.toString());
    m_stringIndex.emplace(
        std::u16string_view(reinterpret_cast<const char16_t *>(stored.utf16()), std::size_t(stored.size())), index);
    return index;
}

void Biff8Workbook::addText(int row, int column, QStringView text, int format)
{
    extend(row, column);
    char record[14];
    put16(record, kLabelSst);
    put16(record + 2, 10);
    put16(record + 4, quint16(row));
    put16(record + 6, quint16(column));
    put16(record + 8, quint16(format));
    put32(record + 10, stringIndex(text.left(kMaxTextLength)));
    m_cells.append(record, sizeof record);
}

void Biff8Workbook::addNumber(int row, int column, double value, int format)
{
    extend(row, column);
    quint32 rk = 0;
    if (toRk(value, rk)) {
        char record[14];
        put16(record, kRk);
        put16(record + 2, 10);
        put16(record + 4, quint16(row));
        put16(record + 6, quint16(column));
        put16(record + 8, quint16(format));
        put32(record + 10, rk);
        m_cells.append(record, sizeof record);
        return;
    }
    char record[18];
    put16(record, kNumber);
    put16(record + 2, 14);
    put16(record + 4, quint16(row));
    put16(record + 6, quint16(column));
    put16(record + 8, quint16(format));
    std::memcpy(record + 10, &value, 8);
    m_cells.append(record, sizeof record);
}

void Biff8Workbook::addBoolean(int row, int column, bool value, int format)
{
    extend(row, column);
    char record[12];
    put16(record, kBoolErr);
    put16(record + 2, 8);
    put16(record + 4, quint16(row));
    put16(record + 6, quint16(column));
    put16(record + 8, quint16(format));
    record[10] = value ? 1 : 0;
    record[11] = 0; // a Boolean, not an error code
    m_cells.append(record, sizeof record);
}

QByteArray Biff8Workbook::globals() const
{
    QByteArray out;
    Records r(out);
    bof(r, 0x0005);

    r.begin(kCodePage);
    r.u16(1200); // texts are UTF-16
    r.end();

    r.begin(kWindow1);
    r.u16(0);      // left
    r.u16(0);      // top
    r.u16(0x4000); // width, twips
    r.u16(0x2400); // height
    r.u16(0x0038); // scroll bars and sheet tabs shown
    r.u16(0);      // active sheet
    r.u16(0);      // first tab shown
    r.u16(1);      // tabs selected
    r.u16(600);    // width of the tab bar, per mille
    r.end();

    r.begin(kDateMode);
    r.u16(0); // dates count from 1900
    r.end();
    r.begin(kPrecision);
    r.u16(1); // full precision
    r.end();

    for (const Font &font : m_fonts) {
        r.begin(kFont);
        r.u16(quint16(std::lround(font.points * 20)));
        r.u16(font.bold ? 1 : 0); // bold (repeating the weight), not italic, not struck out
        r.u16(0x7FFF);            // automatic colour
        r.u16(font.bold ? 700 : 400);
        r.u16(0);                                        // no super- or subscript
        r.u8(0);                                         // not underlined
        r.u8(0);                                         // family
        r.u8(Records::fitsOneByte(font.name) ? 0 : 134); // Chinese names: the GB2312 set
        r.u8(0);
        r.shortText(font.name);
        r.end();
    }
    for (qsizetype i = 0; i < m_formats.size(); ++i) {
        r.begin(kFormat);
        r.u16(quint16(kFirstCustomFormat + i));
        r.text(m_formats[i]);
        r.end();
    }

    for (int i = 0; i < kStyleFormats; ++i)
        xf(r, 0, 0, true, 0x20, 0, false);
    xf(r, 0, 0, false, 0x20, 0, false);
    for (const CellFormat &f : m_cellFormats) {
        const quint8 alignment = f.wrap ? quint8(int(f.align) | 0x08) // wrapped, top
                                        : quint8(int(f.align) | (2 << 4)); // bottom
        quint8 used = 0;
        if (f.numberFormat != 0)
            used |= 0x01;
        if (f.font != 0)
            used |= 0x02;
        if (f.align != Align::General || f.wrap)
            used |= 0x04;
        if (f.border)
            used |= 0x08;
        xf(r, f.font, f.numberFormat, false, alignment, used, f.border);
    }

    r.begin(kStyle);
    r.u16(0x8000); // built-in style on style format 0
    r.u8(0);       // Normal
    r.u8(0xFF);
    r.end();

    r.begin(kBoundSheet);
    const qsizetype sheetPosition = r.position();
    r.u32(0); // the sheet's position, known once the globals are complete
    r.u8(0);  // visible
    r.u8(0);  // worksheet
    r.shortText(QStringView(m_sheetName).left(31));
    r.end();

    // The shared strings, continued in further records where one is full. A text's
    // length and flags never part from its first character, nor a surrogate from its
    // pair; where its characters go on in the next record, that record starts with the
    // flags again.
    struct Bucket
    {
        quint32 position;
        quint16 offset;
    };
    const qsizetype perBucket = std::max<qsizetype>(8, (qsizetype(m_strings.size()) + 1023) / 1024);
    QList<Bucket> buckets;
    r.begin(kSst);
    r.u32(m_stringRefs);
    r.u32(quint32(m_strings.size()));
    for (qsizetype i = 0; i < qsizetype(m_strings.size()); ++i) {
        const QString &s = m_strings[std::size_t(i)];
        const bool compressed = Records::fitsOneByte(s);
        const qsizetype charSize = compressed ? 1 : 2;
        if (r.dataLength() + 3 + charSize > kMaxRecordData) {
            r.end();
            r.begin(kContinue);
        }
        if (i % perBucket == 0)
            buckets.append({quint32(r.position()), quint16(r.position() - r.recordStart())});
        r.u16(quint16(s.size()));
        r.u8(compressed ? 0 : 1);
        qsizetype done = 0;
        // Characters that fit the record, less a surrogate whose pair would not.
        const auto fitting = [&] {
            qsizetype room = std::min((kMaxRecordData - r.dataLength()) / charSize, s.size() - done);
            if (room > 0 && done + room < s.size() && s[done + room - 1].isHighSurrogate()
                && s[done + room].isLowSurrogate())
                --room;
            return room;
        };
        while (done < s.size()) {
            qsizetype n = fitting();
            if (n <= 0) {
                r.end();
                r.begin(kContinue);
                r.u8(compressed ? 0 : 1);
                n = fitting();
            }
            r.chars(QStringView(s).mid(done, n), compressed);
            done += n;
        }
    }
    r.end();

    r.begin(kExtSst);
    r.u16(quint16(perBucket));
    for (const Bucket &b : std::as_const(buckets)) {
        r.u32(b.position);
        r.u16(b.offset);
        r.u16(0);
    }
    r.end();

    eof(r);
    r.patch32(sheetPosition, quint32(out.size()));
    return out;
}

QByteArray Biff8Workbook::sheet() const
{
    QByteArray out;
    out.reserve(m_cells.size() + 4096);
    Records r(out);
    bof(r, 0x0010);

    for (auto it = m_columnWidths.cbegin(); it != m_columnWidths.cend(); ++it) {
        // Widths count 1/256 of the default font's digit, 7 pixels wide; the cell's
        // padding is part of the width.
        const long width = long(std::max(it.value(), 0)) * 256 / 7;
        r.begin(kColInfo);
        r.u16(quint16(it.key()));
        r.u16(quint16(it.key()));
        r.u16(quint16(std::min<long>(width, 0xFFFF)));
        r.u16(kDefaultFormat);
        r.u16(0); // shown
        r.u16(0);
        r.end();
    }

    r.begin(kDimensions);
    const bool empty = m_firstRow < 0;
    r.u32(empty ? 0 : quint32(m_firstRow));
    r.u32(empty ? 0 : quint32(m_lastRow + 1));
    r.u16(empty ? 0 : quint16(m_firstColumn));
    r.u16(empty ? 0 : quint16(m_lastColumn + 1));
    r.u16(0);
    r.end();

    for (auto it = m_rowHeights.cbegin(); it != m_rowHeights.cend(); ++it) {
        r.begin(kRow);
        r.u16(quint16(it.key()));
        r.u16(empty ? 0 : quint16(m_firstColumn));
        r.u16(empty ? 0 : quint16(m_lastColumn + 1));
        r.u16(quint16(std::lround(it.value() * 20)));
        r.u16(0);
        r.u16(0);
        r.u32(0x000F0140); // height set by hand; default format
        r.end();
    }
    out.append(m_cells);

    const bool frozen = m_frozenRows > 0 || m_frozenColumns > 0;
    r.begin(kWindow2);
    // grid, headers, zeros, outline, selected, shown; frozen panes without a split bar
    r.u16(quint16(0x06B6 | (frozen ? 0x0108 : 0)));
    r.u16(0);    // first row shown
    r.u16(0);    // first column shown
    r.u16(0x40); // grid colour: automatic
    r.u16(0);
    r.u16(0); // zoom of the page break preview: default
    r.u16(0); // zoom: default
    r.u32(0);
    r.end();

    if (frozen) {
        r.begin(kPane);
        r.u16(quint16(m_frozenColumns)); // columns left of the split
        r.u16(quint16(m_frozenRows));    // rows above it
        r.u16(quint16(m_frozenRows));    // first row of the lower pane
        r.u16(quint16(m_frozenColumns)); // first column of the right pane
        // The active pane: lower right, upper right or lower left, as there are panes.
        r.u8(m_frozenRows > 0 && m_frozenColumns > 0 ? 0 : (m_frozenColumns > 0 ? 1 : 2));
        r.u8(0);
        r.end();
    }

    eof(r);
    return out;
}

QByteArray Biff8Workbook::workbookStream() const
{
    QByteArray stream = globals();
    stream.append(sheet());
    return stream;
}

bool Biff8Workbook::save(const QString &path, QString &errorText, int *systemError) const
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { gsf_init(); });

    const QByteArray stream = workbookStream();
    // The file is opened here: libgsf's own opening would write a file of its own
    // beside it and rename that.
    FILE *file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file) {
        if (systemError)
            *systemError = errno;
        errorText = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    GsfOutput *sink = gsf_output_stdio_new_FILE(QFile::encodeName(path).constData(), file, FALSE);
    GsfOutfile *storage = gsf_outfile_msole_new(sink);
    GsfOutput *workbook = gsf_outfile_new_child(storage, "Workbook", FALSE);
    bool ok =
        gsf_output_write(workbook, std::size_t(stream.size()), reinterpret_cast<const guint8 *>(stream.constData()));
    ok = gsf_output_close(workbook) && ok;
    g_object_unref(workbook);
    ok = gsf_output_close(GSF_OUTPUT(storage)) && ok;
    g_object_unref(storage);
    // Closing the storage closes the file under it.
    if (!gsf_output_is_closed(sink))
        ok = gsf_output_close(sink) && ok;
    if (systemError)
        *systemError = ok ? 0 : errno;
    if (!ok) {
        const GError *failure = gsf_output_error(sink);
        errorText = failure ? QString::fromUtf8(failure->message) : u"写入失败"_s;
    }
    g_object_unref(sink);
    return ok;
}
