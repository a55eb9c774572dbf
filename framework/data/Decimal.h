#pragma once

#include "FrameworkDataGlobal.h"

#include <QMetaType>
#include <QString>

#include <compare>
#include <cstddef>
#include <optional>

__extension__ typedef __int128 DecimalMantissa;

// An exact decimal number: up to 38 significant digits times a power of ten, the value
// of numeric, decimal and currency columns. Kept normalised (no trailing zeros in the
// mantissa, zero has exponent 0), so equal values have equal parts.
class FRAMEWORKDATA_EXPORT Decimal
{
public:
    static constexpr int kMaxDigits = 38;
    static constexpr int kMinExponent = -200;
    static constexpr int kMaxExponent = 200;
    // Longest text toString/format can write.
    static constexpr int kMaxTextLength = 2 + 2 + kMaxDigits - kMinExponent;

    constexpr Decimal() = default;

    static Decimal fromInteger(qint64 value);
    // Currency units: 1/10000 of the currency.
    static Decimal fromCurrencyUnits(qint64 units);
    // mantissa × 10^exponent; empty when the mantissa has more than 38 digits or the
    // value is outside the exponent range.
    static std::optional<Decimal> fromParts(DecimalMantissa mantissa, int exponent);
    // The shortest decimal that reads back as `value`; empty for NaN and infinities.
    static std::optional<Decimal> fromDouble(double value);
    // The exact sum; empty when it needs more than 38 digits.
    static std::optional<Decimal> sum(const Decimal &a, const Decimal &b);

    DecimalMantissa mantissa() const { return m_mantissa; }
    int exponent() const { return m_exponent; }
    bool isZero() const { return m_mantissa == 0; }
    bool isNegative() const { return m_mantissa < 0; }
    // Significant digits of the mantissa (1 for zero).
    int digitCount() const;

    // The nearest double.
    double toDouble() const;
    // The value when it is a whole number within range.
    std::optional<qint64> toInt64() const;
    std::optional<quint64> toUInt64() const;
    // Rounded to 1/10000, halves away from zero; empty outside the currency range.
    std::optional<qint64> toCurrencyUnits() const;
    // Rounded to a whole number, halves to even (the framework's rule for integers).
    std::optional<qint64> roundedToInt64() const;

    // Plain decimal text, no exponent, no trailing zeros: "0", "-0.0001", "1500000".
    QString toString() const;
    // The same as Latin-1 into `out` (room for kMaxTextLength); answers the end.
    char *format(char *out) const;

    std::size_t hash() const;

    friend bool operator==(const Decimal &, const Decimal &) = default;
    friend FRAMEWORKDATA_EXPORT std::strong_ordering operator<=>(const Decimal &a, const Decimal &b);

private:
    constexpr Decimal(DecimalMantissa mantissa, int exponent)
        : m_mantissa(mantissa)
        , m_exponent(exponent)
    {
    }

    DecimalMantissa m_mantissa = 0;
    int m_exponent = 0;
};

Q_DECLARE_METATYPE(Decimal)
