#include "MoneyRule.h"

#include "ValueParser.h"

using namespace Qt::StringLiterals;

namespace MoneyRule {

namespace {

const Decimal &largest()
{
    static const Decimal value = Decimal::fromCurrencyUnits(kLargestUnits);
    return value;
}

// Problems of a well-formed number that no Decimal holds (more than 38 digits, or a
// power of ten beyond its range): judged by its sign and magnitude, since such a
// number within the range has more than four decimals.
Problem beyondDecimal(Field field, std::string_view text)
{
    text = ValueParser::trimmed(text);
    double value = 0;
    const ValueParser::Status status = ValueParser::parseDouble(text, value);
    if (status == ValueParser::Status::Invalid)
        return Problem::NotANumber;
    if (!text.empty() && text.front() == '-')
        return field == Field::Amount ? Problem::NotPositive : Problem::Negative;
    bool large = false;
    if (status == ValueParser::Status::Ok) {
        large = value > largest().toDouble();
    } else {
        // Beyond a double too: huge, unless its power of ten is negative.
        const size_t e = text.find_first_of("eE");
        large = !(e != std::string_view::npos && e + 1 < text.size() && text[e + 1] == '-');
    }
    return large ? Problem::TooLarge : Problem::TooManyDecimals;
}

} // namespace

QString label(Field field)
{
    switch (field) {
    case Field::Amount: return u"金额"_s;
    case Field::Fee: return u"费用"_s;
    case Field::Quantity: return u"数量"_s;
    }
    return QString();
}

Problem check(Field field, const Decimal &value)
{
    if (field == Field::Amount ? !(value > Decimal()) : value < Decimal())
        return field == Field::Amount ? Problem::NotPositive : Problem::Negative;
    if (value > largest())
        return Problem::TooLarge;
    if (value.exponent() < -kDecimals)
        return Problem::TooManyDecimals;
    return Problem::None;
}

QString reason(Problem problem)
{
    switch (problem) {
    case Problem::None: return QString();
    case Problem::NotANumber: return u"不是有效的数字"_s;
    case Problem::NotPositive: return u"应大于0"_s;
    case Problem::Negative: return u"不能小于0"_s;
    case Problem::TooLarge: return u"不能超过999,999,999,999.99"_s;
    case Problem::TooManyDecimals: return u"的小数不能超过四位"_s;
    }
    return QString();
}

QString message(Field field, Problem problem)
{
    return problem == Problem::None ? QString() : label(field) + reason(problem);
}

std::optional<qint64> units(Field field, const Decimal &value)
{
    if (check(field, value) != Problem::None)
        return std::nullopt;
    return value.toCurrencyUnits();
}

Problem read(Field field, std::string_view text, qint64 &out)
{
    Decimal value;
    switch (ValueParser::parseDecimal(text, value)) {
    case ValueParser::Status::Invalid: return Problem::NotANumber;
    case ValueParser::Status::OutOfRange: return beyondDecimal(field, text);
    case ValueParser::Status::Ok: break;
    }
    const Problem problem = check(field, value);
    if (problem == Problem::None)
        out = *value.toCurrencyUnits();
    return problem;
}

} // namespace MoneyRule
