#include "Variant.h"

#include "DataError.h"
#include "DateTime.h"
#include "Decimal.h"
#include "DisplayFormat.h"
#include "ValueParser.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace Variant {

namespace {

bool isDecimal(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<Decimal>();
}

// Bool is left out on purpose: the converters give it -1 for true, whereas QVariant's own
// conversion gives 1.
bool isIntegerType(int id)
{
    switch (id) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return true;
    default: return false;
    }
}

// The kind of a value in the users' words: the message reaches the screen.
QString typeLabel(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<DateTime>())
        return u"日期"_s;
    if (isDecimal(v))
        return u"数值"_s;
    const int id = v.metaType().id();
    if (isIntegerType(id))
        return u"整数"_s;
    switch (id) {
    case QMetaType::QString: return u"文本"_s;
    case QMetaType::Bool: return u"布尔"_s;
    case QMetaType::Double:
    case QMetaType::Float: return u"浮点数"_s;
    case QMetaType::QVariantList: return u"数组"_s;
    default: return u"对象"_s;
    }
}

// Being noreturn, it can end a conversion function without a return statement after it. Null gets
// its own message, because toText would put an empty text between the quotes.
[[noreturn]] void cannotConvert(const QVariant &v, const QString &target)
{
    if (isNull(v))
        throw DataError(u"无法将空值转换为%1"_s.arg(target));
    throw DataError(u"无法将%1类型的值“%2”转换为%3"_s.arg(typeLabel(v), DataError::excerpt(toText(v)), target));
}

// Integer text: leading blanks, an optional sign, then decimal digits. Hexadecimal
// ("$1F", "0x1F") is no number here: a workbook's "$10" is not 16.
bool parseIntegerText(QStringView text, qint64 &out)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    text = text.mid(i);
    if (text.isEmpty())
        return false;
    bool negative = false;
    if (text[0] == u'-' || text[0] == u'+') {
        negative = text[0] == u'-';
        text = text.mid(1);
    }
    // toLongLong accepts a sign itself, so without this digit test "--5" would pass and come out
    // as 5.
    if (text.isEmpty() || !text[0].isDigit())
        return false;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        return false;
    out = negative ? -value : value;
    return true;
}

bool parseFloatText(QStringView text, double &out)
{
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    bool ok = false;
    out = trimmed.toDouble(&ok);
    return ok && std::isfinite(out);
}

// Expects a value already rounded to a whole number; `v` serves only the error message.
int checkedInt(double rounded, const QVariant &v)
{
    // The test is written as a negated "in range" so that NaN, which fails both comparisons, is
    // refused as well. 2147483647 passes and 2147483648 raises.
    if (!(rounded >= std::numeric_limits<int>::min() && rounded <= std::numeric_limits<int>::max()))
        cannotConvert(v, u"整数"_s);
    return static_cast<int>(rounded);
}

} // namespace

QVariant null()
{
    return QVariant();
}

// Narrower than QVariant::isNull: a QVariant holding a null QString is valid, so here it counts as
// an empty text, not as Null.
bool isNull(const QVariant &v)
{
    return !v.isValid() || v.metaType().id() == QMetaType::Nullptr;
}

QVariant array(const QVariantList &items)
{
    return QVariant(items);
}

bool isArray(const QVariant &v)
{
    return v.metaType().id() == QMetaType::QVariantList;
}

bool isNumber(const QVariant &v)
{
    const int id = v.metaType().id();
    return isIntegerType(id) || id == QMetaType::Double || id == QMetaType::Float || isDecimal(v);
}

bool isDateTime(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<DateTime>();
}

QString shortestText(double value)
{
    // Negative zero compares equal to 0 and so also gives "0" rather than "-0".
    if (value == 0)
        return u"0"_s;
    char buffer[64];
    const double magnitude = std::fabs(value);
    // Plain digits are used from 1e-9 up to but not including 1e17, which keeps the text well
    // within the 64 characters. Outside that range the general form may use an exponent: 1e17
    // gives "1e+17". NaN fails both comparisons and also takes the general form.
    const auto format = (magnitude >= 1e-9 && magnitude < 1e17) ? std::chars_format::fixed : std::chars_format::general;
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString toText(const QVariant &v)
{
    if (isNull(v))
        return QString();
    if (isDateTime(v))
        return DisplayFormat::dateTimeText(v.value<DateTime>().days());
    const int id = v.metaType().id();
    if (id == QMetaType::Double || id == QMetaType::Float)
        return shortestText(v.toDouble());
    if (isDecimal(v))
        return v.value<Decimal>().toString();
    if (id == QMetaType::Bool)
        return v.toBool() ? u"True"_s : u"False"_s;
    // Elements go through the same rules recursively, and Null leaves an empty place: 1, Null, 2
    // gives "1,,2".
    if (isArray(v)) {
        QStringList parts;
        for (const QVariant &item : v.toList())
            parts << toText(item);
        return parts.join(u',');
    }
    return v.toString();
}

int toInt(const QVariant &v)
{
    if (isNull(v) || isArray(v))
        cannotConvert(v, u"整数"_s);
    const int id = v.metaType().id();
    if (id == QMetaType::Bool)
        return v.toBool() ? -1 : 0;
    if (isIntegerType(id)) {
        const qlonglong value = v.toLongLong();
        return checkedInt(static_cast<double>(value), v);
    }
    // nearbyint follows the current rounding mode, by default half to even: 2.5 gives 2 and 3.5
    // gives 4.
    if (id == QMetaType::Double || id == QMetaType::Float)
        return checkedInt(std::nearbyint(v.toDouble()), v);
    if (isDecimal(v)) {
        // An empty result means there is no 64-bit whole number to check, so it raises just like a
        // value outside the int range.
        const std::optional<qint64> whole = v.value<Decimal>().roundedToInt64();
        if (!whole)
            cannotConvert(v, u"整数"_s);
        return checkedInt(static_cast<double>(*whole), v);
    }
    if (isDateTime(v))
        return checkedInt(std::nearbyint(v.value<DateTime>().days()), v);
    const QString text = v.toString();
    qint64 integer = 0;
    // Whole-number text is tried first; text such as "1e3" or "2.5" fails there and is read as a
    // double, giving 1000 and 2.
    if (parseIntegerText(text, integer))
        return checkedInt(static_cast<double>(integer), v);
    double real = 0;
    if (parseFloatText(text, real))
        return checkedInt(std::nearbyint(real), v);
    cannotConvert(v, u"整数"_s);
}

// Only DataError is turned into the fallback; other exceptions pass through.
int toIntDef(const QVariant &v, int fallback)
{
    try {
        return toInt(v);
    } catch (const DataError &) {
        return fallback;
    }
}

double toDouble(const QVariant &v)
{
    if (isNull(v) || isArray(v))
        cannotConvert(v, u"浮点数"_s);
    if (isDateTime(v))
        return v.value<DateTime>().days();
    const int id = v.metaType().id();
    // Must come before the text path, and gives -1 so that true has the same value here as in
    // toInt and toDecimal.
    if (id == QMetaType::Bool)
        return v.toBool() ? -1 : 0;
    if (isDecimal(v))
        return v.value<Decimal>().toDouble();
    if (isNumber(v))
        return v.toDouble();
    double real = 0;
    if (parseFloatText(v.toString(), real))
        return real;
    cannotConvert(v, u"浮点数"_s);
}

Decimal toDecimal(const QVariant &v)
{
    if (isNull(v) || isArray(v))
        cannotConvert(v, u"数值"_s);
    if (isDecimal(v))
        return v.value<Decimal>();
    const int id = v.metaType().id();
    if (id == QMetaType::Bool)
        return Decimal::fromInteger(v.toBool() ? -1 : 0);
    // Unsigned 64-bit values go first through fromParts, since the signed path below cannot hold
    // values above 9223372036854775807.
    if (id == QMetaType::ULongLong || id == QMetaType::ULong) {
        if (const std::optional<Decimal> d = Decimal::fromParts(v.toULongLong(), 0))
            return *d;
    }
    if (isIntegerType(id))
        return Decimal::fromInteger(v.toLongLong());
    if (id == QMetaType::Double || id == QMetaType::Float || isDateTime(v)) {
        if (const std::optional<Decimal> d = Decimal::fromDouble(toDouble(v)))
            return *d;
        cannotConvert(v, u"数值"_s);
    }
    Decimal d;
    // Text is read by ValueParser rather than as a double, which would lose digits beyond about
    // 17. Wrong form and out of range raise the same error.
    if (ValueParser::parseDecimal(v.toString(), d) != ValueParser::Status::Ok)
        cannotConvert(v, u"数值"_s);
    return d;
}

bool toBool(const QVariant &v)
{
    if (isNull(v) || isArray(v))
        cannotConvert(v, u"布尔值"_s);
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool();
    if (isNumber(v) || isDateTime(v))
        return toDouble(v) != 0;
    const QString text = v.toString().trimmed();
    if (text.compare(u"true"_s, Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(u"false"_s, Qt::CaseInsensitive) == 0)
        return false;
    // Any other text must be a finite number: "0.0" is false, "2" is true, and an empty text
    // raises.
    double real = 0;
    if (parseFloatText(text, real))
        return real != 0;
    cannotConvert(v, u"布尔值"_s);
}

// Not transitive: the texts "1" and "01" both equal the number 1 but not each other. It therefore
// cannot serve as the equality of a hash or a sorted key.
bool sameNodeId(const QVariant &a, const QVariant &b)
{
    const bool nullA = isNull(a);
    const bool nullB = isNull(b);
    if (nullA || nullB)
        return nullA && nullB;
    if (isArray(a) || isArray(b)) {
        if (!isArray(a) || !isArray(b))
            return false;
        const QVariantList la = a.toList();
        const QVariantList lb = b.toList();
        if (la.size() != lb.size())
            return false;
        for (qsizetype i = 0; i < la.size(); ++i) {
            if (!sameNodeId(la[i], lb[i]))
                return false;
        }
        return true;
    }
    // Dates and Booleans count as numbers here, so true equals -1 and a date equals its day count.
    const bool numA = isNumber(a) || isDateTime(a) || a.metaType().id() == QMetaType::Bool;
    const bool numB = isNumber(b) || isDateTime(b) || b.metaType().id() == QMetaType::Bool;
    // Exact numbers compare exactly, so that keys of many digits stay apart.
    const auto exact = [](const QVariant &v) -> std::optional<Decimal> {
        if (isDecimal(v))
            return v.value<Decimal>();
        if (isIntegerType(v.metaType().id()))
            return Decimal::fromInteger(v.toLongLong());
        return std::nullopt;
    };
    if (numA && numB) {
        const std::optional<Decimal> exactA = exact(a);
        const std::optional<Decimal> exactB = exact(b);
        // As doubles, 9007199254740992 and 9007199254740993 would be equal; as Decimals they
        // differ. If either side is a double, a date or a Boolean, both are compared as doubles.
        if (exactA && exactB)
            return *exactA == *exactB;
        return toDouble(a) == toDouble(b);
    }
    if (numA != numB) {
        double other = 0;
        const QVariant &text = numA ? b : a;
        const QVariant &number = numA ? a : b;
        return parseFloatText(text.toString(), other) && other == toDouble(number);
    }
    return a.toString() == b.toString();
}

} // namespace Variant
