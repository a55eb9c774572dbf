#include "UnderwriteImportCodes.h"

#include "DateTime.h"
#include "EntryCodes.h"
#include "MoneyRule.h"
#include "ValueParser.h"
#include "Variant.h"

#include <QRegularExpression>

#include <charconv>

using namespace Qt::StringLiterals;

namespace {

// The code whose import label is `label`, as text of static storage; else `fallback`.
QStringView codeOf(std::span<const EntryCodes::Code> table, QStringView label, QStringView fallback)
{
    const EntryCodes::Code *code = EntryCodes::FindByLabel(table, &EntryCodes::Code::importLabel, label);
    return code ? code->text : fallback;
}

bool isBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

// A date text: the year first, then month and day with one separator throughout, or
// with 年 月 日; then, after a blank or a T, a time of day that is not kept.
std::optional<QDate> dateOfText(QStringView text)
{
    static const QRegularExpression pattern(u"^(\\d{4})(?:([-/.])(\\d{1,2})\\2(\\d{1,2})|年(\\d{1,2})月(\\d{1,2})日)"
                                            "(?:[ T]+([01]?\\d|2[0-3]):[0-5]\\d(?::[0-5]\\d(?:\\.\\d{1,3})?)?)?$"_s);
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const bool separated = m.capturedLength(2) > 0;
    const QDate day(m.capturedView(1).toInt(), (separated ? m.capturedView(3) : m.capturedView(5)).toInt(),
                    (separated ? m.capturedView(4) : m.capturedView(6)).toInt());
    if (!day.isValid())
        return std::nullopt;
    return day;
}

} // namespace

QStringView StripBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

QStringView GetMarketCode(QStringView label)
{
    return codeOf(EntryCodes::kMarkets, label, u"-1");
}

QStringView GetBusinessTypeCode(QStringView label)
{
    return codeOf(EntryCodes::kBusinessTypeCodes, label, u"-1");
}

QStringView GetUnderwriterRoleCode(QStringView label)
{
    return codeOf(EntryCodes::kRoles, label, u"-1");
}

QStringView GetChannelCode(QStringView label)
{
    return codeOf(EntryCodes::kChannels, label, EntryCodes::kOffExchange);
}

QStringView GetSettlementCode(QStringView label)
{
    return codeOf(EntryCodes::kSettlements, label, u"");
}

QStringView SecondItemBusinessType(QStringView code)
{
    for (const EntryCodes::BusinessType &type : EntryCodes::kBusinessTypes) {
        if (type.code.text == code)
            return type.accrual.isEmpty() ? code : type.accrual;
    }
    return code;
}

std::optional<QDate> ImportDate(const QVariant &cell)
{
    if (Variant::isDateTime(cell)) {
        // A workbook's dates begin with 1900-01-01, day 2; before it a date cell holds a
        // time of day alone.
        const DateTime value = cell.value<DateTime>();
        if (value.days() < 2)
            return std::nullopt;
        return value.date();
    }
    if (cell.metaType().id() != QMetaType::QString)
        return std::nullopt;
    const QString text = cell.toString();
    return dateOfText(StripBlanks(text));
}

std::optional<Decimal> ImportNumber(double value)
{
    const std::optional<Decimal> written = Decimal::fromDouble(value);
    if (!written)
        return std::nullopt;
    // A money value of up to four decimals is what the cell holds, also past 15 digits
    // (999999999999.9899); more decimals are a sum's binary trace (0.1 + 0.2).
    if (-written->exponent() <= MoneyRule::kDecimals)
        return written;
    char text[32];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
    Decimal exact;
    if (ValueParser::parseDecimal(std::string_view(text, size_t(end.ptr - text)), exact) != ValueParser::Status::Ok)
        return std::nullopt;
    return exact;
}
