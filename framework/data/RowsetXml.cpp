#include "RowsetXml.h"

#include "DataError.h"
#include "DateTime.h"
#include "Variant.h"

#include <QDate>
#include <QSet>
#include <QStringDecoder>
#include <QTime>

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr std::string_view kSchemaNs = "uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882";
constexpr std::string_view kDatatypeNs = "uuid:C2F41010-65B3-11d1-A29F-00AA00C14882";
constexpr std::string_view kRowsetNs = "urn:schemas-microsoft-com:rowset";
constexpr std::string_view kRowNs = "#RowsetSchema";

[[noreturn]] void fail(const QString &message)
{
    throw DataError(message);
}

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

std::string_view trimmed(std::string_view text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Input text: every encoding is turned into one mutable UTF-8 buffer for pugixml.

QByteArray decodeWith(QStringDecoder &decoder, QByteArrayView bytes, const QString &encodingName)
{
    const QString text = decoder(bytes);
    if (decoder.hasError())
        fail(QStringLiteral("记录集 XML 不是有效的 %1 文本").arg(encodingName));
    return text.toUtf8();
}

// The encoding named by an XML declaration at the very start, or empty.
std::string declaredEncoding(QByteArrayView bytes)
{
    const std::string_view text(bytes.data(), size_t(bytes.size()));
    if (!text.starts_with("<?xml"))
        return {};
    const size_t end = text.find("?>");
    const std::string_view declaration = text.substr(0, end);
    size_t at = declaration.find("encoding");
    if (at == std::string_view::npos)
        return {};
    at = declaration.find_first_not_of(" \t\r\n", at + 8);
    if (at == std::string_view::npos || declaration[at] != '=')
        return {};
    at = declaration.find_first_not_of(" \t\r\n", at + 1);
    if (at == std::string_view::npos || (declaration[at] != '"' && declaration[at] != '\''))
        return {};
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
        fail(QStringLiteral("记录集 XML 声明的编码“%1”不受支持").arg(name));
    return decodeWith(decoder, bytes, name);
}

// Namespaces: pugixml keeps qualified names; prefixes are resolved here by URI.

std::string_view prefixOf(std::string_view qualifiedName)
{
    const size_t colon = qualifiedName.find(':');
    return colon == std::string_view::npos ? std::string_view() : qualifiedName.substr(0, colon);
}

std::string_view localOf(std::string_view qualifiedName)
{
    const size_t colon = qualifiedName.find(':');
    return colon == std::string_view::npos ? qualifiedName : qualifiedName.substr(colon + 1);
}

// URI bound to the prefix in the scope of the element; "" for the default namespace
// when none is declared; null when the prefix is not declared.
const char *namespaceUri(pugi::xml_node element, std::string_view prefix)
{
    std::string attributeName = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
    for (pugi::xml_node node = element; node && node.type() == pugi::node_element; node = node.parent()) {
        if (pugi::xml_attribute declaration = node.attribute(attributeName.c_str()))
            return declaration.value();
    }
    return prefix.empty() ? "" : nullptr;
}

bool isElement(pugi::xml_node node, std::string_view uri, std::string_view local)
{
    if (node.type() != pugi::node_element)
        return false;
    const std::string_view name = node.name();
    if (localOf(name) != local)
        return false;
    const char *bound = namespaceUri(node, prefixOf(name));
    return bound && std::string_view(bound) == uri;
}

pugi::xml_node childElement(pugi::xml_node parent, std::string_view uri, std::string_view local)
{
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (isElement(child, uri, local))
            return child;
    }
    return {};
}

// Value of a namespace-qualified attribute, or null.
const char *qualifiedAttribute(pugi::xml_node element, std::string_view uri, std::string_view local)
{
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        const std::string_view name = attribute.name();
        const std::string_view prefix = prefixOf(name);
        if (prefix.empty() || prefix == "xmlns" || localOf(name) != local)
            continue;
        const char *bound = namespaceUri(element, prefix);
        if (bound && std::string_view(bound) == uri)
            return attribute.value();
    }
    return nullptr;
}

// An attribute on the datatype element, else on the attribute type itself.
const char *facet(pugi::xml_node datatype, pugi::xml_node attributeType, std::string_view uri, std::string_view local)
{
    if (datatype) {
        if (const char *value = qualifiedAttribute(datatype, uri, local))
            return value;
    }
    return qualifiedAttribute(attributeType, uri, local);
}

bool flagValue(const char *value)
{
    if (!value)
        return false;
    const std::string_view text = trimmed(value);
    return equalsIgnoringCase(text, "true") || text == "1" || text == "-1";
}

enum class ValueKind { Int32, Int64, Double, Text, Hex, Date, Bool };

struct Column
{
    std::string xmlName;
    int number = 0; // rs:number; 0 when absent
    FieldDef def;
    ValueKind kind = ValueKind::Text;
};

int integerFacet(const char *value, const QString &what, const QString &column)
{
    if (!value)
        return 0;
    const std::string_view text = trimmed(value);
    long long number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || number < 0)
        fail(QStringLiteral("记录集 XML 中字段“%1”的 %2“%3”不是非负整数").arg(column, what, fromUtf8(value)));
    return int(std::min<long long>(number, std::numeric_limits<int>::max()));
}

void assignType(Column &column, const char *dtType, const char *dbType, int maxLength)
{
    const QString &name = column.def.name;
    if (!dtType) {
        column.def.type = FieldType::Text;
        column.kind = ValueKind::Text;
        column.def.size = maxLength;
        return;
    }
    const std::string_view type = trimmed(dtType);
    const bool currency = dbType && equalsIgnoringCase(trimmed(dbType), "currency");
    auto is = [&](std::initializer_list<std::string_view> names) {
        return std::any_of(names.begin(), names.end(), [&](std::string_view n) { return equalsIgnoringCase(type, n); });
    };
    if (is({"number"}) || (currency && is({"i8"}))) {
        column.def.type = currency ? FieldType::Currency : FieldType::Numeric;
        column.kind = ValueKind::Double;
    } else if (is({"fixed.14.4"})) {
        column.def.type = FieldType::Currency;
        column.kind = ValueKind::Double;
    } else if (is({"int", "i4", "i2", "i1", "ui1", "ui2"})) {
        column.def.type = FieldType::Integer;
        column.kind = ValueKind::Int32;
    } else if (is({"i8", "ui4", "ui8"})) {
        column.def.type = FieldType::BigInt;
        column.kind = ValueKind::Int64;
    } else if (is({"float", "r8", "r4"})) {
        column.def.type = FieldType::Double;
        column.kind = ValueKind::Double;
    } else if (is({"string", "char", "uuid"})) {
        column.def.type = FieldType::Text;
        column.kind = ValueKind::Text;
        column.def.size = maxLength;
    } else if (is({"bin.hex"})) {
        column.def.type = FieldType::Text;
        column.kind = ValueKind::Hex;
        column.def.size =
            maxLength > std::numeric_limits<int>::max() / 2 ? std::numeric_limits<int>::max() : maxLength * 2;
    } else if (is({"dateTime", "date", "time", "dateTime.tz", "time.tz"})) {
        column.def.type = FieldType::DateTime;
        column.kind = ValueKind::Date;
    } else if (is({"boolean"})) {
        column.def.type = FieldType::Boolean;
        column.kind = ValueKind::Bool;
    } else {
        fail(QStringLiteral("记录集 XML 中字段“%1”的数据类型 dt:type=“%2”不受支持").arg(name, fromUtf8(type)));
    }
}

Column readColumn(pugi::xml_node attributeType)
{
    Column column;
    column.xmlName = attributeType.attribute("name").value();
    if (column.xmlName.empty())
        fail(QStringLiteral("记录集 XML 的 s:AttributeType 缺少 name"));
    const char *realName = qualifiedAttribute(attributeType, kRowsetNs, "name");
    column.def.name = fromUtf8(realName ? realName : column.xmlName);
    const char *number = qualifiedAttribute(attributeType, kRowsetNs, "number");
    column.number = number ? integerFacet(number, QStringLiteral("rs:number"), column.def.name) : 0;
    column.def.hidden = flagValue(qualifiedAttribute(attributeType, kRowsetNs, "hidden"));
    column.def.key = flagValue(qualifiedAttribute(attributeType, kRowsetNs, "keycolumn"));

    const pugi::xml_node datatype = childElement(attributeType, kSchemaNs, "datatype");
    const int maxLength = integerFacet(facet(datatype, attributeType, kDatatypeNs, "maxLength"),
                                       QStringLiteral("dt:maxLength"), column.def.name);
    assignType(column, facet(datatype, attributeType, kDatatypeNs, "type"),
               facet(datatype, attributeType, kRowsetNs, "dbtype"), maxLength);
    if (column.def.type == FieldType::Numeric) {
        column.def.precision = integerFacet(facet(datatype, attributeType, kRowsetNs, "precision"),
                                            QStringLiteral("rs:precision"), column.def.name);
        column.def.scale = integerFacet(facet(datatype, attributeType, kRowsetNs, "scale"), QStringLiteral("rs:scale"),
                                        column.def.name);
    }
    return column;
}

struct Schema
{
    std::vector<Column> columns; // in rs:number order
    std::string rowLocalName;
};

Schema readSchema(pugi::xml_node schemaNode)
{
    pugi::xml_node rowType;
    std::unordered_map<std::string_view, pugi::xml_node> sharedTypes; // declared at Schema level
    for (pugi::xml_node child = schemaNode.first_child(); child; child = child.next_sibling()) {
        if (isElement(child, kSchemaNs, "ElementType")) {
            if (!rowType || std::string_view(child.attribute("name").value()) == "row")
                rowType = child;
        } else if (isElement(child, kSchemaNs, "AttributeType")) {
            sharedTypes.emplace(child.attribute("name").value(), child);
        }
    }
    if (!rowType)
        fail(QStringLiteral("记录集 XML 的 s:Schema 中没有 s:ElementType"));
    Schema schema;
    schema.rowLocalName = rowType.attribute("name").value();
    if (schema.rowLocalName.empty())
        fail(QStringLiteral("记录集 XML 的 s:ElementType 缺少 name"));

    for (pugi::xml_node child = rowType.first_child(); child; child = child.next_sibling()) {
        if (isElement(child, kSchemaNs, "AttributeType")) {
            schema.columns.push_back(readColumn(child));
        } else if (isElement(child, kSchemaNs, "attribute")) {
            const char *type = child.attribute("type").value();
            const auto shared = sharedTypes.find(type);
            if (shared == sharedTypes.end())
                fail(QStringLiteral("记录集 XML 的 s:attribute 引用了未声明的列“%1”").arg(fromUtf8(type)));
            schema.columns.push_back(readColumn(shared->second));
        } else if (isElement(child, kSchemaNs, "ElementType")) {
            fail(QStringLiteral("不支持层次记录集（记录集 XML 的行类型中含有子记录集“%1”）")
                     .arg(fromUtf8(child.attribute("name").value())));
        }
    }
    // Column order follows rs:number; columns without one come after, in document order.
    std::stable_sort(schema.columns.begin(), schema.columns.end(), [](const Column &a, const Column &b) {
        const int na = a.number > 0 ? a.number : std::numeric_limits<int>::max();
        const int nb = b.number > 0 ? b.number : std::numeric_limits<int>::max();
        return na < nb;
    });
    for (size_t i = 0; i < schema.columns.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            if (schema.columns[i].xmlName == schema.columns[j].xmlName)
                fail(QStringLiteral("记录集 XML 中列名“%1”重复").arg(fromUtf8(schema.columns[i].xmlName)));
        }
    }
    return schema;
}

bool parseDigits(const char *&p, const char *end, int count, int &value)
{
    value = 0;
    for (int i = 0; i < count; ++i, ++p) {
        if (p == end || *p < '0' || *p > '9')
            return false;
        value = value * 10 + (*p - '0');
    }
    return true;
}

// yyyy-mm-dd, yyyy-mm-ddThh:mm:ss[.fff][Z|+hh:mm|-hh:mm] or hh:mm:ss[.fff] (day 0).
// The zone is dropped: dates are wall-clock values.
bool parseDateTime(std::string_view text, DateTime &result)
{
    const char *p = text.data();
    const char *end = p + text.size();
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, msec = 0;
    bool hasDate = false;
    bool separated = false; // a 'T' or blank after the date: a time must follow
    if (text.size() >= 10 && text[4] == '-') {
        if (!parseDigits(p, end, 4, year) || *p++ != '-' || !parseDigits(p, end, 2, month) || p == end || *p++ != '-'
            || !parseDigits(p, end, 2, day))
            return false;
        if (!QDate::isValid(year, month, day))
            return false;
        hasDate = true;
        if (p != end && (*p == 'T' || *p == ' ')) {
            ++p;
            separated = true;
        } else if (p != end && *p != 'Z' && *p != '+' && *p != '-') {
            return false;
        }
    }
    const bool hasTime = p + 2 < end && p[2] == ':';
    if (separated && !hasTime)
        return false;
    if (hasTime) {
        if (!parseDigits(p, end, 2, hour) || *p++ != ':' || !parseDigits(p, end, 2, minute))
            return false;
        if (p != end && *p == ':') {
            ++p;
            if (!parseDigits(p, end, 2, second))
                return false;
            if (p != end && *p == '.') {
                ++p;
                int digits = 0;
                for (; p != end && *p >= '0' && *p <= '9'; ++p, ++digits) {
                    if (digits < 3)
                        msec = msec * 10 + (*p - '0');
                }
                if (digits == 0)
                    return false;
                for (int i = digits; i < 3; ++i)
                    msec *= 10;
            }
        }
        if (hour > 23 || minute > 59 || second > 59) {
            if (!(hour == 24 && minute == 0 && second == 0 && msec == 0))
                return false;
        }
    } else if (!hasDate) {
        return false;
    }
    if (p != end) {
        if (*p == 'Z') {
            ++p;
        } else if (*p == '+' || *p == '-') {
            ++p;
            int zh = 0, zm = 0;
            if (!parseDigits(p, end, 2, zh) || p == end || *p++ != ':' || !parseDigits(p, end, 2, zm))
                return false;
        }
        if (p != end)
            return false;
    }
    if (hour == 24) {
        const QDate next = QDate(year, month, day).addDays(1);
        year = next.year();
        month = next.month();
        day = next.day();
        hour = 0;
    }
    result = DateTime::fromParts(year, month, day, hour, minute, second, msec);
    return true;
}

bool parseBool(std::string_view text, bool &result)
{
    if (equalsIgnoringCase(text, "true") || text == "1" || text == "-1") {
        result = true;
        return true;
    }
    if (equalsIgnoringCase(text, "false") || text == "0") {
        result = false;
        return true;
    }
    return false;
}

bool parseDouble(std::string_view text, double &result)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return false;
    const char first = text.front() == '-' ? (text.size() > 1 ? text[1] : '\0') : text.front();
    if (!((first >= '0' && first <= '9') || first == '.'))
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
    return error == std::errc() && end == text.data() + text.size();
}

template <typename T>
bool parseInteger(std::string_view text, T &result)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
    if (error == std::errc() && end == text.data() + text.size())
        return true;
    // An integral value written as a decimal ("5.0", "1E3") is still that integer.
    double real = 0;
    if (error == std::errc::result_out_of_range || !parseDouble(text, real) || real != std::trunc(real)
        || !(real >= double(std::numeric_limits<T>::min()) && real < -double(std::numeric_limits<T>::min())))
        return false;
    result = T(real);
    return true;
}

// Currency as an exact decimal in units of 1/10000, halves of the last unit away from
// zero; false when the text is not a plain decimal (exponents go through double).
bool parseCurrencyUnits(std::string_view text, qint64 &units)
{
    const char *p = text.data();
    const char *end = p + text.size();
    bool negative = false;
    if (p != end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    qint64 whole = 0;
    int digits = 0;
    for (; p != end && *p >= '0' && *p <= '9'; ++p, ++digits) {
        if (whole > 92233720368546LL)
            return false;
        whole = whole * 10 + (*p - '0');
    }
    qint64 fraction = 0;
    int fractionDigits = 0;
    if (p != end && *p == '.') {
        for (++p; p != end && *p >= '0' && *p <= '9'; ++p, ++digits) {
            if (fractionDigits < 4)
                fraction = fraction * 10 + (*p - '0');
            else if (fractionDigits == 4 && *p >= '5')
                ++fraction;
            ++fractionDigits;
        }
    }
    if (p != end || digits == 0)
        return false;
    for (int k = std::min(fractionDigits, 4); k < 4; ++k)
        fraction *= 10;
    units = whole * 10000 + fraction;
    if (negative)
        units = -units;
    return true;
}

bool isHexText(std::string_view text)
{
    if (text.size() % 2 != 0)
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

QString kindName(ValueKind kind)
{
    switch (kind) {
    case ValueKind::Int32: return QStringLiteral("32 位整数");
    case ValueKind::Int64: return QStringLiteral("64 位整数");
    case ValueKind::Double: return QStringLiteral("数值");
    case ValueKind::Date: return QStringLiteral("日期时间");
    case ValueKind::Bool: return QStringLiteral("布尔值");
    case ValueKind::Hex: return QStringLiteral("十六进制数据");
    case ValueKind::Text: break;
    }
    return QStringLiteral("文本");
}

class RowReader
{
public:
    RowReader(const Schema &schema, RecordsetBuilder &builder)
        : m_columns(schema.columns)
        , m_builder(builder)
        , m_values(schema.columns.size(), nullptr)
    {
        for (size_t i = 0; i < m_columns.size(); ++i)
            m_byName.emplace(m_columns[i].xmlName, int(i));
    }

    // Collects the values of a row element: later calls override earlier ones, so an
    // rs:update's changed row lands over its original.
    void collect(pugi::xml_node row)
    {
        int previous = -1;
        for (pugi::xml_attribute attribute = row.first_attribute(); attribute; attribute = attribute.next_attribute()) {
            const char *name = attribute.name();
            int column = previous + 1;
            if (column >= int(m_columns.size()) || !sameName(m_columns[size_t(column)].xmlName, name)) {
                const auto found = m_byName.find(std::string_view(name));
                if (found == m_byName.end())
                    continue; // undeclared attributes are ignored, as ADO does
                column = found->second;
            }
            m_values[size_t(column)] = attribute.value();
            previous = column;
        }
    }

    void commitRow()
    {
        ++m_rowNumber;
        m_builder.addRow();
        for (size_t i = 0; i < m_values.size(); ++i) {
            if (const char *value = m_values[i]) {
                setValue(int(i), value);
                m_values[i] = nullptr;
            }
        }
    }

private:
    // Stops at the first difference, so it never reads past the end of `name`.
    static bool sameName(const std::string &known, const char *name)
    {
        const size_t size = known.size();
        for (size_t i = 0; i < size; ++i) {
            if (known[i] != name[i])
                return false;
        }
        return name[size] == '\0';
    }

    [[noreturn]] void badValue(int column, std::string_view text) const
    {
        const Column &c = m_columns[size_t(column)];
        QString shown = fromUtf8(text);
        if (shown.size() > 60)
            shown = shown.left(60) + QStringLiteral("…");
        fail(QStringLiteral("记录集 XML 第 %1 条记录字段“%2”的值“%3”不是有效的%4")
                 .arg(QString::number(m_rowNumber), c.def.name, shown, kindName(c.kind)));
    }

    void setText(int column, const char *value, size_t length)
    {
        if (m_buffer.size() < length)
            m_buffer.resize(std::max(length, m_buffer.size() * 2));
        char16_t *out = m_buffer.data();
        const unsigned char *p = reinterpret_cast<const unsigned char *>(value);
        const unsigned char *end = p + length;
        while (p != end && *p < 0x80)
            *out++ = char16_t(*p++);
        if (p != end) {
            out = reinterpret_cast<char16_t *>(m_utf8.appendToBuffer(
                reinterpret_cast<QChar *>(out), QByteArrayView(reinterpret_cast<const char *>(p), end - p)));
        }
        m_builder.setText(column, QStringView(m_buffer.data(), out - m_buffer.data()));
    }

    void setValue(int column, const char *value)
    {
        const Column &c = m_columns[size_t(column)];
        switch (c.kind) {
        case ValueKind::Text: setText(column, value, std::strlen(value)); return;
        case ValueKind::Hex: {
            const std::string_view text(value);
            if (!isHexText(text))
                badValue(column, text);
            setText(column, value, text.size());
            return;
        }
        case ValueKind::Int32: {
            const std::string_view text = trimmed(value);
            int number = 0;
            if (!parseInteger(text, number))
                badValue(column, text);
            m_builder.setInt(column, number);
            return;
        }
        case ValueKind::Int64: {
            const std::string_view text = trimmed(value);
            qint64 number = 0;
            if (!parseInteger(text, number))
                badValue(column, text);
            m_builder.setInt(column, number);
            return;
        }
        case ValueKind::Double: {
            const std::string_view text = trimmed(value);
            double number = 0;
            qint64 units = 0;
            if (c.def.type == FieldType::Currency && parseCurrencyUnits(text, units))
                number = double(units) / 10000.0; // the builder scales it back exactly
            else if (!parseDouble(text, number) || !std::isfinite(number))
                badValue(column, text);
            m_builder.setDouble(column, number);
            return;
        }
        case ValueKind::Date: {
            const std::string_view text = trimmed(value);
            DateTime date;
            if (!parseDateTime(text, date))
                badValue(column, text);
            m_builder.setDateTime(column, date);
            return;
        }
        case ValueKind::Bool: {
            const std::string_view text = trimmed(value);
            bool flag = false;
            if (!parseBool(text, flag))
                badValue(column, text);
            m_builder.setBool(column, flag);
            return;
        }
        }
    }

    const std::vector<Column> &m_columns;
    RecordsetBuilder &m_builder;
    std::vector<const char *> m_values; // of the row being read, per column; null = Null
    std::unordered_map<std::string_view, int> m_byName;
    std::vector<char16_t> m_buffer;
    QStringDecoder m_utf8{QStringConverter::Utf8, QStringConverter::Flag::Stateless};
    qsizetype m_rowNumber = 0;
};

// Row elements of rs:data in document order. Pending changes are applied, so the
// record set is what an ADO client sees after opening the file: an rs:insert's rows
// are rows, an rs:update's row is its original with the changed columns over it, an
// rs:delete's rows are gone.
class DataReader
{
public:
    DataReader(pugi::xml_node data, const Schema &schema, RowReader &rows)
        : m_data(data)
        , m_schema(schema)
        , m_rows(rows)
    {
        // The qualified name rows have in rs:data's scope, for a quick test of each row.
        if (std::string_view(namespaceUri(data, {})) == kRowNs) {
            m_rowName = schema.rowLocalName;
            return;
        }
        for (pugi::xml_node node = data; node && node.type() == pugi::node_element; node = node.parent()) {
            for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
                const std::string_view name = a.name();
                if (!name.starts_with("xmlns:"))
                    continue;
                const std::string_view prefix = name.substr(6);
                const char *bound = namespaceUri(data, prefix);
                if (bound && std::string_view(bound) == kRowNs) {
                    m_rowName = std::string(prefix) + ':' + schema.rowLocalName;
                    return;
                }
            }
        }
    }

    void read()
    {
        for (pugi::xml_node child = m_data.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element)
                continue;
            if (isRow(child)) {
                m_rows.collect(child);
                m_rows.commitRow();
            } else if (isElement(child, kRowsetNs, "insert")) {
                readRows(child);
            } else if (isElement(child, kRowsetNs, "update")) {
                readUpdate(child);
            }
            // rs:delete holds rows that are gone; anything else is not ours to read.
        }
    }

private:
    bool isRow(pugi::xml_node node) const
    {
        return (!m_rowName.empty() && m_rowName == node.name()) || isElement(node, kRowNs, m_schema.rowLocalName);
    }

    void readRows(pugi::xml_node parent)
    {
        for (pugi::xml_node row = parent.first_child(); row; row = row.next_sibling()) {
            if (isRow(row)) {
                m_rows.collect(row);
                m_rows.commitRow();
            }
        }
    }

    void readUpdate(pugi::xml_node update)
    {
        bool any = false;
        if (pugi::xml_node original = childElement(update, kRowsetNs, "original")) {
            for (pugi::xml_node row = original.first_child(); row; row = row.next_sibling()) {
                if (isRow(row)) {
                    m_rows.collect(row);
                    any = true;
                    break;
                }
            }
        }
        for (pugi::xml_node row = update.first_child(); row; row = row.next_sibling()) {
            if (isRow(row)) {
                m_rows.collect(row);
                any = true;
                break;
            }
        }
        if (any)
            m_rows.commitRow();
    }

    pugi::xml_node m_data;
    const Schema &m_schema;
    RowReader &m_rows;
    std::string m_rowName; // qualified name of row elements as declared on rs:data's scope
};

int lineOf(const QByteArray &text, ptrdiff_t offset)
{
    offset = std::clamp<ptrdiff_t>(offset, 0, text.size());
    return int(std::count(text.constData(), text.constData() + offset, '\n')) + 1;
}

RecordsetPtr readUtf8(QByteArray text)
{
    const QByteArray original = text; // shares; the parse below detaches its own copy
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer_inplace(text.data(), size_t(text.size()), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        fail(QStringLiteral("记录集 XML 格式错误（第 %1 行）：%2")
                 .arg(lineOf(original, parsed.offset))
                 .arg(QString::fromLatin1(parsed.description())));
    }
    const pugi::xml_node root = document.document_element();
    if (!root)
        fail(QStringLiteral("记录集 XML 没有根元素"));
    if (std::string_view(root.name()) != "xml")
        fail(QStringLiteral("不是记录集 XML：根元素是“%1”，应为“xml”").arg(fromUtf8(root.name())));
    const pugi::xml_node schemaNode = childElement(root, kSchemaNs, "Schema");
    if (!schemaNode)
        fail(QStringLiteral("不是记录集 XML：缺少 s:Schema"));
    const pugi::xml_node data = childElement(root, kRowsetNs, "data");
    if (!data)
        fail(QStringLiteral("不是记录集 XML：缺少 rs:data"));

    const Schema schema = readSchema(schemaNode);
    QList<FieldDef> fields;
    fields.reserve(qsizetype(schema.columns.size()));
    for (const Column &column : schema.columns)
        fields.append(column.def);
    RecordsetBuilder builder(fields);
    qsizetype elements = 0;
    for (pugi::xml_node child = data.first_child(); child; child = child.next_sibling())
        ++elements;
    builder.reserve(elements); // rows, give or take the pending-change sections
    RowReader rows(schema, builder);
    DataReader(data, schema, rows).read();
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
    void commit(char *end) { m_size = end - m_bytes.data(); }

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
        char *out = reserve(24);
        commit(std::to_chars(out, out + 24, value).ptr);
    }

    void appendNumber(double value, bool fixed)
    {
        if (!std::isfinite(value)) {
            append(std::isnan(value) ? "NaN" : value > 0 ? "INF" : "-INF");
            return;
        }
        if (value == 0)
            value = 0; // no "-0"
        char *out = reserve(400);
        const auto result = fixed ? std::to_chars(out, out + 400, value, std::chars_format::fixed)
                                  : std::to_chars(out, out + 400, value);
        commit(result.ptr);
    }

    void appendDateTime(DateTime value)
    {
        const QDate date = value.date();
        const QTime time = value.time();
        char *out = reserve(32);
        const int year = date.year();
        if (year >= 0 && year <= 9999) {
            out = digits(out, year, 4);
        } else {
            out = std::to_chars(out, out + 12, year).ptr;
        }
        *out++ = '-';
        out = digits(out, date.month(), 2);
        *out++ = '-';
        out = digits(out, date.day(), 2);
        *out++ = 'T';
        out = digits(out, time.hour(), 2);
        *out++ = ':';
        out = digits(out, time.minute(), 2);
        *out++ = ':';
        out = digits(out, time.second(), 2);
        if (const int msec = time.msec()) {
            *out++ = '.';
            out = digits(out, msec, 3);
        }
        commit(out);
    }

    QByteArray take()
    {
        m_bytes.resize(m_size);
        return std::move(m_bytes);
    }

private:
    static char *digits(char *out, int value, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            out[i] = char('0' + value % 10);
            value /= 10;
        }
        return out + count;
    }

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
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (isPlainXmlName(fields[i].name) && !used.contains(fields[i].name)) {
            names[size_t(i)] = fields[i].name;
            used.insert(fields[i].name);
        }
    }
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (!names[size_t(i)].isEmpty())
            continue;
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

RecordsetPtr read(const QByteArray &xml)
{
    return readUtf8(utf8Text(xml));
}

RecordsetPtr read(const QString &xml)
{
    QStringView text(xml);
    if (text.startsWith(QChar(0xFEFF)))
        text = text.sliced(1);
    return readUtf8(text.toUtf8());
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
            case FieldType::Double: out.appendNumber(rows->numberAt(row, c), false); break;
            case FieldType::Currency:
            case FieldType::Numeric: out.appendNumber(rows->numberAt(row, c), true); break;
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
