/*
 * Reads one worksheet of a zipped XML workbook into SheetCells. XlsxReader::read() follows the
 * relationships from the package root to the workbook part, and from there to the sheet, the
 * styles and the shared strings; Package::parse() streams each part through expat into a handler
 * made for it. Styles and shared strings have to be read before the sheet, because its cells refer
 * to both by index. Handlers may throw: the exception is held while expat's C code is on the stack
 * and raised again by parse().
 */
#include "XlsxReader.h"

#include "DateFormatDetector.h"
#include "ExcelDate.h"
#include "WorkbookError.h"
#include "WorkbookQuery.h"

#include <QFile>
#include <QHash>

#include <expat.h>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A part past these sizes is not something a spreadsheet program writes.
constexpr qint64 MaxSmallPart = 64ll * 1024 * 1024;
// This limit and the next are compared with the bytes really inflated, as parse() counts them, not
// with the size the package states.
constexpr qint64 MaxSharedStrings = 512ll * 1024 * 1024;
constexpr qint64 MaxSheetPart = 2048ll * 1024 * 1024;
// XML compresses well, but not without limit: a part may always inflate to the floor,
// beyond it to this many times its compressed size. Sheets that spreadsheet programs
// write stay under 25 to 1, their cell references changing from cell to cell; past
// the limit it is a decompression bomb, and reading it would only cost time.
constexpr qint64 InflateFloor = 32ll * 1024 * 1024;
// A part of 1 MB compressed may inflate to 50 MB; one of 100 KB would get some 5 MB by the ratio
// and so gets the 32 MB floor.
constexpr qint64 MaxInflateRatio = 50;
// Spreadsheet parts nest a dozen elements deep.
constexpr int MaxDepth = 256;
// Expat keeps a token (a tag with its attributes, a comment) whole until it ends, and
// reads it again with every chunk that comes; real tokens take a few hundred bytes.
constexpr qint64 MaxPendingToken = 4 * 1024 * 1024;
constexpr std::size_t MaxCellText = 1024 * 1024; // bytes of UTF-8 in one cell
constexpr std::size_t ChunkSize = 256 * 1024;

// The parser is created without namespace handling, so names arrive with their prefix: "x:row"
// gives "row". The result points into the name passed in and must not be kept beyond the expat
// callback.
std::string_view localName(const XML_Char *name)
{
    std::string_view n(name);
    const auto colon = n.rfind(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// Expat passes attributes as name, value, name, value, ending with a null pointer. Prefixes are
// ignored and the first match wins. The value returned belongs to expat and is good for the
// running callback; keep a copy if it is needed later.
const XML_Char *attribute(const XML_Char **atts, std::string_view local)
{
    for (; *atts; atts += 2) {
        if (localName(atts[0]) == local)
            return atts[1];
    }
    return nullptr;
}

// "_x000D_" stands for a character that XML cannot carry as it is.
QString decodeEscapes(QString text)
{
    if (!text.contains(u"_x"_s))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An escape takes seven characters, so i + 6 has to lie inside the text. In "a_x000D_b"
        // the one at index 1 gives code 13; i moves to 7 and the loop's own step to the "b" at 8.
        // When the four characters are no hexadecimal number, the underscore is copied like any
        // other character.
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            bool ok = false;
            const uint code = QStringView(text).sliced(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out.append(QChar(char16_t(code)));
                i += 6;
                continue;
            }
        }
        out.append(text[i]);
    }
    return out;
}

// Call this on the complete text of a cell or string: expat may deliver one text in several
// pieces, and an escape cut in two would not be recognised.
QString utf8Text(const std::string &bytes)
{
    return decodeEscapes(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
}

// Receives the events of one part; the reader stops the parse early through `stop`.
class XmlHandler
{
public:
    virtual ~XmlHandler() = default;
    virtual void start(std::string_view name, const XML_Char **atts) = 0;
    virtual void end(std::string_view name) = 0;
    virtual void text(const char *, int) {}

    bool stopped = false; // set by a handler that has what it needs
};

// Lets a unique_ptr close the part on each way out of Package::parse(), exceptions included, and
// so before the archive itself is discarded.
struct ZipFileCloser
{
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};

// Owns one zip archive opened for reading. Each parse() makes its own parser and context, so parts
// can be read one after another with nothing carried over except what the handlers keep.
class Package
{
public:
    explicit Package(const QString &file)
        : m_file(file)
    {
        int error = 0;
        m_zip = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &error);
        if (!m_zip) {
            // Failing to open or read the file is told apart from a file that opens but is no
            // sound archive. The destructor does not run after a throw from here, but there is no
            // handle to release either.
            if (error == ZIP_ER_OPEN || error == ZIP_ER_READ)
                throw WorkbookError::cannotOpen(file);
            throw WorkbookError::damaged(file);
        }
    }
    // The archive is read-only, so it is dropped without the writing step that zip_close() would
    // go through.
    ~Package() { zip_discard(m_zip); }
    Package(const Package &) = delete;
    Package &operator=(const Package &) = delete;

    bool has(const QString &part) const { return index(part) >= 0; }

    // The part's size inflated as the package's directory claims it, no more than it
    // may inflate to; 0 when unknown.
    qint64 claimedSize(const QString &part) const
    {
        zip_stat_t stat;
        zip_stat_init(&stat);
        const zip_int64_t i = index(part);
        // libzip marks in stat.valid which fields it has filled in. The compressed size is needed
        // as well as the inflated one, since inflateLimit() computes from it.
        if (i < 0 || zip_stat_index(m_zip, zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)
            || !(stat.valid & ZIP_STAT_COMP_SIZE))
            return 0;
        return qint64(std::min<zip_uint64_t>(stat.size, zip_uint64_t(inflateLimit(stat))));
    }

    // Streams a part through expat; raises WorkbookError when the part is missing,
    // damaged, too big, or not well-formed XML.
    void parse(const QString &part, XmlHandler &handler, qint64 maxBytes) const
    {
        const zip_int64_t i = index(part);
        if (i < 0)
            throw WorkbookError::damaged(m_file);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(m_zip, zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_COMP_SIZE))
            throw WorkbookError::damaged(m_file);
        // The sizes in the directory are the writer's word; the bytes inflated are counted.
        const qint64 limit = inflateLimit(stat);
        std::unique_ptr<zip_file_t, ZipFileCloser> f(zip_fopen_index(m_zip, zip_uint64_t(i), 0));
        if (!f) {
            // An entry that needs a password shows itself when it is opened, not when the archive
            // is; these codes give the user the message about encryption instead of one about
            // damage.
            const int code = zip_error_code_zip(zip_get_error(m_zip));
            if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP)
                throw WorkbookError::encrypted(m_file);
            throw WorkbookError::damaged(m_file);
        }
        XML_Parser parser = XML_ParserCreate("UTF-8");
        if (!parser)
            throw std::bad_alloc();
        // Frees the parser on the many throws below as well as on return. The context has to live
        // as long as the parsing, because expat holds a plain pointer to it.
        std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> owner(parser, &XML_ParserFree);
        Context context{&handler, parser, Refusal::None, 0, {}};
        XML_SetUserData(parser, &context);
        XML_SetElementHandler(parser, &Package::onStart, &Package::onEnd);
        XML_SetCharacterDataHandler(parser, &Package::onText);
        // Packages never carry a document type; refusing one keeps entity tricks out.
        XML_SetStartDoctypeDeclHandler(parser, &Package::onDoctype);

        qint64 total = 0;
        for (;;) {
            // zip_fread() writes straight into expat's own buffer, which saves a copy.
            // XML_ParseBuffer() uses the buffer up, so each round asks for a new one.
            void *buffer = XML_GetBuffer(parser, int(ChunkSize));
            if (!buffer)
                throw std::bad_alloc();
            const zip_int64_t n = zip_fread(f.get(), buffer, ChunkSize);
            if (n < 0)
                throw WorkbookError::damaged(m_file);
            total += n;
            // Both limits are tested before the chunk is parsed, so no handler sees data past
            // them.
            if (total > limit)
                throw WorkbookError::inflatesTooMuch(m_file);
            if (total > maxBytes)
                throw WorkbookError::tooLarge();
            // A read of 0 bytes is the end of the part and is still passed on, as the final chunk:
            // that is how expat notices a document that breaks off in the middle.
            const XML_Status status = XML_ParseBuffer(parser, int(n), n == 0);
            // The order of these tests matters. A stop asked for by a callback also makes the
            // status an error, so a handler's exception, a refusal and an early stop have to be
            // recognised first; otherwise a handler that simply had enough would be reported as a
            // damaged file.
            if (context.failure)
                std::rethrow_exception(context.failure);
            switch (context.refusal) {
            case Refusal::None: break;
            case Refusal::DocumentType: throw WorkbookError::documentType(m_file);
            case Refusal::TooDeep: throw WorkbookError::nestedTooDeep(m_file);
            }
            if (handler.stopped)
                return;
            if (status != XML_STATUS_OK) {
                if (XML_GetErrorCode(parser) == XML_ERROR_NO_MEMORY)
                    throw std::bad_alloc();
                throw WorkbookError::damaged(m_file);
            }
            // What expat holds back is the token it has not seen the end of.
            const XML_Index pending = XML_GetCurrentByteIndex(parser);
            // With 6 MB read and the current tag begun at 1 MB, 5 MB are pending and the parse
            // ends. A negative index means that expat has no position to give.
            if (pending >= 0 && total - pending > MaxPendingToken)
                throw WorkbookError::tooLarge();
            if (n == 0)
                return;
        }
    }

    const QString &file() const { return m_file; }

private:
    enum class Refusal { None, DocumentType, TooDeep };

    struct Context
    {
        XmlHandler *handler;
        XML_Parser parser;
        Refusal refusal;
        int depth;
        std::exception_ptr failure; // raised by a handler; expat is C and must not unwind
    };

    // Callbacks note the reason here instead of throwing, and parse() raises the matching error
    // once expat has returned. XML_FALSE makes the stop final, not a pause to be resumed.
    static void refuse(Context *c, Refusal refusal)
    {
        c->refusal = refusal;
        XML_StopParser(c->parser, XML_FALSE);
    }

    // Each handler call passes through here, so that no exception crosses expat's C frames. Expat
    // may still deliver the end event of an empty element after it was told to stop, so a handler
    // has to bear a further call after setting stopped.
    template <typename F>
    static void guarded(void *data, F &&f)
    {
        auto *c = static_cast<Context *>(data);
        try {
            f(*c->handler);
        } catch (...) {
            c->failure = std::current_exception();
            XML_StopParser(c->parser, XML_FALSE);
            return;
        }
        if (c->handler->stopped)
            XML_StopParser(c->parser, XML_FALSE);
    }

    // The compressed size is cut to MaxSheetPart before it is multiplied: the product is then at
    // most 2 GB * 50, which fits 64 bits whatever size the directory states. The caller must have
    // checked that comp_size is valid.
    static qint64 inflateLimit(const zip_stat_t &stat)
    {
        return std::max(InflateFloor,
                        qint64(std::min<zip_uint64_t>(stat.comp_size, zip_uint64_t(MaxSheetPart))) * MaxInflateRatio);
    }

    // Gives a negative number when there is no such part. Case is ignored, as writers do not
    // always spell a part's name the same way in a relationship and in the archive.
    zip_int64_t index(const QString &part) const
    {
        return zip_name_locate(m_zip, part.toUtf8().constData(), ZIP_FL_NOCASE);
    }

    static void onStart(void *data, const XML_Char *name, const XML_Char **atts)
    {
        auto *c = static_cast<Context *>(data);
        // Counts the elements now open, onEnd() taking each off again: 256 levels pass, the next
        // one is refused before its handler is called.
        if (++c->depth > MaxDepth) {
            refuse(c, Refusal::TooDeep);
            return;
        }
        guarded(data, [&](XmlHandler &h) { h.start(localName(name), atts); });
    }
    static void onEnd(void *data, const XML_Char *name)
    {
        --static_cast<Context *>(data)->depth;
        guarded(data, [&](XmlHandler &h) { h.end(localName(name)); });
    }
    static void onText(void *data, const XML_Char *s, int len)
    {
        // The text is not zero-terminated; handlers must go by the length.
        guarded(data, [&](XmlHandler &h) { h.text(s, len); });
    }
    static void onDoctype(void *data, const XML_Char *, const XML_Char *, const XML_Char *, int)
    {
        refuse(static_cast<Context *>(data), Refusal::DocumentType);
    }

    QString m_file;
    zip_t *m_zip = nullptr;
};

struct Relationship
{
    // A URI whose beginning differs between the transitional and strict forms of the format, so it
    // is compared by its ending, such as "/worksheet".
    QString type;
    QString target; // part name inside the package
};

// Part names are relative to the folder of the part that refers to them.
QString resolveTarget(const QString &sourcePart, const QString &target)
{
    // From "xl/workbook.xml", the target "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml",
    // and "/xl/styles.xml" counts from the root. An empty source splits into one empty piece, so
    // removeLast() has something to remove and the target is taken from the root.
    QStringList parts;
    if (!target.startsWith(u'/')) {
        parts = sourcePart.split(u'/');
        parts.removeLast();
    }
    for (const QString &piece : target.split(u'/', Qt::SkipEmptyParts)) {
        if (piece == u"..") {
            // A ".." that would climb above the package root is dropped.
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (piece != u".") {
            parts.append(piece);
        }
    }
    return parts.join(u'/');
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". Without a slash lastIndexOf() gives -1,
// the folder is empty and the result starts with "_rels/".
QString relationshipsOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + u"_rels/"_s + part.mid(slash + 1) + u".rels"_s;
}

// Collects the relationships of one part by id. The constructor needs the name of the part that
// owns them, not of the .rels part, because targets are resolved against it.
class RelationshipsHandler : public XmlHandler
{
public:
    explicit RelationshipsHandler(QString sourcePart)
        : m_source(std::move(sourcePart))
    {
    }
    void start(std::string_view name, const XML_Char **atts) override
    {
        if (name != "Relationship")
            return;
        const char *id = attribute(atts, "Id");
        const char *type = attribute(atts, "Type");
        const char *target = attribute(atts, "Target");
        const char *mode = attribute(atts, "TargetMode");
        // An external target names something outside the package, so it could never be parsed as a
        // part.
        if (!id || !type || !target || (mode && std::string_view(mode) == "External"))
            return;
        relationships.insert(QString::fromUtf8(id),
                             {QString::fromUtf8(type), resolveTarget(m_source, QString::fromUtf8(target))});
    }
    void end(std::string_view) override {}

    QHash<QString, Relationship> relationships;

private:
    QString m_source;
};

struct SheetEntry
{
    QString name;
    QString relationshipId;
};

// Keeps the sheets in document order, which XlsxReader::read() relies on to find the first
// worksheet. The names come from here, the parts they stand for from the relationships with the
// same ids.
class WorkbookHandler : public XmlHandler
{
public:
    void start(std::string_view name, const XML_Char **atts) override
    {
        if (name == "workbookPr") {
            const char *v = attribute(atts, "date1904");
            date1904 = v && (std::string_view(v) == "1" || std::string_view(v) == "true");
        } else if (name == "sheet") {
            const char *sheetName = attribute(atts, "name");
            const char *id = nullptr;
            for (const XML_Char **a = atts; *a; a += 2) {
                // The relationship id is the prefixed "id" (r:id); the prefix varies.
                const std::string_view n(a[0]);
                // The colon keeps "sheetId" from matching, and the length asks for a prefix before
                // it.
                if (n.size() > 3 && n.ends_with(":id"))
                    id = a[1];
            }
            if (sheetName && id)
                sheets.push_back({QString::fromUtf8(sheetName), QString::fromUtf8(id)});
        } else if (name == "definedNames" || name == "calcPr") {
            stopped = !sheets.empty(); // everything needed comes before these
        }
    }
    void end(std::string_view name) override
    {
        if (name == "sheets")
            stopped = true;
    }

    bool date1904 = false;
    std::vector<SheetEntry> sheets;
};

// A cell's style number is a position among the xf elements of cellXfs. Other lists in the same
// part hold xf elements too, so they are counted only inside that one.
class StylesHandler : public XmlHandler
{
public:
    void start(std::string_view name, const XML_Char **atts) override
    {
        if (name == "numFmt") {
            const char *id = attribute(atts, "numFmtId");
            const char *code = attribute(atts, "formatCode");
            if (id && code)
                m_codes.insert(QByteArray(id).toInt(), QString::fromUtf8(code));
        } else if (name == "cellXfs") {
            m_inCellXfs = true;
        } else if (name == "xf" && m_inCellXfs) {
            const char *id = attribute(atts, "numFmtId");
            // An xf without a format id is still entered, as format 0: leaving it out would shift
            // the numbers of all styles after it.
            m_formatIds.push_back(id ? QByteArray(id).toInt() : 0);
        }
    }
    void end(std::string_view name) override
    {
        if (name == "cellXfs") {
            m_inCellXfs = false;
            stopped = true;
        }
    }

    std::vector<char> dateStyles() const
    {
        std::vector<char> result;
        result.reserve(m_formatIds.size());
        // Ids without a numFmt element, such as built-in formats, are passed on with an empty
        // code, and the id has to decide.
        for (int id : m_formatIds)
            result.push_back(DateFormatDetector::isDateFormat(id, m_codes.value(id)) ? 1 : 0);
        return result;
    }

private:
    QHash<int, QString> m_codes;
    std::vector<int> m_formatIds;
    bool m_inCellXfs = false;
};

// Adds one string to the cells for each si element, even an empty one, because the sheet refers to
// them by position. The t elements of an item run together: rich text with the runs "ab" and "cd"
// becomes "abcd".
class SharedStringsHandler : public XmlHandler
{
public:
    explicit SharedStringsHandler(SheetCells &cells)
        : m_cells(cells)
    {
    }
    void start(std::string_view name, const XML_Char **) override
    {
        if (name == "si") {
            m_inItem = true;
            m_buffer.clear();
        } else if (name == "rPh") {
            ++m_phonetic; // reading aids shown above the text, not part of it
        } else if (name == "t" && m_inItem && m_phonetic == 0) {
            m_collect = true;
        }
    }
    void end(std::string_view name) override
    {
        if (name == "t") {
            m_collect = false;
        } else if (name == "rPh") {
            --m_phonetic;
        } else if (name == "si") {
            m_inItem = false;
            m_cells.addString(utf8Text(m_buffer));
        }
    }
    void text(const char *s, int len) override
    {
        if (!m_collect)
            return;
        if (m_buffer.size() + std::size_t(len) > MaxCellText)
            throw WorkbookError::tooLarge();
        m_buffer.append(s, std::size_t(len));
    }

private:
    SheetCells &m_cells;
    std::string m_buffer;
    int m_phonetic = 0;
    bool m_inItem = false;
    bool m_collect = false;
};

enum class CellType { Number, Shared, Inline, FormulaText, Boolean, Error, Date };

// Gathers a cell between its start and end tags and stores it in endCell(), when type, style and
// text are all known. m_row and m_column remember the last position, for rows and cells that do
// not give their own. Cells outside the wanted range still move the position but collect no text.
class SheetHandler : public XmlHandler
{
public:
    SheetHandler(SheetCells &cells, std::vector<char> dateStyles, std::uint32_t sharedCount, bool date1904,
                 QString file)
        : m_cells(cells)
        , m_dateStyles(std::move(dateStyles))
        , m_sharedCount(sharedCount)
        , m_date1904(date1904)
        , m_file(std::move(file))
    {
    }

    void start(std::string_view name, const XML_Char **atts) override
    {
        if (name == "c") {
            startCell(atts);
        } else if (name == "v") {
            // m_collect says where text() puts what it gets; null throws it away. Blanks between
            // elements and formula texts are left out this way.
            m_collect = m_inCell && !m_skip && !m_inInline ? &m_value : nullptr;
        } else if (name == "row") {
            startRow(atts);
        } else if (name == "is") {
            m_inInline = m_inCell;
            m_hasInline = m_inCell;
        } else if (name == "t") {
            m_collect = m_inInline && !m_skip && m_phonetic == 0 ? &m_inline : nullptr;
        } else if (name == "rPh") {
            ++m_phonetic;
        } else if (name == "dimension") {
            startDimension(atts);
        }
    }

    void end(std::string_view name) override
    {
        if (name == "c") {
            endCell();
        } else if (name == "v") {
            // An empty v element counts as a value too; endCell() decides by the cell type what
            // the empty text means.
            if (m_collect)
                m_hasValue = true;
            m_collect = nullptr;
        } else if (name == "t") {
            m_collect = nullptr;
        } else if (name == "is") {
            m_inInline = false;
        } else if (name == "rPh") {
            --m_phonetic;
        } else if (name == "sheetData") {
            stopped = true; // what follows (merged cells, print settings) is not needed
        }
    }

    void text(const char *s, int len) override
    {
        if (!m_collect)
            return;
        if (m_collect->size() + std::size_t(len) > MaxCellText)
            throw WorkbookError::tooLarge();
        m_collect->append(s, std::size_t(len));
    }

private:
    // "AB12" or "ab12" gives column 27 and row 11; false when the text is no reference.
    static bool parseReference(const char *ref, int &row, int &column)
    {
        int c = 0;
        const char *p = ref;
        for (;; ++p) {
            // Clearing this bit turns "b" (0x62) into "B" (0x42), while a digit such as "1" (0x31)
            // becomes 0x11, falls below "A" and ends the loop.
            const char letter = char(*p & ~0x20); // upper case for letters
            if (letter < 'A' || letter > 'Z')
                break;
            c = c * 26 + (letter - 'A' + 1);
            // Tested after each letter, so a long run of them cannot overflow the number; the
            // digits below are treated alike.
            if (c > XlsxReader::SheetColumns)
                return false;
        }
        if (p == ref)
            return false;
        int r = 0;
        const char *digits = p;
        for (; *p >= '0' && *p <= '9'; ++p) {
            r = r * 10 + (*p - '0');
            if (r > XlsxReader::SheetRows)
                return false;
        }
        // Refuses "AB" (no digits), "A1:B2" (text left over) and "A0" (rows count from 1). The
        // outputs are written on success alone.
        if (p == digits || *p || r == 0)
            return false;
        row = r - 1;
        column = c - 1;
        return true;
    }

    // <dimension ref="A1:O65535"/>: how far the cells reach, as the writer says.
    void startDimension(const XML_Char **atts)
    {
        const char *ref = attribute(atts, "ref");
        if (!ref)
            return;
        // The corner after the colon is the last one; a single reference stands for itself. One
        // that cannot be read is ignored, as it is no more than a hint.
        const char *colon = std::strchr(ref, ':');
        int row = 0, column = 0;
        if (parseReference(colon ? colon + 1 : ref, row, column))
            m_cells.expectLastRow(row);
    }

    void startRow(const XML_Char **atts)
    {
        const char *r = attribute(atts, "r");
        // A row without a number follows the one before; m_row starts at -1, so the first such row
        // is row 0.
        int row = m_row + 1;
        if (r) {
            row = 0;
            for (const char *p = r; *p; ++p) {
                // The size is tested before each further digit, which stops a long number before
                // it can overflow. An empty attribute leaves 0 and is refused below.
                if (*p < '0' || *p > '9' || row > XlsxReader::SheetRows)
                    throw WorkbookError::damaged(m_file);
                row = row * 10 + (*p - '0');
            }
            if (row < 1)
                throw WorkbookError::damaged(m_file);
            row -= 1;
        }
        if (row >= XlsxReader::SheetRows)
            throw WorkbookError::damaged(m_file);
        // Rows may come in any order (a writer may put the last one first): the sheet
        // is read to its end, each cell to its place.
        m_row = row;
        m_rowKnown = r != nullptr;
        // Puts a first cell without a reference into column 0.
        m_column = -1;
    }

    void startCell(const XML_Char **atts)
    {
        m_inCell = true;
        m_hasValue = false;
        m_hasInline = false;
        m_value.clear();
        m_inline.clear();
        m_type = CellType::Number;
        m_style = 0;
        int row = m_row < 0 ? 0 : m_row;
        int column = m_column + 1;
        for (; *atts; atts += 2) {
            const char *n = atts[0];
            const char *v = atts[1];
            if (n[0] == 'r' && n[1] == 0) {
                if (!parseReference(v, row, column))
                    throw WorkbookError::damaged(m_file);
            } else if (n[0] == 's' && n[1] == 0) {
                m_style = 0;
                // Reading ends at the first character that is no digit, and the bound keeps the
                // number small. A style beyond the list is no error: endCell() treats it as not a
                // date.
                for (const char *p = v; *p >= '0' && *p <= '9' && m_style < 100000000; ++p)
                    m_style = m_style * 10 + (*p - '0');
            } else if (n[0] == 't' && n[1] == 0) {
                m_type = cellType(v);
            }
        }
        // Stops a column counted on from the cell before; one from a reference has passed the same
        // limit in parseReference().
        if (column >= XlsxReader::SheetColumns)
            throw WorkbookError::damaged(m_file);
        // A cell belongs to its <row>: when the two disagree, the file does not say
        // where its value goes. A row without a number takes its first cell's.
        if (m_rowKnown && row != m_row)
            throw WorkbookError::cellOutsideRow(m_cells.sheetName(), row, column, m_row);
        // From here on the row is fixed by this cell: if an unnumbered row starts with C9, then D9
        // may follow, but D10 raises cellOutsideRow.
        m_row = row;
        m_rowKnown = true;
        m_cellRow = row;
        m_column = column;
        m_skip = !m_cells.wanted(row, column);
    }

    // Called when the cell has a type attribute; without one startCell() leaves it a number. An
    // unknown type is damage, since its value could not be interpreted.
    CellType cellType(std::string_view t) const
    {
        if (t == "s")
            return CellType::Shared;
        if (t == "n")
            return CellType::Number;
        if (t == "inlineStr")
            return CellType::Inline;
        if (t == "str")
            return CellType::FormulaText;
        if (t == "b")
            return CellType::Boolean;
        if (t == "e")
            return CellType::Error;
        if (t == "d")
            return CellType::Date;
        throw WorkbookError::damaged(m_file);
    }

    // A serial under a date format is a date; one no date can be is an empty cell.
    void addSerial(int row, int column, double value, bool isDate)
    {
        // from_chars() accepts "nan" and "inf" as numbers, so values that are not finite can get
        // here.
        if (!std::isfinite(value)) {
            m_cells.addError(row, column);
        } else if (!isDate) {
            m_cells.addNumber(row, column, value);
        } else if (const auto date = ExcelDate::fromSerial(value, m_date1904)) {
            m_cells.addDateTime(row, column, date->days());
        } else {
            m_cells.addError(row, column);
        }
    }

    void endCell()
    {
        m_inCell = false;
        m_inInline = false;
        if (m_skip)
            return;
        const int row = m_cellRow;
        const int column = m_column;
        // The inline string is the value of an inline cell, whatever <v> it carries.
        if (m_type == CellType::Inline) {
            if (m_hasInline)
                m_cells.addText(row, column, utf8Text(m_inline));
            else if (m_hasValue)
                m_cells.addText(row, column, utf8Text(m_value));
            return;
        }
        // A cell that carries a style but no value is not stored at all.
        if (!m_hasValue)
            return;
        // A view into m_value, good until the next cell clears it. Formula texts below use m_value
        // itself, because blanks at their ends belong to the text.
        std::string_view value = trimmed(m_value);
        switch (m_type) {
        case CellType::Number: {
            if (value.empty())
                return; // an empty value is an empty cell
            // from_chars() takes no leading plus sign.
            if (value.front() == '+')
                value.remove_prefix(1);
            double number = 0;
            // from_chars() expects a decimal point whatever the locale. It stops at the first
            // character that does not fit, so its end is compared with the value's: "12abc" is
            // damage, while a number too large for a double becomes an error cell.
            const auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
            if (ec == std::errc::result_out_of_range) {
                m_cells.addError(row, column);
                return;
            }
            if (ec != std::errc() || p != value.data() + value.size())
                throw WorkbookError::damaged(m_file);
            addSerial(row, column, number, m_style < m_dateStyles.size() && m_dateStyles[m_style]);
            break;
        }
        case CellType::Shared: {
            if (value.empty())
                return; // <v/>: no string, an empty cell
            std::uint32_t index = 0;
            const auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), index);
            // With three shared strings the indexes 0 to 2 are good; anything else would point at
            // a text that does not exist.
            if (ec != std::errc() || p != value.data() + value.size() || index >= m_sharedCount)
                throw WorkbookError::damaged(m_file);
            m_cells.addText(row, column, index);
            break;
        }
        case CellType::Inline: break;
        case CellType::FormulaText: m_cells.addText(row, column, utf8Text(m_value)); break;
        case CellType::Boolean:
            if (!value.empty())
                m_cells.addBoolean(row, column, value == "1" || value == "true");
            break;
        case CellType::Error: m_cells.addError(row, column); break;
        case CellType::Date: {
            if (value.empty())
                return;
            const QString text = QString::fromUtf8(value.data(), qsizetype(value.size()));
            // Strict files write elapsed times as durations; they count from day 0 like serials.
            if (text.startsWith(u'P') || text.startsWith(u"-P")) {
                const auto days = ExcelDate::fromIsoDuration(text);
                if (!days)
                    throw WorkbookError::damaged(m_file);
                // Passed as a date whatever the cell's style, because the cell type has already
                // said so.
                addSerial(row, column, *days, true);
                break;
            }
            const auto date = ExcelDate::fromIsoText(text, m_date1904);
            if (!date)
                throw WorkbookError::damaged(m_file);
            m_cells.addDateTime(row, column, date->days());
            break;
        }
        }
    }

    static std::string_view trimmed(const std::string &text)
    {
        std::string_view v(text);
        while (!v.empty() && (v.front() == ' ' || v.front() == '\t' || v.front() == '\n' || v.front() == '\r'))
            v.remove_prefix(1);
        while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\n' || v.back() == '\r'))
            v.remove_suffix(1);
        return v;
    }

    SheetCells &m_cells;
    std::vector<char> m_dateStyles;
    std::uint32_t m_sharedCount;
    bool m_date1904;
    QString m_file;

    std::string m_value;  // the <v> of the current cell
    std::string m_inline; // its inline string
    // Points at m_value or m_inline of this very object, so a copied handler would go on
    // collecting into the original.
    std::string *m_collect = nullptr;
    int m_row = -1;
    bool m_rowKnown = false; // the <row> gave its number, or a cell of it did
    int m_column = -1;
    int m_cellRow = 0;
    std::size_t m_style = 0;
    CellType m_type = CellType::Number;
    int m_phonetic = 0;
    bool m_inCell = false;
    bool m_inInline = false;
    bool m_hasInline = false;
    bool m_hasValue = false;
    bool m_skip = false;
};

// Finds the workbook part through the package's own relationships, whose targets count from the
// root, hence the empty source. The usual name serves when there are none or none has the right
// type.
QString officeDocument(const Package &package)
{
    const QString fallback = u"xl/workbook.xml"_s;
    if (!package.has(u"_rels/.rels"_s))
        return fallback;
    RelationshipsHandler rels(QString{});
    package.parse(u"_rels/.rels"_s, rels, MaxSmallPart);
    for (const Relationship &r : std::as_const(rels.relationships)) {
        if (r.type.endsWith(u"/officeDocument"_s))
            return r.target;
    }
    return fallback;
}

} // namespace

SheetCells XlsxReader::read(const QString &file, const WorkbookQuery &query)
{
    // Comes first, so a range beyond the format's limits is reported before the file is opened.
    SheetCells cells(query.rangeWithin(SheetRows, SheetColumns));
    Package package(file);

    const QString workbookPart = officeDocument(package);
    // Ends the reading of zip files that are no workbook, and of those whose main part is not XML,
    // such as a binary workbook with its workbook.bin.
    if (!package.has(workbookPart) || !workbookPart.endsWith(u".xml"_s, Qt::CaseInsensitive))
        throw WorkbookError::notWorkbook(file);
    WorkbookHandler workbook;
    package.parse(workbookPart, workbook, MaxSmallPart);

    RelationshipsHandler rels(workbookPart);
    const QString relsPart = relationshipsOf(workbookPart);
    // The workbook part names its sheets by relationship id alone, so without this part none of
    // them could be found.
    if (!package.has(relsPart))
        throw WorkbookError::damaged(file);
    package.parse(relsPart, rels, MaxSmallPart);

    // Chart and dialog sheets hold no cells: "the first sheet" is the first worksheet.
    QString sheetPart;
    bool anyWorksheet = false;
    for (const SheetEntry &sheet : workbook.sheets) {
        const auto r = rels.relationships.constFind(sheet.relationshipId);
        if (r == rels.relationships.cend() || !r->type.endsWith(u"/worksheet"_s))
            continue;
        anyWorksheet = true;
        // An empty name in the query takes the first worksheet. The name stored is the workbook's
        // own spelling, which may differ in case from the query's.
        if (query.sheet().isEmpty() || sheet.name.compare(query.sheet(), Qt::CaseInsensitive) == 0) {
            sheetPart = r->target;
            cells.setSheetName(sheet.name);
            break;
        }
    }
    if (!anyWorksheet)
        throw WorkbookError::noWorksheet(file);
    if (sheetPart.isEmpty())
        throw WorkbookError::sheetNotFound(query.sheet());
    if (!package.has(sheetPart))
        throw WorkbookError::damaged(file);

    std::vector<char> dateStyles;
    QString stylesPart, sharedPart;
    for (const Relationship &r : std::as_const(rels.relationships)) {
        if (r.type.endsWith(u"/styles"_s))
            stylesPart = r.target;
        else if (r.type.endsWith(u"/sharedStrings"_s))
            sharedPart = r.target;
    }
    // Styles and shared strings are optional. Without styles the list stays empty, and no serial
    // number is taken for a date.
    if (!stylesPart.isEmpty() && package.has(stylesPart)) {
        StylesHandler styles;
        package.parse(stylesPart, styles, MaxSmallPart);
        dateStyles = styles.dateStyles();
    }
    if (!sharedPart.isEmpty() && package.has(sharedPart)) {
        // Hints only (the directory may lie): a text takes some 4 bytes of XML a character.
        cells.expectStringCharacters(package.claimedSize(sharedPart) / 4);
        SharedStringsHandler shared(cells);
        package.parse(sharedPart, shared, MaxSharedStrings);
    }

    cells.expectCells(package.claimedSize(sheetPart) / 30); // a cell takes 30 bytes of XML or more
    // stringCount() is asked here, after the shared strings are in, and becomes the bound for the
    // indexes in the cells.
    SheetHandler sheet(cells, std::move(dateStyles), cells.stringCount(), workbook.date1904, file);
    package.parse(sheetPart, sheet, MaxSheetPart);
    cells.finish();
    return cells;
}
