// Every rowset that ADO 2.8 itself saved (../shared/testdata/ado-rowsets/real-ado): each
// flat one reads with the values the file holds, as an independent reading of the file
// with Qt's stream reader sees them; hierarchical and malformed ones are refused.

#include "DataTestSupport.h"

#include "DataError.h"
#include "RowsetXml.h"
#include "Variant.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <map>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Elements and attributes are matched by namespace URI, so the prefixes a file chooses do not
// matter.
const QString kSchemaNs = u"uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882"_s;
const QString kDatatypeNs = u"uuid:C2F41010-65B3-11d1-A29F-00AA00C14882"_s;
const QString kRowsetNs = u"urn:schemas-microsoft-com:rowset"_s;
const QString kRowNs = u"#RowsetSchema"_s;

// What the file says, read without the code under test.
struct FileView
{
    // Hierarchical means that one ElementType was found inside another. Malformed is set last and
    // so wins over it when the XML is broken as well.
    enum class Kind { Flat, Hierarchical, Malformed };
    struct Column
    {
        QString xmlName;
        // The rs:name attribute if there is one, otherwise the XML name. Rows are keyed by
        // xmlName, while the reader's field names are compared with this one.
        QString name;
        QString type; // dt:type, lower case; empty: none
        // Stays 0 when rs:number is absent or not a number; such columns sort behind the numbered
        // ones.
        int number = 0;
    };
    using Row = std::map<QString, QString>; // XML name to text; an absent name is Null

    Kind kind = Kind::Flat;
    std::vector<Column> columns; // in rs:number order
    std::vector<Row> rows;
};

// Makes one pass over the tokens. Schema elements fill the columns, and rows under rs:data are
// collected according to the section around them. Pending changes are applied on the way, so the
// result holds the current rows: updated ones merged, deleted ones left out. References to shared
// columns are resolved and the columns sorted only after the last token.
FileView readFileView(const QByteArray &bytes)
{
    FileView view;
    QXmlStreamReader xml(bytes);
    std::map<QString, FileView::Column> shared; // AttributeTypes at Schema level
    std::vector<QString> sharedRefs;            // s:attribute type='…' in the row type
    QStringList context;                        // rs:data's sections we are inside
    int elementTypeDepth = 0;
    // Holds a value only between the start and end tag of an AttributeType, so a datatype element
    // elsewhere is ignored.
    std::optional<FileView::Column> column;
    bool columnInRowType = false;
    // The two halves of an rs:update, kept until its end tag merges them.
    FileView::Row original;
    FileView::Row changed;
    QStringList changedNulls;
    bool inData = false;

    // Reads the attributes of the current element, so it must run before the reader moves on. It
    // assigns nulls only when rs:forcenull is present; otherwise the caller's list keeps what it
    // held.
    auto rowValues = [&](QStringList &nulls) {
        FileView::Row row;
        for (const QXmlStreamAttribute &a : xml.attributes()) {
            // An attribute without a prefix has no namespace, and these are the field values.
            if (a.namespaceUri().isEmpty())
                row[a.name().toString()] = a.value().toString();
            else if (a.namespaceUri() == kRowsetNs && a.name() == u"forcenull")
                nulls = a.value().toString().split(u' ', Qt::SkipEmptyParts);
        }
        return row;
    };
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView ns = xml.namespaceUri();
            const QStringView name = xml.name();
            if (ns == kSchemaNs && name == u"ElementType") {
                // The depth counts open ElementTypes, so a second one after the first has closed
                // does not make the file hierarchical.
                if (++elementTypeDepth > 1)
                    view.kind = FileView::Kind::Hierarchical;
            } else if (ns == kSchemaNs && name == u"AttributeType") {
                column = FileView::Column{};
                column->xmlName = xml.attributes().value(u"name"_s).toString();
                column->name = xml.attributes().hasAttribute(kRowsetNs, u"name"_s)
                                   ? xml.attributes().value(kRowsetNs, u"name"_s).toString()
                                   : column->xmlName;
                column->number = xml.attributes().value(kRowsetNs, u"number"_s).toInt();
                // The type may stand on the AttributeType itself; a datatype child that has one
                // replaces it.
                column->type = xml.attributes().value(kDatatypeNs, u"type"_s).toString().toLower();
                // Decided at the start tag and used at the end tag, where the finished column goes
                // either to the view or to the shared map.
                columnInRowType = elementTypeDepth == 1;
            } else if (ns == kSchemaNs && name == u"datatype" && column) {
                if (xml.attributes().hasAttribute(kDatatypeNs, u"type"_s))
                    column->type = xml.attributes().value(kDatatypeNs, u"type"_s).toString().toLower();
            } else if (ns == kSchemaNs && name == u"attribute" && elementTypeDepth == 1) {
                sharedRefs.push_back(xml.attributes().value(u"type"_s).toString());
            } else if (ns == kRowsetNs && name == u"data") {
                inData = true;
            } else if (inData && ns == kRowsetNs) {
                // Each rs: element inside rs:data is pushed here and popped at its end tag. Inside
                // an update the stack reads update, original; once original closes, update is last
                // again, which marks the next row as the changed one.
                context.push_back(name.toString());
            } else if (inData && ns == kRowNs) {
                const QString section = context.isEmpty() ? QString() : context.last();
                if (section == u"original") {
                    QStringList ignored;
                    original = rowValues(ignored);
                } else if (section == u"update") {
                    changed = rowValues(changedNulls);
                } else if (section != u"delete") {
                    // Plain rows and those in sections such as rs:insert count as present records.
                    // A row under rs:delete is dropped.
                    QStringList nulls;
                    FileView::Row row = rowValues(nulls);
                    for (const QString &null : nulls)
                        row.erase(null);
                    view.rows.push_back(row);
                }
                // Moves to the row's own end tag, so nothing inside the row reaches this loop. It
                // has to follow rowValues(), which needs the reader still on the start tag.
                xml.skipCurrentElement();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const QStringView ns = xml.namespaceUri();
            const QStringView name = xml.name();
            if (ns == kSchemaNs && name == u"ElementType") {
                --elementTypeDepth;
            } else if (ns == kSchemaNs && name == u"AttributeType" && column) {
                if (columnInRowType)
                    view.columns.push_back(*column);
                else
                    shared[column->xmlName] = *column;
                column.reset();
            } else if (inData && ns == kRowsetNs && name == u"data") {
                inData = false;
            } else if (inData && ns == kRowsetNs) {
                if (name == u"update") {
                    // The changed row lists only what differs, so it is laid over the original,
                    // and the forced nulls are removed last. Original a=1 b=2 with changed a=5 and
                    // forcenull "b" gives a=5 with b absent, which means Null.
                    FileView::Row row = original;
                    for (const auto &[key, value] : changed)
                        row[key] = value;
                    for (const QString &null : changedNulls)
                        row.erase(null);
                    view.rows.push_back(row);
                    // Without clearing, the forced nulls of this update would also apply to a
                    // later one that has no rs:forcenull.
                    original.clear();
                    changed.clear();
                    changedNulls.clear();
                }
                context.removeLast();
            }
        }
    }
    // A document that ends too early is an error too. The columns and rows gathered up to then are
    // partial and are not meant to be compared.
    if (xml.hasError()) {
        view.kind = FileView::Kind::Malformed;
        return view;
    }
    // Resolved after the whole document, so a shared AttributeType may stand before or after the
    // row type that refers to it.
    for (const QString &ref : sharedRefs)
        view.columns.push_back(shared[ref]);
    // Columns without a number get the largest int as their key and go to the end; the stable sort
    // keeps their relative order. Numbers 2, 0, 1 come out as 1, 2, 0.
    std::stable_sort(view.columns.begin(), view.columns.end(), [](const auto &a, const auto &b) {
        const int na = a.number > 0 ? a.number : std::numeric_limits<int>::max();
        const int nb = b.number > 0 ? b.number : std::numeric_limits<int>::max();
        return na < nb;
    });
    return view;
}

// "-00012.3400" as "-12.34"; empty when the text is no plain decimal.
QString plainDecimal(const QString &text)
{
    static const QRegularExpression pattern(u"^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?\\s*$"_s);
    const QRegularExpressionMatch m = pattern.match(text);
    // Both digit groups are optional in the pattern, so an empty text or a lone "." matches and
    // has to be turned away here.
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return QString();
    QString whole = m.captured(2);
    // One digit is kept, so "000" becomes "0" and not an empty text.
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    // For a text such as ".5", which becomes "0.5".
    if (whole.isEmpty())
        whole = u"0"_s;
    QString fraction = m.captured(3);
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    const QString digits = fraction.isEmpty() ? whole : whole + u'.' + fraction;
    // A plus sign is dropped, and so is the minus of a zero: "-0.00" gives "0".
    return (m.captured(1) == u"-" && digits != u"0") ? u'-' + digits : digits;
}

// Hex and base64 text may be broken by blanks and line ends, which are no part of the data.
QString withoutBlanks(const QString &text)
{
    QString out;
    for (QChar c : text) {
        if (!c.isSpace())
            out += c;
    }
    return out;
}

// The cell holds what the file's text says, in the terms of the column's dt:type.
void expectCellHolds(const Recordset &rs, Bookmark row, int c, const FileView::Column &column, const QString *text)
{
    // Names the column in the output of each check below, which would otherwise show only the
    // values.
    SCOPED_TRACE("column " + column.name.toStdString() + " (" + column.type.toStdString() + ")");
    if (!text) {
        EXPECT_TRUE(rs.isNullAt(row, c)) << Variant::toText(rs.valueAt(row, c)).toStdString();
        return;
    }
    // A fatal check leaves only this function, so the caller still goes on to the next cell.
    ASSERT_FALSE(rs.isNullAt(row, c)) << "'" << text->toStdString() << "'";
    static const QStringList exactNumbers = {u"int"_s,      u"i1"_s,      u"i2"_s,        u"i4"_s,  u"i8"_s,
                                             u"ui1"_s,      u"ui2"_s,     u"ui4"_s,       u"ui8"_s, u"number"_s,
                                             u"currency"_s, u"decimal"_s, u"fixed.14.4"_s};
    const QString &type = column.type;
    if (exactNumbers.contains(type)) {
        // Compared as decimal text and not as double, so that a lost digit in a large i8 or a long
        // decimal shows up.
        EXPECT_EQ(rs.decimalAt(row, c).toString(), plainDecimal(*text)) << "'" << text->toStdString() << "'";
    } else if (type == u"float" || type == u"r4" || type == u"r8") {
        // The comparison is exact, without a tolerance: the cell must hold the very double that
        // the text converts to.
        EXPECT_EQ(rs.numberAt(row, c), text->toDouble()) << "'" << text->toStdString() << "'";
    } else if (type == u"boolean") {
        const QString t = text->trimmed().toLower();
        EXPECT_EQ(rs.valueAt(row, c).toBool(), t == u"true" || t == u"1" || t == u"-1");
    } else if (type.startsWith(u"date") || type.startsWith(u"time")) {
        // The date, the time, the seconds and the fraction are each optional. A zone suffix is
        // accepted but not captured, so the expected value is the clock time as written.
        static const QRegularExpression pattern(u"^(?:(\\d{4})-(\\d\\d)-(\\d\\d))?[T ]?(?:(\\d\\d):(\\d\\d)(?::(\\d\\d)"
                                                u"(?:\\.(\\d+))?)?)?(?:Z|[+-]\\d\\d:\\d\\d)?$"_s);
        const QRegularExpressionMatch m = pattern.match(*text);
        ASSERT_TRUE(m.hasMatch()) << text->toStdString();
        // A time without a date falls on day zero of the OLE Automation calendar.
        const QDate date = m.captured(1).isEmpty()
                               ? QDate(1899, 12, 30)
                               : QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        // Missing parts are empty captures, which convert to 0. The fraction is padded and then
        // cut to milliseconds, not rounded: "5" gives 500 and "1239" gives 123.
        const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
                         QString(m.captured(7) + u"000"_s).left(3).toInt());
        const DateTime value(rs.numberAt(row, c));
        EXPECT_EQ(value.date(), date) << text->toStdString();
        EXPECT_EQ(value.time(), time) << text->toStdString();
    } else if (type == u"bin.hex") {
        // Only the blanks are taken out; the case of the hex digits must match the file.
        EXPECT_EQ(rs.textAt(row, c).toString(), withoutBlanks(*text));
    } else if (type == u"bin.base64") {
        // Binary cells are compared as lower-case hex, so base64 is decoded first: "AQ8=" is the
        // bytes 01 and 0F, expected as "010f".
        EXPECT_EQ(rs.textAt(row, c).toString(),
                  QString::fromLatin1(QByteArray::fromBase64(withoutBlanks(*text).toLatin1()).toHex()));
    } else {
        // Other types, and columns without a type, must give the text unchanged, blanks included.
        EXPECT_EQ(rs.textAt(row, c).toString(), *text);
    }
}

std::vector<QString> corpusFiles()
{
    const QString folder = sharedTestData(u"ado-rowsets/real-ado"_s);
    if (folder.isEmpty())
        return {QString()}; // one case, which says what is missing
    std::vector<QString> files;
    // Sorted by name, so the cases run in the same order whatever order the file system lists them
    // in.
    for (const QString &name : QDir(folder).entryList({u"*.xml"_s}, QDir::Files, QDir::Name))
        files.push_back(QDir(folder).filePath(name));
    return files;
}

std::string fileCaseName(const ::testing::TestParamInfo<QString> &info)
{
    if (info.param.isEmpty())
        return "missing";
    std::string name = QFileInfo(info.param).completeBaseName().toStdString();
    for (char &c : name) {
        // The cast is needed because isalnum is undefined for negative char values, which UTF-8
        // bytes can be. A file "a-b.c.xml" becomes a_b_c; two files that differ only in such
        // characters would clash, as test names must be unique.
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

class RealAdoFile : public ::testing::TestWithParam<QString>
{};

} // namespace

TEST_P(RealAdoFile, readsWithTheValuesTheFileHoldsOrIsRefusedClearly)
{
    // The empty path is the stand-alone case from corpusFiles(): without the folder the suite
    // reports a skip and does not silently run nothing.
    if (GetParam().isEmpty())
        GTEST_SKIP() << "../shared/testdata/ado-rowsets/real-ado is not there (BW_SHARED_DIR)";
    QFile file(GetParam());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const FileView view = readFileView(bytes);

    if (view.kind != FileView::Kind::Flat) {
        try {
            RowsetXml::read(bytes);
            // FAIL() records the failure and returns from the test; the handler below sees only
            // what read() throws.
            FAIL() << "read a file that should be refused";
        } catch (const DataError &e) {
            const QString expected = view.kind == FileView::Kind::Hierarchical ? u"不支持层次记录集"_s : u"格式错误"_s;
            EXPECT_TRUE(e.message().contains(expected)) << e.message().toStdString();
        }
        return;
    }

    RecordsetPtr rs;
    try {
        rs = RowsetXml::read(bytes);
    } catch (const DataError &e) {
        FAIL() << e.message().toStdString();
    }
    // Fatal, because the loops below index view.columns by the reader's field count. The record
    // count is checked the same way before the rows are indexed.
    ASSERT_EQ(rs->fieldCount(), int(view.columns.size()));
    for (int c = 0; c < rs->fieldCount(); ++c)
        EXPECT_EQ(rs->field(c).name, view.columns[size_t(c)].name);
    ASSERT_EQ(rs->recordCount(), qsizetype(view.rows.size()));
    for (qsizetype i = 0; i < rs->recordCount(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i + 1));
        const FileView::Row &row = view.rows[size_t(i)];
        for (int c = 0; c < rs->fieldCount(); ++c) {
            const FileView::Column &column = view.columns[size_t(c)];
            // An attribute missing from the row is passed on as a null pointer, and
            // expectCellHolds() then demands a Null cell.
            const auto found = row.find(column.xmlName);
            expectCellHolds(*rs, rs->rowAt(i), c, column, found == row.end() ? nullptr : &found->second);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SavedByAdo, RealAdoFile, ::testing::ValuesIn(corpusFiles()), fileCaseName);
