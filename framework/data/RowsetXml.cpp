#include "RowsetXml.h"

#include "DataError.h"
#include "DateTime.h"
#include "RecordsetStore.h"
#include "ValueParser.h"
#include "Variant.h"

#include <QDate>
#include <QSet>
#include <QStringDecoder>
#include <QTime>

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

constexpr std::string_view kSchemaNs = "uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882";
constexpr std::string_view kDatatypeNs = "uuid:C2F41010-65B3-11d1-A29F-00AA00C14882";
constexpr std::string_view kRowsetNs = "urn:schemas-microsoft-com:rowset";
constexpr std::string_view kRowNs = "#RowsetSchema";

// The exit for malformed input in this code. It throws, so callers need no return value after it,
// and nothing read so far reaches the caller of read().
[[noreturn]] void fail(const QString &message)
{
    throw DataError(message);
}

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A value or name from the document as a message quotes it.
QString quoted(std::string_view text)
{
    return DataError::excerpt(fromUtf8(text.substr(0, 256)));
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

QString megabytes(qsizetype bytes)
{
    return QString::number(bytes >> 20);
}

// ---- input text: every encoding is turned into one mutable UTF-8 buffer for pugixml

QByteArray decodeWith(QStringDecoder &decoder, QByteArrayView bytes, const QString &encodingName)
{
    // The decoder call is lazy: the conversion runs when its result becomes a QString. The error
    // flag therefore means something only after this line.
    const QString text = decoder(bytes);
    if (decoder.hasError())
        fail(QStringLiteral("记录集 XML 不是有效的 %1 文本").arg(encodingName));
    return text.toUtf8();
}

// The encoding named by an XML declaration at the very start, or empty.
std::string declaredEncoding(QByteArrayView bytes)
{
    // Scans for the encoding pseudo-attribute by hand, since the real parser can run only once the
    // encoding is known. A missing "=", opening quote or closing quote gives an empty result,
    // which the caller takes as UTF-8.
    const std::string_view text(bytes.data(), size_t(bytes.size()));
    if (!text.starts_with("<?xml"))
        return {};
    const size_t end = text.find("?>");
    const std::string_view declaration = text.substr(0, end);
    size_t at = declaration.find("encoding");
    if (at == std::string_view::npos)
        return {};
    // The 8 is the length of "encoding". Blanks are allowed on both sides of the "=", so encoding
    // = 'gb2312' is read like encoding='gb2312'.
    at = declaration.find_first_not_of(" \t\r\n", at + 8);
    if (at == std::string_view::npos || declaration[at] != '=')
        return {};
    at = declaration.find_first_not_of(" \t\r\n", at + 1);
    if (at == std::string_view::npos || (declaration[at] != '"' && declaration[at] != '\''))
        return {};
    // The closing quote must be of the same kind as the opening one, whichever of the two was
    // used.
    const size_t close = declaration.find(declaration[at], at + 1);
    if (close == std::string_view::npos)
        return {};
    return std::string(declaration.substr(at + 1, close - at - 1));
}

// UTF-8 text of the document: a byte order mark decides; without one an encoding
// declaration other than UTF-8 is honoured; otherwise the text is UTF-8.
QByteArray utf8Text(const QByteArray &xml)
{
    const QByteArrayView bytes(xml);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return xml.sliced(3);
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const bool little = bytes.startsWith("\xFF\xFE");
        QStringDecoder decoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                               QStringConverter::Flag::Stateless);
        return decodeWith(decoder, bytes.sliced(2), QStringLiteral("UTF-16"));
    }
    // UTF-16 without a byte order mark still starts with '<' and a zero byte.
    if (bytes.size() >= 4 && bytes[0] == '<' && bytes[1] == 0 && bytes[2] != 0 && bytes[3] == 0) {
        QStringDecoder decoder(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless);
        return decodeWith(decoder, bytes, QStringLiteral("UTF-16"));
    }
    if (bytes.size() >= 4 && bytes[0] == 0 && bytes[1] == '<' && bytes[2] == 0 && bytes[3] != 0) {
        QStringDecoder decoder(QStringConverter::Utf16BE, QStringConverter::Flag::Stateless);
        return decodeWith(decoder, bytes, QStringLiteral("UTF-16"));
    }
    const std::string declared = declaredEncoding(bytes);
    std::string encoding = declared;
    std::transform(encoding.begin(), encoding.end(), encoding.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    // A declared UTF-16 or UTF-32 contradicts the 8-bit text in front of us: ignore it.
    if (encoding.empty() || encoding == "utf-8" || encoding == "utf8" || encoding.starts_with("utf-16")
        || encoding.starts_with("utf-32") || encoding.starts_with("ucs-"))
        return xml;
    const QString name = QString::fromLatin1(declared.data(), qsizetype(declared.size()));
    QStringDecoder decoder(declared.c_str(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        fail(QStringLiteral("记录集 XML 声明的编码“%1”不受支持").arg(DataError::excerpt(name)));
    return decodeWith(decoder, bytes, name);
}

// ---- memory: what the parsed document takes, counted against the read's budget

// pugixml allocates through functions of the whole process; these pass through to
// malloc and, while a read on this thread has a budget, refuse what goes beyond it, so
// the parse stops with "out of memory" instead of taking the machine's.
class TreeMemory
{
public:
    explicit TreeMemory(size_t limit)
        : m_limit(limit)
        , m_previous(s_current)
    {
        s_current = this;
    }
    ~TreeMemory() { s_current = m_previous; }
    TreeMemory(const TreeMemory &) = delete;
    TreeMemory &operator=(const TreeMemory &) = delete;

    size_t used() const { return m_used; }

    static void *allocate(size_t size)
    {
        if (TreeMemory *budget = s_current) {
            if (size > budget->m_limit - budget->m_used)
                return nullptr;
            budget->m_used += size;
        }
        return std::malloc(size);
    }
    static void deallocate(void *pointer) { std::free(pointer); }

private:
    size_t m_limit;
    size_t m_used = 0;
    TreeMemory *m_previous;
    static thread_local TreeMemory *s_current;
};

thread_local TreeMemory *TreeMemory::s_current = nullptr;

// Installed when the library loads, before any document exists; pugixml's own
// functions are malloc and free too, so nothing allocated either way is mismatched.
[[maybe_unused]] const bool kTreeMemoryInstalled = [] {
    pugi::set_memory_management_functions(&TreeMemory::allocate, &TreeMemory::deallocate);
    return true;
}();

// ---- namespaces: pugixml keeps qualified names; prefixes are resolved here by URI

std::string_view prefixOf(std::string_view qualifiedName)
{
    // Splits at the first colon: "z:row" gives "z" here and "row" in localOf. A name without a
    // colon has an empty prefix, which namespaceUri takes as the default namespace.
    const size_t colon = qualifiedName.find(':');
    return colon == std::string_view::npos ? std::string_view() : qualifiedName.substr(0, colon);
}

std::string_view localOf(std::string_view qualifiedName)
{
    const size_t colon = qualifiedName.find(':');
    return colon == std::string_view::npos ? qualifiedName : qualifiedName.substr(colon + 1);
}

// The namespace declarations in force at one element: its own, then its parents'.
// Each element's attributes are read once, so resolving costs the same whatever the
// number of declarations or attributes.
class Scope
{
public:
    Scope(const Scope *parent, pugi::xml_node element)
        : m_parent(parent)
    {
        for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
            const std::string_view name = a.name();
            if (name == "xmlns")
                m_own[std::string_view()] = a.value();
            else if (name.starts_with("xmlns:"))
                m_own[name.substr(6)] = a.value();
        }
    }

    // URI bound to the prefix; "" for the default namespace when none is declared;
    // null when the prefix is not declared.
    const char *uri(std::string_view prefix) const
    {
        for (const Scope *scope = this; scope; scope = scope->m_parent) {
            const auto found = scope->m_own.find(prefix);
            if (found != scope->m_own.end())
                return found->second;
        }
        return prefix.empty() ? "" : nullptr;
    }

    bool binds(std::string_view prefix, std::string_view namespaceUri) const
    {
        const char *bound = uri(prefix);
        return bound && std::string_view(bound) == namespaceUri;
    }

    // Every prefix that names `namespaceUri` here ("" for the default namespace).
    std::vector<std::string> prefixesOf(std::string_view namespaceUri) const
    {
        std::vector<std::string> prefixes;
        std::unordered_set<std::string_view> seen;
        for (const Scope *scope = this; scope; scope = scope->m_parent) {
            for (const auto &[prefix, bound] : scope->m_own) {
                if (seen.insert(prefix).second && std::string_view(bound) == namespaceUri)
                    prefixes.emplace_back(prefix);
            }
        }
        return prefixes;
    }

private:
    const Scope *m_parent;
    std::unordered_map<std::string_view, const char *> m_own;
};

// Whether `node`, whose own scope is `scope`, is the element `local` of `uri`.
bool isElement(pugi::xml_node node, const Scope &scope, std::string_view uri, std::string_view local)
{
    if (node.type() != pugi::node_element)
        return false;
    const std::string_view name = node.name();
    return localOf(name) == local && scope.binds(prefixOf(name), uri);
}

// Value of a namespace-qualified attribute of an element of that scope, or null.
const char *qualifiedAttribute(pugi::xml_node element, const Scope &scope, std::string_view uri, std::string_view local)
{
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        const std::string_view name = attribute.name();
        const std::string_view prefix = prefixOf(name);
        if (prefix.empty() || prefix == "xmlns" || localOf(name) != local)
            continue;
        if (scope.binds(prefix, uri))
            return attribute.value();
    }
    return nullptr;
}

// Names of the elements and attributes below rs:data, qualified as that scope writes
// them. Declarations on the rows themselves are not looked at (no writer puts any there).
class DataNames
{
public:
    explicit DataNames(const Scope &dataScope, std::string_view rowLocalName)
        : m_rowsetPrefixes(dataScope.prefixesOf(kRowsetNs))
        , m_rowPrefixes(dataScope.prefixesOf(kRowNs))
        , m_rowLocalName(rowLocalName)
    {
        if (!m_rowPrefixes.empty())
            m_usualRowName = qualify(m_rowPrefixes.front(), rowLocalName);
    }

    bool isRow(std::string_view name) const
    {
        return name == m_usualRowName || has(m_rowPrefixes, name, m_rowLocalName);
    }
    bool isRowset(std::string_view name, std::string_view local) const { return has(m_rowsetPrefixes, name, local); }

private:
    static std::string qualify(const std::string &prefix, std::string_view local)
    {
        return prefix.empty() ? std::string(local) : prefix + ':' + std::string(local);
    }
    static bool has(const std::vector<std::string> &prefixes, std::string_view name, std::string_view local)
    {
        if (localOf(name) != local)
            return false;
        const std::string_view prefix = prefixOf(name);
        return std::find(prefixes.begin(), prefixes.end(), prefix) != prefixes.end();
    }

    std::vector<std::string> m_rowsetPrefixes;
    std::vector<std::string> m_rowPrefixes;
    std::string m_rowLocalName;
    std::string m_usualRowName;
};

// ---- schema

enum class ValueKind { Int32, Int64, UInt64, Currency, Decimal, Double, Text, Hex, Base64, Date, Bool };

QString kindName(ValueKind kind)
{
    switch (kind) {
    case ValueKind::Int32: return QStringLiteral("32 位整数");
    case ValueKind::Int64: return QStringLiteral("64 位整数");
    case ValueKind::UInt64: return QStringLiteral("无符号 64 位整数");
    case ValueKind::Currency: return QStringLiteral("货币金额");
    case ValueKind::Decimal: return QStringLiteral("数值");
    case ValueKind::Double: return QStringLiteral("浮点数");
    case ValueKind::Date: return QStringLiteral("日期时间");
    case ValueKind::Bool: return QStringLiteral("布尔值");
    case ValueKind::Hex: return QStringLiteral("十六进制数据");
    case ValueKind::Base64: return QStringLiteral("Base64 数据");
    case ValueKind::Text: break;
    }
    return QStringLiteral("文本");
}

bool flagValue(const char *value)
{
    bool flag = false;
    return value && ValueParser::parseBoolean(value, flag) == ValueParser::Status::Ok && flag;
}

struct Column
{
    // The attribute name used in row elements, kept as UTF-8 so it can be compared with the
    // parser's names without conversion. It can differ from def.name, the name shown to users.
    std::string xmlName;
    int number = 0; // rs:number; 0 when absent
    FieldDef def;
    ValueKind kind = ValueKind::Text;
};

int integerFacet(const char *value, const QString &what, const QString &column)
{
    if (!value)
        return 0;
    // Sizes beyond an int (4294967295 for long texts) mean "no limit": the largest int.
    Decimal number;
    if (ValueParser::parseDecimal(value, number) != ValueParser::Status::Ok || number.isNegative()
        || number.exponent() < 0) {
        fail(QStringLiteral("记录集 XML 中字段“%1”的 %2“%3”不是非负整数")
                 .arg(DataError::excerpt(column), what, quoted(value)));
    }
    return int(std::min<qint64>(number.toInt64().value_or(std::numeric_limits<qint64>::max()),
                                std::numeric_limits<int>::max()));
}

void assignType(Column &column, const char *dtType, const char *dbType, int maxLength)
{
    auto set = [&](FieldType type, ValueKind kind) {
        column.def.type = type;
        column.kind = kind;
    };
    if (!dtType) {
        set(FieldType::Text, ValueKind::Text);
        column.def.size = maxLength;
        return;
    }
    const std::string_view type = ValueParser::trimmed(dtType);
    const bool currency = dbType && equalsIgnoringCase(ValueParser::trimmed(dbType), "currency");
    auto is = [&](std::initializer_list<std::string_view> names) {
        return std::any_of(names.begin(), names.end(), [&](std::string_view n) { return equalsIgnoringCase(type, n); });
    };
    if (currency && is({"number", "i8"})) {
        set(FieldType::Currency, ValueKind::Currency);
    } else if (is({"currency", "fixed.14.4"})) {
        set(FieldType::Currency, ValueKind::Currency);
    } else if (is({"number", "decimal"})) {
        set(FieldType::Numeric, ValueKind::Decimal);
    } else if (is({"int", "i4", "i2", "i1", "ui1", "ui2"})) {
        set(FieldType::Integer, ValueKind::Int32);
    } else if (is({"i8", "ui4"})) {
        set(FieldType::BigInt, ValueKind::Int64);
    } else if (is({"ui8"})) {
        // Beyond 64-bit signed: kept as an exact whole number.
        set(FieldType::Numeric, ValueKind::UInt64);
        column.def.precision = 20;
    } else if (is({"float", "r8", "r4"})) {
        set(FieldType::Double, ValueKind::Double);
    } else if (is({"string", "char", "uuid", "variant", "empty", "error"})) {
        // A variant, empty or error column has no type of its own: its values are texts.
        set(FieldType::Text, ValueKind::Text);
        column.def.size = maxLength;
    } else if (is({"bin.hex", "bin.base64"})) {
        set(FieldType::Text, is({"bin.hex"}) ? ValueKind::Hex : ValueKind::Base64);
        column.def.size =
            maxLength > std::numeric_limits<int>::max() / 2 ? std::numeric_limits<int>::max() : maxLength * 2;
    } else if (is({"dateTime", "date", "time", "dateTime.tz", "time.tz"})) {
        set(FieldType::DateTime, ValueKind::Date);
    } else if (is({"boolean"})) {
        set(FieldType::Boolean, ValueKind::Bool);
    } else {
        fail(QStringLiteral("记录集 XML 中字段“%1”的数据类型 dt:type=“%2”不受支持")
                 .arg(DataError::excerpt(column.def.name), quoted(type)));
    }
}

Column readColumn(pugi::xml_node attributeType, const Scope &scope)
{
    Column column;
    column.xmlName = attributeType.attribute("name").value();
    if (column.xmlName.empty())
        fail(QStringLiteral("记录集 XML 的 s:AttributeType 缺少 name"));
    const char *realName = qualifiedAttribute(attributeType, scope, kRowsetNs, "name");
    column.def.name = fromUtf8(realName ? realName : column.xmlName);
    const char *number = qualifiedAttribute(attributeType, scope, kRowsetNs, "number");
    column.number = number ? integerFacet(number, QStringLiteral("rs:number"), column.def.name) : 0;
    column.def.hidden = flagValue(qualifiedAttribute(attributeType, scope, kRowsetNs, "hidden"));
    column.def.key = flagValue(qualifiedAttribute(attributeType, scope, kRowsetNs, "keycolumn"));

    // An attribute on the datatype element, else on the attribute type itself.
    pugi::xml_node datatype;
    std::optional<Scope> datatypeScope;
    for (pugi::xml_node child = attributeType.first_child(); child && !datatype; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        datatypeScope.emplace(&scope, child);
        if (isElement(child, *datatypeScope, kSchemaNs, "datatype"))
            datatype = child;
    }
    auto facet = [&](std::string_view uri, std::string_view local) -> const char * {
        if (datatype) {
            if (const char *value = qualifiedAttribute(datatype, *datatypeScope, uri, local))
                return value;
        }
        return qualifiedAttribute(attributeType, scope, uri, local);
    };
    const int maxLength =
        integerFacet(facet(kDatatypeNs, "maxLength"), QStringLiteral("dt:maxLength"), column.def.name);
    assignType(column, facet(kDatatypeNs, "type"), facet(kRowsetNs, "dbtype"), maxLength);
    if (column.kind == ValueKind::Decimal) {
        column.def.precision =
            integerFacet(facet(kRowsetNs, "precision"), QStringLiteral("rs:precision"), column.def.name);
        column.def.scale = integerFacet(facet(kRowsetNs, "scale"), QStringLiteral("rs:scale"), column.def.name);
    }
    return column;
}

struct Schema
{
    std::vector<Column> columns; // in rs:number order
    // The name attribute of the chosen s:ElementType. DataReader recognises rows by this name in
    // the row namespace, so it need not be "row".
    std::string rowLocalName;
};

Schema readSchema(pugi::xml_node schemaNode, const Scope &schemaScope)
{
    pugi::xml_node rowType;
    std::unordered_map<std::string_view, pugi::xml_node> sharedTypes; // declared at Schema level
    for (pugi::xml_node child = schemaNode.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const Scope scope(&schemaScope, child);
        if (isElement(child, scope, kSchemaNs, "ElementType")) {
            if (!rowType || std::string_view(child.attribute("name").value()) == "row")
                rowType = child;
        } else if (isElement(child, scope, kSchemaNs, "AttributeType")) {
            sharedTypes.emplace(child.attribute("name").value(), child);
        }
    }
    if (!rowType)
        fail(QStringLiteral("记录集 XML 的 s:Schema 中没有 s:ElementType"));
    Schema schema;
    schema.rowLocalName = rowType.attribute("name").value();
    if (schema.rowLocalName.empty())
        fail(QStringLiteral("记录集 XML 的 s:ElementType 缺少 name"));

    const Scope rowTypeScope(&schemaScope, rowType);
    for (pugi::xml_node child = rowType.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const Scope scope(&rowTypeScope, child);
        if (isElement(child, scope, kSchemaNs, "AttributeType")) {
            schema.columns.push_back(readColumn(child, scope));
        } else if (isElement(child, scope, kSchemaNs, "attribute")) {
            const char *type = child.attribute("type").value();
            const auto shared = sharedTypes.find(type);
            if (shared == sharedTypes.end())
                fail(QStringLiteral("记录集 XML 的 s:attribute 引用了未声明的列“%1”").arg(quoted(type)));
            schema.columns.push_back(readColumn(shared->second, Scope(&schemaScope, shared->second)));
        } else if (isElement(child, scope, kSchemaNs, "ElementType")) {
            fail(QStringLiteral("不支持层次记录集（记录集 XML 的行类型中含有子记录集“%1”）")
                     .arg(quoted(child.attribute("name").value())));
        }
    }
    // Column order follows rs:number; columns without one come after, in document order.
    std::stable_sort(schema.columns.begin(), schema.columns.end(), [](const Column &a, const Column &b) {
        const int na = a.number > 0 ? a.number : std::numeric_limits<int>::max();
        const int nb = b.number > 0 ? b.number : std::numeric_limits<int>::max();
        return na < nb;
    });
    std::unordered_set<std::string_view> names;
    names.reserve(schema.columns.size());
    for (const Column &column : schema.columns) {
        if (!names.insert(column.xmlName).second)
            fail(QStringLiteral("记录集 XML 中列名“%1”重复").arg(quoted(column.xmlName)));
    }
    return schema;
}

// ---- rows

// What a read may still take: the record set's cells and texts count against what the
// parsed document left of the budget.
class Budget
{
public:
    Budget(qsizetype limit, qsizetype used)
        : m_limit(limit)
        , m_used(used)
    {
    }

    void take(qsizetype bytes)
    {
        m_used += bytes;
        if (m_used > m_limit)
            fail(QStringLiteral("记录集过大：读取所需的内存超出上限（%1 MB）").arg(megabytes(m_limit)));
    }

private:
    qsizetype m_limit;
    qsizetype m_used;
};

class RowReader
{
public:
    RowReader(const Schema &schema, const DataNames &names, RecordsetBuilder &builder, Budget &budget)
        : m_columns(schema.columns)
        , m_names(names)
        , m_builder(builder)
        , m_budget(budget)
        , m_values(schema.columns.size(), nullptr)
    {
        m_byName.reserve(m_columns.size());
        for (size_t i = 0; i < m_columns.size(); ++i)
            m_byName.emplace(m_columns[i].xmlName, int(i));
    }

    // Collects the values of a row element: later calls override earlier ones, so an
    // rs:update's changed row lands over its original. rs:forcenull lists the columns
    // that the row sets to Null (in a changed row an absent column is unchanged).
    void collect(pugi::xml_node row)
    {
        const char *forceNull = nullptr;
        forEachValue(row, forceNull, [this](int column, const char *value) { m_values[size_t(column)] = value; });
        if (forceNull)
            forEachForcedNull(forceNull, [this](int column) { m_values[size_t(column)] = nullptr; });
    }

    // A row that stands alone (not an update): its values go straight into a new record.
    void readRow(pugi::xml_node row)
    {
        addRow();
        const char *forceNull = nullptr;
        forEachValue(row, forceNull, [this](int column, const char *value) { setValue(column, value); });
        if (forceNull)
            forEachForcedNull(forceNull, [this](int column) { m_builder.setNull(column); });
    }

    void commitRow()
    {
        addRow();
        for (size_t i = 0; i < m_values.size(); ++i) {
            if (const char *value = m_values[i]) {
                setValue(int(i), value);
                m_values[i] = nullptr;
            }
        }
    }

private:
    void addRow()
    {
        ++m_rowNumber;
        m_builder.addRow();
    }

    // Calls `take(column, value)` for each attribute that names a column, in document
    // order; `forceNull` gets an rs:forcenull list.
    template <typename Take>
    void forEachValue(pugi::xml_node row, const char *&forceNull, const Take &take)
    {
        int previous = -1;
        for (pugi::xml_attribute attribute = row.first_attribute(); attribute; attribute = attribute.next_attribute()) {
            const char *name = attribute.name();
            int column = previous + 1;
            if (column >= int(m_columns.size()) || !sameName(m_columns[size_t(column)].xmlName, name)) {
                const auto found = m_byName.find(std::string_view(name));
                if (found == m_byName.end()) {
                    if (std::strchr(name, ':') && m_names.isRowset(name, "forcenull"))
                        forceNull = attribute.value();
                    continue; // undeclared attributes are ignored, as ADO does
                }
                column = found->second;
            }
            take(column, attribute.value());
            previous = column;
        }
    }

    // `name` lies in the parsed document with more of it after its end, so reading as
    // many bytes as `known` has stays inside the document; eight at a time.
    static bool sameName(const std::string &known, const char *name)
    {
        const char *k = known.data();
        const size_t size = known.size();
        size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            quint64 a;
            quint64 b;
            std::memcpy(&a, k + i, 8);
            std::memcpy(&b, name + i, 8);
            if (a != b)
                return false;
        }
        for (; i < size; ++i) {
            if (k[i] != name[i])
                return false;
        }
        return name[size] == '\0';
    }

    // Calls `take(column)` for each column that an rs:forcenull list names.
    template <typename Take>
    void forEachForcedNull(std::string_view names, const Take &take) const
    {
        while (!names.empty()) {
            const size_t start = names.find_first_not_of(" \t\r\n");
            if (start == std::string_view::npos)
                break;
            names.remove_prefix(start);
            const size_t end = std::min(names.find_first_of(" \t\r\n"), names.size());
            const auto found = m_byName.find(names.substr(0, end));
            if (found != m_byName.end())
                take(found->second);
            names.remove_prefix(end);
        }
    }

    [[noreturn]] void badValue(int column, std::string_view text, ValueParser::Status status) const
    {
        const Column &c = m_columns[size_t(column)];
        const QString what = status == ValueParser::Status::OutOfRange
                                 ? QStringLiteral("超出%1的范围").arg(kindName(c.kind))
                                 : QStringLiteral("不是有效的%1").arg(kindName(c.kind));
        fail(QStringLiteral("记录集 XML 第 %1 条记录字段“%2”的值“%3”%4")
                 .arg(QString::number(m_rowNumber), DataError::excerpt(c.def.name), quoted(text), what));
    }

    void setText(int column, std::string_view value)
    {
        // Two bytes a character, and as much again for the room a growing pool keeps.
        m_budget.take(qsizetype(value.size()) * 4);
        m_builder.setFromText(column, value);
    }

    void check(int column, const char *value, ValueParser::Status status) const
    {
        if (status != ValueParser::Status::Ok)
            badValue(column, value, status);
    }

    void setValue(int column, const char *value)
    {
        switch (m_columns[size_t(column)].kind) {
        case ValueKind::Text: setText(column, value); return;
        case ValueKind::Hex:
            check(column, value, ValueParser::parseBinHex(value, m_digits));
            setText(column, m_digits);
            return;
        case ValueKind::Base64:
            check(column, value, ValueParser::parseBase64(value, m_digits));
            setText(column, m_digits);
            return;
        case ValueKind::UInt64: {
            quint64 number = 0;
            check(column, value, ValueParser::parseUInt64(value, number));
            m_builder.setDecimal(column, *Decimal::fromParts(number, 0));
            return;
        }
        default: check(column, value, m_builder.setFromText(column, value)); return;
        }
    }

    const std::vector<Column> &m_columns;
    const DataNames &m_names;
    RecordsetBuilder &m_builder;
    Budget &m_budget;
    std::vector<const char *> m_values; // of the row being read, per column; null = Null
    std::unordered_map<std::string_view, int> m_byName;
    std::string m_digits;
    qsizetype m_rowNumber = 0;
};

[[noreturn]] void failNesting(int limit)
{
    fail(QStringLiteral("记录集 XML 的元素嵌套超过 %1 层").arg(limit));
}

// Fails when an element below `top` (which lies at `topDepth`) lies deeper than
// `limit`; what lies below `skip` is left out. Answers how many elements it met.
// Without recursion.
qsizetype checkDepthBelow(pugi::xml_node top, int topDepth, int limit, pugi::xml_node skip = pugi::xml_node())
{
    qsizetype elements = 0;
    pugi::xml_node node = top.first_child();
    int depth = topDepth + 1;
    while (node) {
        if (node.type() == pugi::node_element) {
            if (depth > limit)
                failNesting(limit);
            ++elements;
        }
        if (node != skip) {
            if (pugi::xml_node child = node.first_child()) {
                node = child;
                ++depth;
                continue;
            }
        }
        while (!node.next_sibling()) {
            node = node.parent();
            --depth;
            if (node == top)
                return elements;
        }
        node = node.next_sibling();
    }
    return elements;
}

// A node read at `depth` and what lies below it, against `limit`.
void checkNesting(pugi::xml_node node, int depth, int limit)
{
    if (depth > limit && node.type() == pugi::node_element)
        failNesting(limit);
    if (node.first_child())
        checkDepthBelow(node, depth, limit);
}

// How many start tags the text holds, counted before it is parsed in place (which
// changes it): each element has one, so less the elements outside rs:data this bounds
// its records without a walk over the rows, which costs about as much as reading them.
qsizetype startTags(const QByteArray &text)
{
    qsizetype count = 0;
    const char *p = text.constData();
    const char *const end = p + text.size();
    while ((p = static_cast<const char *>(std::memchr(p, '<', size_t(end - p)))) != nullptr) {
        ++p;
        if (p == end || (*p != '/' && *p != '!' && *p != '?'))
            ++count;
    }
    return count;
}

// Row elements of rs:data in document order. Pending changes are applied, so the
// record set is what an ADO client sees after opening the file: an rs:insert's rows
// are rows, an rs:update's row is its original with the changed columns over it, an
// rs:delete's rows are gone.
class DataReader
{
public:
    DataReader(pugi::xml_node data, const DataNames &names, RowReader &rows)
        : m_data(data)
        , m_names(names)
        , m_rows(rows)
    {
    }

    // Reads the rows, checking the nesting below rs:data, whose children lie at
    // `childDepth`, against `limit` as it goes (the rest of the document was checked
    // before): one walk over the rows.
    void read(int childDepth, int limit)
    {
        // Only elements have these names: no test of the node type is needed.
        for (pugi::xml_node child = m_data.first_child(); child; child = child.next_sibling()) {
            checkNesting(child, childDepth, limit);
            const std::string_view name = child.name();
            if (m_names.isRow(name)) {
                m_rows.readRow(child);
            } else if (m_names.isRowset(name, "insert")) {
                readRows(child);
            } else if (m_names.isRowset(name, "update")) {
                readUpdate(child);
            }
            // rs:delete holds rows that are gone; anything else is not ours to read.
        }
    }

private:
    pugi::xml_node firstRow(pugi::xml_node parent) const
    {
        for (pugi::xml_node row = parent.first_child(); row; row = row.next_sibling()) {
            if (m_names.isRow(row.name()))
                return row;
        }
        return {};
    }

    void readRows(pugi::xml_node parent)
    {
        for (pugi::xml_node row = parent.first_child(); row; row = row.next_sibling()) {
            if (m_names.isRow(row.name()))
                m_rows.readRow(row);
        }
    }

    void readUpdate(pugi::xml_node update)
    {
        bool any = false;
        for (pugi::xml_node child = update.first_child(); child; child = child.next_sibling()) {
            if (m_names.isRowset(child.name(), "original")) {
                if (pugi::xml_node row = firstRow(child)) {
                    m_rows.collect(row);
                    any = true;
                }
                break;
            }
        }
        if (pugi::xml_node row = firstRow(update)) {
            m_rows.collect(row);
            any = true;
        }
        if (any)
            m_rows.commitRow();
    }

    pugi::xml_node m_data;
    const DataNames &m_names;
    RowReader &m_rows;
};

// ---- the document

int lineOf(QByteArrayView text, ptrdiff_t offset)
{
    offset = std::clamp<ptrdiff_t>(offset, 0, text.size());
    return int(std::count(text.data(), text.data() + offset, '\n')) + 1;
}

QString parseProblem(pugi::xml_parse_status status)
{
    switch (status) {
    case pugi::status_unrecognized_tag: return QStringLiteral("标记不完整或无法识别");
    case pugi::status_bad_pi: return QStringLiteral("XML 声明或处理指令不完整");
    case pugi::status_bad_comment: return QStringLiteral("注释不完整");
    case pugi::status_bad_cdata: return QStringLiteral("CDATA 段不完整");
    case pugi::status_bad_doctype: return QStringLiteral("文档类型声明不完整");
    case pugi::status_bad_pcdata: return QStringLiteral("文本内容不完整");
    case pugi::status_bad_start_element: return QStringLiteral("元素的开始标记不完整");
    case pugi::status_bad_attribute: return QStringLiteral("属性不完整或引号不配对");
    case pugi::status_bad_end_element: return QStringLiteral("元素的结束标记不完整");
    case pugi::status_end_element_mismatch: return QStringLiteral("结束标记与开始标记不一致");
    case pugi::status_no_document_element: return QStringLiteral("没有根元素");
    default: return QStringLiteral("文档不是格式正确的 XML");
    }
}

// `text` is the document as UTF-8, parsed in place; `pristine` gives it again
// untouched, for the line of a parse error.
template <typename Pristine>
RecordsetPtr readUtf8(QByteArray text, const Pristine &pristine, const RowsetXml::ReadLimits &limits)
{
    const qsizetype workingCopy = text.size();
    const qsizetype tagBound = startTags(text);
    TreeMemory treeMemory(size_t(std::max<qsizetype>(limits.maxMemoryBytes - workingCopy, 0)));
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer_inplace(text.data(), size_t(text.size()), pugi::parse_default, pugi::encoding_utf8);
    if (parsed.status == pugi::status_out_of_memory) {
        fail(QStringLiteral("记录集过大：解析所需的内存超出上限（%1 MB）").arg(megabytes(limits.maxMemoryBytes)));
    }
    if (!parsed) {
        const QByteArray original = pristine();
        qsizetype at = std::clamp<qsizetype>(qsizetype(parsed.offset), 0, original.size());
        // pugixml takes a NUL for the end of what it reads; say what the file holds.
        const qsizetype lineEnd = original.indexOf('\n', at);
        const qsizetype nul = original.indexOf('\0');
        const bool nulFirst = nul >= 0 && (lineEnd < 0 || nul <= lineEnd);
        if (nulFirst)
            at = nul;
        fail(QStringLiteral("记录集 XML 格式错误（第 %1 行）：%2")
                 .arg(lineOf(original, at))
                 .arg(nulFirst ? QStringLiteral("含有 XML 不允许的字符 U+0000") : parseProblem(parsed.status)));
    }
    const pugi::xml_node root = document.document_element();
    if (!root)
        fail(QStringLiteral("记录集 XML 没有根元素"));
    if (std::string_view(root.name()) != "xml")
        fail(QStringLiteral("不是记录集 XML：根元素是“%1”，应为“xml”").arg(quoted(root.name())));
    const Scope rootScope(nullptr, root);
    pugi::xml_node schemaNode;
    pugi::xml_node data;
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const Scope scope(&rootScope, child);
        if (!schemaNode && isElement(child, scope, kSchemaNs, "Schema"))
            schemaNode = child;
        else if (!data && isElement(child, scope, kRowsetNs, "data"))
            data = child;
    }
    if (!schemaNode)
        fail(QStringLiteral("不是记录集 XML：缺少 s:Schema"));
    if (!data)
        fail(QStringLiteral("不是记录集 XML：缺少 rs:data"));

    // The nesting outside rs:data now, below it as the rows are read. What lies below it
    // has at most the start tags that the elements outside it leave: an upper bound of
    // its records.
    const pugi::xml_node top = document.root();
    const qsizetype outside = checkDepthBelow(top, 0, limits.maxDepth, data);
    const qsizetype rowCount = std::max<qsizetype>(tagBound - outside, 0);
    int dataDepth = 0;
    for (pugi::xml_node node = data; node != top; node = node.parent())
        ++dataDepth;
    const Schema schema = readSchema(schemaNode, Scope(&rootScope, schemaNode));
    const Scope dataScope(&rootScope, data);
    const DataNames names(dataScope, schema.rowLocalName);
    QList<FieldDef> fields;
    fields.reserve(qsizetype(schema.columns.size()));
    for (const Column &column : schema.columns)
        fields.append(column.def);

    Budget budget(limits.maxMemoryBytes, workingCopy + qsizetype(treeMemory.used()));
    RecordsetBuilder builder(fields);
    RowReader rows(schema, names, builder, budget);
    DataReader reader(data, names, rows);
    // One cell and a Null bit per value, taken before any of it is allocated.
    const qsizetype columns = qsizetype(schema.columns.size());
    if (columns > 0 && rowCount > (limits.maxMemoryBytes / columns) / 8) {
        fail(QStringLiteral("记录集过大：%1 条记录 × %2 个字段超出读取的内存上限（%3 MB）")
                 .arg(rowCount)
                 .arg(columns)
                 .arg(megabytes(limits.maxMemoryBytes)));
    }
    budget.take(rowCount * columns * 8 + rowCount * columns / 8);
    builder.reserve(rowCount);
    reader.read(dataDepth + 1, limits.maxDepth);
    return builder.build();
}

class Output
{
public:
    explicit Output(qsizetype capacity) { m_bytes.resize(std::max<qsizetype>(capacity, 256)); }

    // Room for `count` more bytes at the write position.
    char *reserve(qsizetype count)
    {
        if (m_size + count > m_bytes.size())
            m_bytes.resize(std::max(m_bytes.size() * 2, m_size + count));
        return m_bytes.data() + m_size;
    }
    void commit(const char *end) { m_size = end - m_bytes.data(); }

    void append(std::string_view text)
    {
        char *out = reserve(qsizetype(text.size()));
        std::memcpy(out, text.data(), text.size());
        commit(out + text.size());
    }

    // Text as the value of a single-quoted attribute: UTF-8, the XML specials and the
    // characters attribute-value normalisation would turn into blanks as references.
    void appendEscaped(QStringView text)
    {
        // Six bytes is the worst case for one UTF-16 unit, reached by a reference such as
        // "&#x26;". Plain characters take at most three bytes, and a surrogate pair takes four for
        // its two units.
        char *out = reserve(text.size() * 6);
        const char16_t *p = text.utf16();
        const char16_t *end = p + text.size();
        while (p != end) {
            const char16_t c = *p++;
            if (c < 0x80) {
                if (c >= 0x20 && c != '&' && c != '<' && c != '>' && c != '\'' && c != '"') {
                    *out++ = char(c);
                    continue;
                }
                out = appendReference(out, c);
            } else if (c < 0x800) {
                *out++ = char(0xC0 | (c >> 6));
                *out++ = char(0x80 | (c & 0x3F));
            } else if (c >= 0xD800 && c <= 0xDBFF && p != end && *p >= 0xDC00 && *p <= 0xDFFF) {
                // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + (0x3D <<
                // 10) + 0x200 = 0x1F600, written as four bytes. The low half is consumed here as
                // well.
                const char32_t u = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
                *out++ = char(0xF0 | (u >> 18));
                *out++ = char(0x80 | ((u >> 12) & 0x3F));
                *out++ = char(0x80 | ((u >> 6) & 0x3F));
                *out++ = char(0x80 | (u & 0x3F));
            } else {
                const char16_t u = (c >= 0xD800 && c <= 0xDFFF) ? char16_t(0xFFFD) : c; // lone surrogate
                *out++ = char(0xE0 | (u >> 12));
                *out++ = char(0x80 | ((u >> 6) & 0x3F));
                *out++ = char(0x80 | (u & 0x3F));
            }
        }
        commit(out);
    }

    void appendInteger(qint64 value)
    {
        // A 64-bit integer needs at most 20 characters including its sign, so the conversion
        // cannot run out of room.
        char *out = reserve(24);
        commit(std::to_chars(out, out + 24, value).ptr);
    }

    void appendNumber(double value)
    {
        if (!std::isfinite(value)) {
            append(std::isnan(value) ? "NaN" : value > 0 ? "INF" : "-INF");
            return;
        }
        if (value == 0)
            value = 0; // no "-0"
        char *out = reserve(400);
        commit(std::to_chars(out, out + 400, value).ptr);
    }

    // Units of 1/10000 as a plain decimal without trailing zeros.
    void appendCurrency(qint64 units)
    {
        char *out = reserve(24);
        const quint64 magnitude = units < 0 ? 0 - quint64(units) : quint64(units);
        if (units < 0)
            *out++ = '-';
        out = std::to_chars(out, out + 20, magnitude / 10000).ptr;
        unsigned fraction = unsigned(magnitude % 10000);
        if (fraction != 0) {
            *out++ = '.';
            int digits = 4;
            while (fraction % 10 == 0) {
                fraction /= 10;
                --digits;
            }
            for (int i = digits - 1; i >= 0; --i) {
                out[i] = char('0' + fraction % 10);
                fraction /= 10;
            }
            out += digits;
        }
        commit(out);
    }

    void appendDecimal(const Decimal &value) { commit(value.format(reserve(Decimal::kMaxTextLength))); }

    // ISO 8601 as ADO writes it; milliseconds only when there are any. A year outside
    // 0 to 9999 is written as its number.
    void appendDateTime(DateTime value)
    {
        const QTime time = value.time();
        int year = 0;
        int month = 0;
        int day = 0;
        value.date().getDate(&year, &month, &day);
        // Not Qt's pattern conversions: they parse the pattern at every call, which tripled
        // the cost of writing a list.
        char *out = reserve(48);
        const int length = std::snprintf(
            out, 48, year >= 0 && year <= 9999 ? "%04d-%02d-%02dT%02d:%02d:%02d" : "%d-%02d-%02dT%02d:%02d:%02d", year,
            month, day, time.hour(), time.minute(), time.second());
        out += length;
        if (time.msec())
            out += std::snprintf(out, 8, ".%03d", time.msec());
        commit(out);
    }

    QByteArray take()
    {
        // Trims the spare room before handing the bytes over. The buffer is moved out while m_size
        // keeps its value, so this must be the last call on the object.
        m_bytes.resize(m_size);
        return std::move(m_bytes);
    }

private:
    static char *appendReference(char *out, char16_t c)
    {
        switch (c) {
        case '<': std::memcpy(out, "&lt;", 4); return out + 4;
        case '>': std::memcpy(out, "&gt;", 4); return out + 4;
        case 0: // not representable in XML at all
            std::memcpy(out, "\xEF\xBF\xBD", 3);
            return out + 3;
        default: { // & ' " as ADO writes them, and the control characters
            static const char hex[] = "0123456789ABCDEF";
            *out++ = '&';
            *out++ = '#';
            *out++ = 'x';
            if (c >= 0x10)
                *out++ = hex[c >> 4];
            *out++ = hex[c & 0xF];
            *out++ = ';';
            return out;
        }
        }
    }

    QByteArray m_bytes;
    qsizetype m_size = 0;
};

bool isNameStart(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6)
           || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D)
           || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F)
           || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF)
           || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(char32_t c)
{
    return isNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 || (c >= 0x300 && c <= 0x36F)
           || (c >= 0x203F && c <= 0x2040);
}

// An XML name without a colon (it would read as a prefix) and not reserved ("xml...").
bool isPlainXmlName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1String("xml"), Qt::CaseInsensitive))
        return false;
    bool first = true;
    // Checks whole code points, so that a character outside the basic plane is not judged by its
    // two surrogate halves.
    for (char32_t c : name.toUcs4()) {
        if (first ? !isNameStart(c) : !isNameChar(c))
            return false;
        first = false;
    }
    return true;
}

// The XML names of the columns: the real name where it is one, else c<ordinal> as ADO
// aliases, made unique against every other name.
std::vector<QString> xmlNames(const QList<FieldDef> &fields)
{
    std::vector<QString> names(size_t(fields.size()));
    QSet<QString> used;
    // Fields that can keep their own name claim it first, so an alias made in the second pass
    // cannot take it from them. Of two fields with the same name, the first keeps it and the
    // second gets an alias.
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (isPlainXmlName(fields[i].name) && !used.contains(fields[i].name)) {
            names[size_t(i)] = fields[i].name;
            used.insert(fields[i].name);
        }
    }
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (!names[size_t(i)].isEmpty())
            continue;
        // The ordinal counts from 0. With fields "Order No" and "c0", the first is no XML name
        // because of the blank, finds "c0" taken, and becomes "c0_".
        QString alias = QLatin1Char('c') + QString::number(i);
        while (used.contains(alias))
            alias += QLatin1Char('_');
        names[size_t(i)] = alias;
        used.insert(alias);
    }
    return names;
}

void writeSchema(Output &out, const QList<FieldDef> &fields, const std::vector<QString> &names)
{
    out.append("<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'\n"
               "\txmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'\n"
               "\txmlns:rs='urn:schemas-microsoft-com:rowset'\n"
               "\txmlns:z='#RowsetSchema'>\n"
               "<s:Schema id='RowsetSchema'>\n"
               "\t<s:ElementType name='row' content='eltOnly'>\n");
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const FieldDef &field = fields[i];
        out.append("\t\t<s:AttributeType name='");
        out.appendEscaped(names[size_t(i)]);
        out.append("'");
        if (names[size_t(i)] != field.name) {
            out.append(" rs:name='");
            out.appendEscaped(field.name);
            out.append("'");
        }
        out.append(" rs:number='");
        out.appendInteger(i + 1);
        out.append("'");
        if (field.key)
            out.append(" rs:keycolumn='true'");
        if (field.hidden)
            out.append(" rs:hidden='true'");
        out.append(">\n\t\t\t<s:datatype");
        switch (field.type) {
        case FieldType::Integer:
            out.append(" dt:type='int' dt:maxLength='4' rs:precision='10' rs:fixedlength='true'");
            break;
        case FieldType::BigInt:
            out.append(" dt:type='i8' dt:maxLength='8' rs:precision='19' rs:fixedlength='true'");
            break;
        case FieldType::Double:
            out.append(" dt:type='float' dt:maxLength='8' rs:precision='15' rs:fixedlength='true'");
            break;
        case FieldType::Currency:
            out.append(" dt:type='number' rs:dbtype='currency' dt:maxLength='8' rs:precision='19'"
                       " rs:fixedlength='true'");
            break;
        case FieldType::Numeric:
            out.append(" dt:type='number' rs:dbtype='numeric' dt:maxLength='19' rs:scale='");
            out.appendInteger(field.scale);
            out.append("' rs:precision='");
            out.appendInteger(field.precision);
            out.append("' rs:fixedlength='true'");
            break;
        case FieldType::Text:
        case FieldType::Variant: // written as the text of each value
            out.append(" dt:type='string'");
            if (field.size > 0) {
                out.append(" dt:maxLength='");
                out.appendInteger(field.size);
                out.append("'");
            }
            break;
        case FieldType::DateTime:
            out.append(" dt:type='dateTime' rs:dbtype='variantdate' dt:maxLength='16' rs:fixedlength='true'");
            break;
        case FieldType::Boolean: out.append(" dt:type='boolean' dt:maxLength='2' rs:fixedlength='true'"); break;
        }
        out.append("/>\n\t\t</s:AttributeType>\n");
    }
    out.append("\t\t<s:extends type='rs:rowbase'/>\n"
               "\t</s:ElementType>\n"
               "</s:Schema>\n");
}

} // namespace

namespace RowsetXml {

RecordsetPtr read(const QByteArray &xml, const ReadLimits &limits)
{
    if (xml.size() > limits.maxDocumentBytes) {
        fail(QStringLiteral("记录集 XML 过大（%1 MB，上限 %2 MB）")
                 .arg(megabytes(xml.size()))
                 .arg(megabytes(limits.maxDocumentBytes)));
    }
    return readUtf8(
        utf8Text(xml), [&] { return utf8Text(xml); }, limits);
}

RecordsetPtr read(const QString &xml, const ReadLimits &limits)
{
    QStringView text(xml);
    if (text.startsWith(QChar(0xFEFF)))
        text = text.sliced(1);
    if (text.size() > limits.maxDocumentBytes) {
        fail(QStringLiteral("记录集 XML 过大（%1 MB，上限 %2 MB）")
                 .arg(megabytes(text.size()))
                 .arg(megabytes(limits.maxDocumentBytes)));
    }
    return readUtf8(
        text.toUtf8(), [&] { return text.toUtf8(); }, limits);
}

QByteArray write(const Recordset &recordset)
{
    const RecordsetPtr rows = recordset.clone(); // natural order, no filter
    const QList<FieldDef> fields = rows->fields();
    const std::vector<QString> names = xmlNames(fields);

    // " name='" for every column, so that a row is a run of appends.
    std::vector<std::string> openers;
    openers.reserve(names.size());
    for (const QString &name : names)
        openers.push_back(" " + name.toStdString() + "='");

    const qsizetype count = rows->recordCount();
    Output out(4096 + count * (16 + fields.size() * 24));
    writeSchema(out, fields, names);
    out.append("<rs:data>\n");
    const int columns = int(fields.size());
    for (qsizetype i = 0; i < count; ++i) {
        const Bookmark row = rows->rowAt(i);
        out.append("\t<z:row");
        for (int c = 0; c < columns; ++c) {
            if (rows->isNullAt(row, c))
                continue;
            out.append(openers[size_t(c)]);
            switch (fields[c].type) {
            case FieldType::Integer: out.appendInteger(qint64(rows->numberAt(row, c))); break;
            case FieldType::BigInt: out.appendInteger(rows->valueAt(row, c).toLongLong()); break;
            case FieldType::Double: out.appendNumber(rows->numberAt(row, c)); break;
            case FieldType::Currency: out.appendCurrency(rows->store().column(c).cells[size_t(row)].integer); break;
            case FieldType::Numeric: out.appendDecimal(rows->decimalAt(row, c)); break;
            case FieldType::Text: out.appendEscaped(rows->textAt(row, c)); break;
            case FieldType::DateTime: out.appendDateTime(DateTime(rows->numberAt(row, c))); break;
            case FieldType::Boolean: out.append(rows->valueAt(row, c).toBool() ? "True" : "False"); break;
            case FieldType::Variant: out.appendEscaped(Variant::toText(rows->valueAt(row, c))); break;
            }
            out.append("'");
        }
        out.append("/>\n");
    }
    out.append("</rs:data>\n</xml>\n");
    return out.take();
}

} // namespace RowsetXml
