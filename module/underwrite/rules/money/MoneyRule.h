#pragma once

#include "Decimal.h"

#include <QString>

#include <optional>
#include <string_view>

// The one rule for the money of an entry, its amount (金额), fee (费用) and quantity
// (数量), for the editor, the import and the services alike: each is kept to at most
// four decimals and at most 999,999,999,999.99; the amount is above 0, the fee and the
// quantity are not below 0. A value outside is refused, never rounded or clamped.
namespace MoneyRule {

enum class Field { Amount, Fee, Quantity };

enum class Problem {
    None,
    NotANumber,      // text that is no decimal number
    NotPositive,     // an amount of 0 or below
    Negative,        // a fee or quantity below 0
    TooLarge,        // above 999,999,999,999.99
    TooManyDecimals, // more than four decimals
};

inline constexpr int kDecimals = 4;
// Ten-thousandths in one: a value the rule keeps is a whole count of them.
inline constexpr qint64 kUnitsPerOne = 10000;
// 999,999,999,999.99 in ten-thousandths.
inline constexpr qint64 kLargestUnits = 9999999999999900;

// "金额", "费用", "数量".
QString label(Field field);

Problem check(Field field, const Decimal &value);
// The text of a problem that names the field ("金额应大于0", "金额不能超过999,999,999,999.99",
// "费用不能小于0", "数量的小数不能超过四位", "金额不是有效的数字"); empty for None.
QString message(Field field, Problem problem);
// The same without the field's name in front ("应大于0", "的小数不能超过四位"), for a
// text that names the field in its own way.
QString reason(Problem problem);

// The value as the rule keeps it, in ten-thousandths; empty unless check() passes.
std::optional<qint64> units(Field field, const Decimal &value);

// A value given as text: decimal digits with an optional sign, point and exponent,
// blanks around it allowed (nothing else: no grouping, no hexadecimal). Sets `units`
// and answers None when the rule keeps it; otherwise the problem, NotANumber for text
// that is no number.
Problem read(Field field, std::string_view text, qint64 &units);

} // namespace MoneyRule
