/*
 * Prints a rowset file, or standard input for "-", as tab-separated text, either its rows or its
 * schema. The XML is parsed into a record set, the filter and sort are applied to it, and the
 * printing then walks the rows it presents. Rows pass through RowWriter, which gathers UTF-8 bytes
 * and writes them to the stream's device in large pieces. Null, tabs, line breaks and backslashes
 * have escapes of their own, so that one record stays on one line.
 */
#include "RowsetCommand.h"

#include "DataError.h"
#include "DateTime.h"
#include "Decimal.h"
#include "RowsetXml.h"
#include "Variant.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QStringEncoder>

#include <algorithm>
#include <string_view>

using namespace Qt::StringLiterals;

namespace {

// A text with tab, line feed, carriage return and backslash escaped, as in the rows.
QString escaped(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\t': result += u"\\t"; break;
        case u'\n': result += u"\\n"; break;
        case u'\r': result += u"\\r"; break;
        case u'\\': result += u"\\\\"; break;
        default: result += c;
        }
    }
    return result;
}

// The rows go out as UTF-8, a buffer at a time: a list of a million entries is printed
// without a wide text per cell.
class RowWriter
{
public:
    explicit RowWriter(QTextStream &out)
        : m_out(out)
    {
        // The bytes go to the device past the stream, so text still waiting in the stream has to
        // leave first or it would come out after the rows.
        m_out.flush();
        m_buffer.reserve(kChunk + 4096);
    }
    ~RowWriter() { flush(); }

    void text(QStringView text)
    {
        const qsizetype at = m_buffer.size();
        // One UTF-16 unit needs at most three bytes: "中" is one unit and three bytes, a surrogate
        // pair two units and four bytes. The buffer grows by that bound and is then cut back to
        // what was written.
        m_buffer.resize(at + text.size() * 3);
        char *const start = m_buffer.data() + at;
        char *const end = m_encoder.appendToBuffer(start, text);
        m_buffer.resize(at + (end - start));
        // Escapes are rare: look for them in what was written.
        if (std::find_if(m_buffer.cbegin() + at, m_buffer.cend(), needsEscape) != m_buffer.cend())
            escapeFrom(at);
    }
    // Nothing is escaped here, so callers pass only text without tabs, line breaks or backslashes
    // meant as data. Null relies on this: it goes out as \N, while a cell holding the text \N goes
    // through text() and becomes \\N.
    void latin1(const char *begin, const char *end) { m_buffer.append(begin, end - begin); }
    void latin1(std::string_view text) { m_buffer.append(text.data(), qsizetype(text.size())); }
    void byte(char c) { m_buffer.append(c); }
    void endLine()
    {
        m_buffer.append('\n');
        // Checked only at the end of a line, so a piece may exceed kChunk by part of a line but
        // never splits a character.
        if (m_buffer.size() >= kChunk)
            flush();
    }

private:
    static constexpr qsizetype kChunk = qsizetype(1) << 20;

    static bool needsEscape(char c) { return c == '\t' || c == '\n' || c == '\r' || c == '\\'; }

    void escapeFrom(qsizetype at)
    {
        // Working byte by byte is sound, since in UTF-8 the bytes of a multi-byte character never
        // equal an ASCII character.
        const QByteArray raw = m_buffer.mid(at);
        m_buffer.truncate(at);
        for (const char c : raw) {
            switch (c) {
            case '\t': m_buffer.append("\\t"); break;
            case '\n': m_buffer.append("\\n"); break;
            case '\r': m_buffer.append("\\r"); break;
            case '\\': m_buffer.append("\\\\"); break;
            default: m_buffer.append(c);
            }
        }
    }

    void flush()
    {
        if (m_buffer.isEmpty())
            return;
        // A stream over a string has no device, so the bytes are decoded and handed to the stream
        // instead.
        if (QIODevice *device = m_out.device())
            device->write(m_buffer);
        else
            m_out << QString::fromUtf8(m_buffer);
        m_buffer.clear();
    }

    QTextStream &m_out;
    QByteArray m_buffer;
    // Stateless, so that half a surrogate pair at the end of one cell does not carry over into the
    // next.
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
};

void writeCell(RowWriter &out, const Recordset &rs, Bookmark row, int column)
{
    if (rs.isNullAt(row, column)) {
        out.latin1("\\N");
        return;
    }
    char digits[Decimal::kMaxTextLength + 1];
    switch (rs.cellTypeAt(row, column)) {
    case FieldType::Integer:
    case FieldType::BigInt:
    case FieldType::Currency:
    case FieldType::Numeric: out.latin1(digits, rs.decimalAt(row, column).format(digits)); return;
    case FieldType::Double: out.text(Variant::shortestText(rs.numberAt(row, column))); return;
    case FieldType::DateTime: {
        const DateTime value(rs.numberAt(row, column));
        int year = 0, month = 0, day = 0;
        value.date().getDate(&year, &month, &day);
        char *end = digits;
        // The digit writer below covers four-digit years only; other years take the slower Qt
        // formatting.
        if (year < 0 || year > 9999) {
            out.text(value.date().toString(u"yyyy-MM-dd"));
        } else {
            // Writes exactly two digits, so n must lie in 0 to 99: the year 2024 goes out as 20
            // and 24, the month 3 as 03.
            const auto two = [&end](int n) {
                *end++ = char('0' + n / 10);
                *end++ = char('0' + n % 10);
            };
            two(year / 100);
            two(year % 100);
            *end++ = '-';
            two(month);
            *end++ = '-';
            two(day);
            out.latin1(digits, end);
        }
        // A value without a time prints as 2024-03-05, one with a time as 2024-03-05T09:30:00;
        // milliseconds are added only when they are not zero.
        if (value.hasTime()) {
            const QTime time = value.time();
            out.byte('T');
            out.text(time.toString(time.msec() ? u"HH:mm:ss.zzz" : u"HH:mm:ss"));
        }
        return;
    }
    case FieldType::Boolean: out.latin1(rs.valueAt(row, column).toBool() ? "true" : "false"); return;
    case FieldType::Text: out.text(rs.textAt(row, column)); return;
    case FieldType::Variant: // a cell's own type is never Variant
        return;
    }
}

void printSchema(const Recordset &rs, QTextStream &out)
{
    for (int c = 0; c < rs.fieldCount(); ++c) {
        const FieldDef &field = rs.field(c);
        out << escaped(field.name) << '\t' << fieldTypeName(field.type) << '\t' << field.size << '\t' << field.precision
            << '\t' << field.scale;
        if (field.hidden)
            out << "\thidden";
        out << '\n';
    }
}

void printRows(const Recordset &rs, QTextStream &out)
{
    // The destructor writes the last piece, so the output is complete only when this function
    // returns.
    RowWriter writer(out);
    const int columns = rs.fieldCount();
    for (int c = 0; c < columns; ++c) {
        if (c)
            writer.byte('\t');
        writer.text(rs.field(c).name);
    }
    writer.endLine();
    for (qsizetype i = 0; i < rs.recordCount(); ++i) {
        const Bookmark row = rs.rowAt(i);
        for (int c = 0; c < columns; ++c) {
            if (c)
                writer.byte('\t');
            writeCell(writer, rs, row, c);
        }
        writer.endLine();
    }
}

// Why a file did not open, in Chinese: Qt's own reason is the system's English.
QString unreadableReason(const QString &path, const QFile &file)
{
    const QFileInfo info(path);
    // Existence is tested first because a missing file is not readable either and would be
    // reported as a lack of permission.
    if (!info.exists())
        return u"文件不存在"_s;
    if (info.isDir())
        return u"这是一个文件夹"_s;
    if (!info.isReadable())
        return u"没有读取的权限"_s;
    return u"系统错误（%1）"_s.arg(file.errorString());
}

} // namespace

void printRowsetRows(const Recordset &recordset, QTextStream &out)
{
    printRows(recordset, out);
}

int rowsetCommand(CommandContext &context)
{
    const CommandLine &line = context.line;
    if (line.arguments().isEmpty())
        return context.refuse(u"缺少文件名"_s);
    const QString path = line.arguments().first();

    QFile file;
    // The comma operator sets the name before the file is opened by it.
    const bool opened =
        path == u"-" ? file.open(stdin, QIODevice::ReadOnly) : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened) {
        context.err << "bwctl rowset：无法打开文件“" << path << "”：" << unreadableReason(path, file) << '\n';
        return 1;
    }
    const QByteArray xml = file.readAll();

    try {
        const RecordsetPtr rs = RowsetXml::read(xml);
        // Filter and sort stay inside the try block, so that a DataError from either is reported
        // with the path like one from the parsing.
        if (const QString filter = line.value(u"filter"); !filter.isEmpty())
            rs->setFilter(filter);
        if (const QString sort = line.value(u"sort"); !sort.isEmpty())
            rs->setSort(sort);
        if (line.isSet(u"schema"))
            printSchema(*rs, context.out);
        else
            printRows(*rs, context.out);
    } catch (const DataError &error) {
        context.err << "bwctl rowset：" << path << "：" << error.message() << '\n';
        return 1;
    }
    return 0;
}
