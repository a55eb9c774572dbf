#include "Decimal.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Indexed by exponent, up to 10^kMaxDigits itself, which serves as the exclusive bound for
// mantissas. Code that indexes it must check the shift first.
constexpr std::array<DecimalMantissa, Decimal::kMaxDigits + 1> kPowers = [] {
    std::array<DecimalMantissa, Decimal::kMaxDigits + 1> powers{};
    powers[0] = 1;
    for (size_t i = 1; i < powers.size(); ++i)
        powers[i] = powers[i - 1] * 10;
    return powers;
}();

// 10^22 is the largest power of ten that a double holds exactly, which is why the table stops
// there.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

DecimalMantissa magnitude(DecimalMantissa m)
{
    return m < 0 ? -m : m;
}

int digitsOf(DecimalMantissa m)
{
    m = magnitude(m);
    int digits = 1;
    // The digit test comes first so that kPowers is not read past its end. Zero counts as one
    // digit, and 100 passes 10 and 100 but not 1000, giving 3.
    while (digits <= Decimal::kMaxDigits && m >= kPowers[digits])
        ++digits;
    return digits;
}

// Decimal digits of 0 <= m < 10^38, most significant first; answers the end.
char *writeDigits(char *out, DecimalMantissa m)
{
    if (m <= std::numeric_limits<quint64>::max())
        return std::to_chars(out, out + 20, quint64(m)).ptr;
    constexpr quint64 kSplit = 10000000000000000000ull; // 10^19
    const quint64 high = quint64(m / kSplit);
    const quint64 low = quint64(m % kSplit);
    if (high == 0)
        return std::to_chars(out, out + 20, low).ptr;
    out = std::to_chars(out, out + 20, high).ptr;
    char buffer[20];
    const char *end = std::to_chars(buffer, buffer + 20, low).ptr;
    const ptrdiff_t length = end - buffer;
    // The low part must fill 19 places or its leading zeros would be lost: 5*10^19 + 7 splits into
    // 5 and 7 and is written as 5, eighteen zeros and 7.
    std::memset(out, '0', size_t(19 - length));
    std::memcpy(out + (19 - length), buffer, size_t(length));
    return out + 19;
}

// Registers the conversions that QVariant::toDouble, toString and friends use.
[[maybe_unused]] const bool kConvertersRegistered = [] {
    QMetaType::registerConverter<Decimal, double>(&Decimal::toDouble);
    QMetaType::registerConverter<Decimal, QString>(&Decimal::toString);
    // The integer conversions round halves to even and give 0 for a value outside the target's
    // range.
    QMetaType::registerConverter<Decimal, qlonglong>(
        [](const Decimal &d) { return qlonglong(d.roundedToInt64().value_or(0)); });
    QMetaType::registerConverter<Decimal, int>([](const Decimal &d) {
        const qint64 v = d.roundedToInt64().value_or(0);
        return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max() ? int(v) : 0;
    });
    QMetaType::registerConverter<Decimal, bool>([](const Decimal &d) { return !d.isZero(); });
    return true;
}();

} // namespace

Decimal Decimal::fromInteger(qint64 value)
{
    // Dereferenced without a test: a qint64 has at most 19 digits, and stripping zeros raises the
    // exponent to 18 at most, which kMaxExponent has to admit.
    return *fromParts(value, 0);
}

Decimal Decimal::fromCurrencyUnits(qint64 units)
{
    // A unit is a ten-thousandth, so 15000 units become 15 with exponent -1, that is 1.5.
    return *fromParts(units, -4);
}

std::optional<Decimal> Decimal::fromParts(DecimalMantissa mantissa, int exponent)
{
    if (magnitude(mantissa) >= kPowers[kMaxDigits])
        return std::nullopt;
    // Zero must leave here, since the loops below would divide it by ten forever.
    if (mantissa == 0)
        return Decimal();
    if (mantissa >= std::numeric_limits<qint64>::min() && mantissa <= std::numeric_limits<qint64>::max()) {
        qint64 narrow = qint64(mantissa); // 64-bit division is much the cheaper
        while (narrow % 10 == 0) {
            narrow /= 10;
            ++exponent;
        }
        mantissa = narrow;
    } else {
        while (mantissa % 10 == 0) {
            mantissa /= 10;
            ++exponent;
        }
    }
    // Checked after the zeros are stripped, because that raises the exponent: 1200 with exponent
    // -2 becomes 12 with exponent 0.
    if (exponent < kMinExponent || exponent > kMaxExponent)
        return std::nullopt;
    return Decimal(mantissa, exponent);
}

std::optional<Decimal> Decimal::fromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    if (value == std::trunc(value) && std::fabs(value) < 9007199254740992.0)
        return fromInteger(qint64(value));
    char buffer[64];
    // Without a precision, to_chars writes the shortest digits that read back as the same double,
    // so 0.1 becomes 1 with exponent -1 and not its long binary expansion.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    // d[.ddd]e±XX: at most 17 digits, so the mantissa fits in 64 bits.
    const char *p = buffer;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    qint64 mantissa = 0;
    int fraction = 0;
    bool afterPoint = false;
    for (; p != result.ptr && *p != 'e'; ++p) {
        if (*p == '.') {
            afterPoint = true;
            continue;
        }
        mantissa = mantissa * 10 + (*p - '0');
        fraction += afterPoint;
    }
    int exponent = 0;
    // from_chars does not accept a plus sign, so it is stepped over. For 1234.5 the text is
    // 1.2345e+03: mantissa 12345, four digits after the point, exponent 3 - 4 = -1.
    if (p != result.ptr)
        std::from_chars(p + (p[1] == '+' ? 2 : 1), result.ptr, exponent);
    return fromParts(negative ? -mantissa : mantissa, exponent - fraction);
}

std::optional<Decimal> Decimal::sum(const Decimal &a, const Decimal &b)
{
    if (a.isZero())
        return b;
    if (b.isZero())
        return a;
    // Both mantissas brought to the smaller exponent; each stays below 10^38 only while
    // the shift and its digits fit.
    const Decimal &fine = a.m_exponent <= b.m_exponent ? a : b;
    const Decimal &coarse = &fine == &a ? b : a;
    // For 20 + 1.5 the operands are 2 with exponent 1 and 15 with exponent -1. The shift is 2, the
    // total 200 + 15 = 215, and the result 21.5.
    const int shift = coarse.m_exponent - fine.m_exponent;
    // Gives up instead of rounding; the check also keeps the shift inside kPowers and the product
    // below 10^kMaxDigits.
    if (shift + coarse.digitCount() > kMaxDigits)
        return std::nullopt;
    // Two 38-digit mantissas of one sign can pass the 128 bits; such a sum has 39 digits.
    DecimalMantissa total = 0;
    if (__builtin_add_overflow(coarse.m_mantissa * kPowers[shift], fine.m_mantissa, &total))
        return std::nullopt;
    return fromParts(total, fine.m_exponent);
}

int Decimal::digitCount() const
{
    return digitsOf(m_mantissa);
}

double Decimal::toDouble() const
{
    // Both factors exact: one correctly rounded operation.
    constexpr DecimalMantissa kExactMantissa = DecimalMantissa(1) << 53;
    if (magnitude(m_mantissa) <= kExactMantissa && m_exponent >= -22 && m_exponent <= 22) {
        const double m = double(m_mantissa);
        return m_exponent < 0 ? m / kExactPowers[-m_exponent] : m * kExactPowers[m_exponent];
    }
    // Otherwise the number is written as digits and exponent, such as 123e-30, and parsed back, so
    // that rounding happens once.
    char buffer[64];
    char *out = buffer;
    if (m_mantissa < 0)
        *out++ = '-';
    out = writeDigits(out, magnitude(m_mantissa));
    *out++ = 'e';
    out = std::to_chars(out, buffer + sizeof buffer, m_exponent).ptr;
    double value = 0;
    std::from_chars(buffer, out, value);
    return value;
}

std::optional<qint64> Decimal::toInt64() const
{
    // With trailing zeros stripped, a negative exponent means a real fraction, so 1.5 gives
    // nullopt. The digit limit keeps the multiplication small; the range check below then sorts
    // out the 19-digit values that are too large.
    if (m_exponent < 0 || digitCount() + m_exponent > 19)
        return std::nullopt;
    const DecimalMantissa v = m_mantissa * kPowers[m_exponent];
    if (v < std::numeric_limits<qint64>::min() || v > std::numeric_limits<qint64>::max())
        return std::nullopt;
    return qint64(v);
}

std::optional<quint64> Decimal::toUInt64() const
{
    // Twenty digits here, as the largest quint64 has that many.
    if (m_mantissa < 0 || m_exponent < 0 || digitCount() + m_exponent > 20)
        return std::nullopt;
    const DecimalMantissa v = m_mantissa * kPowers[m_exponent];
    if (v > std::numeric_limits<quint64>::max())
        return std::nullopt;
    return quint64(v);
}

std::optional<qint64> Decimal::toCurrencyUnits() const
{
    DecimalMantissa units = 0;
    const int shift = m_exponent + 4;
    if (shift >= 0) {
        if (digitCount() + shift > 19)
            return std::nullopt;
        units = m_mantissa * kPowers[shift];
    } else if (-shift <= kMaxDigits) {
        const DecimalMantissa divisor = kPowers[-shift];
        units = m_mantissa / divisor;
        const DecimalMantissa rest = magnitude(m_mantissa % divisor);
        if (rest * 2 >= divisor)
            units += m_mantissa < 0 ? -1 : 1;
    }
    if (units < std::numeric_limits<qint64>::min() || units > std::numeric_limits<qint64>::max())
        return std::nullopt;
    return qint64(units);
}

std::optional<qint64> Decimal::roundedToInt64() const
{
    if (m_exponent >= 0)
        return toInt64();
    // A mantissa below 10^kMaxDigits with this exponent is less than 0.1, so it rounds to 0
    // without a table lookup.
    if (-m_exponent > kMaxDigits)
        return qint64(0);
    const DecimalMantissa divisor = kPowers[-m_exponent];
    DecimalMantissa whole = m_mantissa / divisor;
    const DecimalMantissa rest = magnitude(m_mantissa % divisor) * 2;
    // Halves go to the even neighbour, unlike in toCurrencyUnits: 2.5 gives 2 and 3.5 gives 4.
    if (rest > divisor || (rest == divisor && whole % 2 != 0))
        whole += m_mantissa < 0 ? -1 : 1;
    if (whole < std::numeric_limits<qint64>::min() || whole > std::numeric_limits<qint64>::max())
        return std::nullopt;
    return qint64(whole);
}

// Writes plain notation without a terminator and answers the end; the caller supplies a large
// enough buffer, as toString() does with kMaxTextLength.
char *Decimal::format(char *out) const
{
    if (m_mantissa < 0)
        *out++ = '-';
    char digits[48];
    const int count = int(writeDigits(digits, magnitude(m_mantissa)) - digits);
    if (m_exponent >= 0) {
        std::memcpy(out, digits, size_t(count));
        out += count;
        std::memset(out, '0', size_t(m_exponent));
        return out + m_exponent;
    }
    const int fraction = -m_exponent;
    // 12345 with exponent -2 has digits before the point and gives 123.45. With 5 and exponent -3
    // none are left, so 0. is followed by two zeros and the 5.
    if (count > fraction) {
        std::memcpy(out, digits, size_t(count - fraction));
        out += count - fraction;
        *out++ = '.';
        std::memcpy(out, digits + count - fraction, size_t(fraction));
        return out + fraction;
    }
    *out++ = '0';
    *out++ = '.';
    std::memset(out, '0', size_t(fraction - count));
    out += fraction - count;
    std::memcpy(out, digits, size_t(count));
    return out + count;
}

QString Decimal::toString() const
{
    char buffer[kMaxTextLength];
    const char *end = format(buffer);
    return QString::fromLatin1(buffer, end - buffer);
}

std::size_t Decimal::hash() const
{
    // Mixes both halves of the mantissa and the exponent. Equal numbers hash alike only because
    // fromParts leaves them with equal fields.
    const quint64 low = quint64(m_mantissa);
    const quint64 high = quint64(m_mantissa >> 64);
    quint64 h = low * 0x9E3779B97F4A7C15ull;
    h ^= (high + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2));
    h ^= quint64(quint32(m_exponent)) * 0xC2B2AE3D27D4EB4Full;
    return std::size_t(h);
}

std::strong_ordering operator<=>(const Decimal &a, const Decimal &b)
{
    const int signA = a.m_mantissa < 0 ? -1 : (a.m_mantissa > 0 ? 1 : 0);
    const int signB = b.m_mantissa < 0 ? -1 : (b.m_mantissa > 0 ? 1 : 0);
    if (signA != signB || signA == 0)
        return signA <=> signB;
    // Same sign: compare magnitudes by their leading digit's place, then digit by digit.
    const int digitsA = a.digitCount();
    const int digitsB = b.digitCount();
    // 120 is 12 with exponent 1, place 2; 99.5 is 995 with exponent -1, place 1; so 120 is larger
    // without any scaling.
    const int placeA = digitsA - 1 + a.m_exponent;
    const int placeB = digitsB - 1 + b.m_exponent;
    std::strong_ordering order = placeA <=> placeB;
    if (order == 0) {
        DecimalMantissa ma = magnitude(a.m_mantissa);
        DecimalMantissa mb = magnitude(b.m_mantissa);
        // With equal places, the shorter mantissa is padded to the longer one's length, which
        // cannot exceed kMaxDigits. For 1.5 and 1.25 that compares 150 with 125.
        if (digitsA < digitsB)
            ma *= kPowers[digitsB - digitsA];
        else
            mb *= kPowers[digitsA - digitsB];
        order = ma <=> mb;
    }
    // For two negative numbers the larger magnitude is the smaller value, so the order is
    // reversed.
    return signA < 0 ? 0 <=> order : order;
}
