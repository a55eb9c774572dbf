/*
 * Translates what a user typed into a workbook into codes, dates and number texts. Labels are
 * looked up in fixed tables, and each lookup has its own answer for an unknown label. Dates are
 * accepted either as date cells or as text in a few strict forms. Nothing here reports an error:
 * the caller has to recognise the fallback code or the empty optional.
 */
#include "UnderwriteImportCodes.h"

#include "DateTime.h"
#include "Variant.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// The views point into string literals, which live as long as the program, so the tables own no
// memory.
struct Label
{
    QStringView label;
    QStringView code;
};

constexpr Label kMarkets[] = {{u"上海", u"1"}, {u"深圳", u"2"}, {u"国内银行间", u"3"}, {u"北交所", u"52"}};

constexpr Label kBusinessTypes[] = {
    {u"承销缴款", u"4100"},           {u"分销卖出", u"4101"},     {u"承销手续费到账", u"4102"},
    {u"分销手续费支付", u"4103"},     {u"确认承销收益", u"4104"}, {u"承销手续费收款挂账", u"4105"},
    {u"分销手续费付款挂账", u"4106"}, {u"承销转入", u"4107"},
};

constexpr Label kRoles[] = {{u"主承销商", u"1"}, {u"分销商", u"2"}, {u"副主承销商", u"3"}};

constexpr Label kChannels[] = {{u"上交所", u"1"}, {u"深交所", u"2"}, {u"网下", u"3"}};

constexpr Label kSettlements[] = {{u"见券付款", u"1"}, {u"见款付券", u"2"}, {u"券款对付", u"3"}, {u"纯券过户", u"4"}};

// The comparison is exact, and blanks around a label make it unknown, so callers should pass text
// that has been through StripBlanks.
template <std::size_t N>
QString codeOf(const Label (&table)[N], QStringView label, QStringView fallback)
{
    for (const Label &entry : table) {
        if (entry.label == label)
            return entry.code.toString();
    }
    return fallback.toString();
}

bool isBlank(QChar c)
{
    // Takes in the control characters below the space as well, such as tabs and line breaks, but
    // not the full-width space U+3000.
    return c.unicode() <= 0x20;
}

// A date text: the year first, then month and day with one separator throughout, or
// with 年 月 日; then, after a blank or a T, a time of day that is not kept.
std::optional<QDate> dateOfText(QStringView text)
{
    // The back-reference \2 demands the same separator twice: 2024-1-5 passes, 2024-1/5 does not.
    // The pattern is static so that it is built only once.
    static const QRegularExpression pattern(u"^(\\d{4})(?:([-/.])(\\d{1,2})\\2(\\d{1,2})|年(\\d{1,2})月(\\d{1,2})日)"
                                            "(?:[ T]+([01]?\\d|2[0-3]):[0-5]\\d(?::[0-5]\\d(?:\\.\\d{1,3})?)?)?$"_s);
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // Group 2, the separator, is filled only in the first form; it tells whether month and day are
    // in groups 3 and 4 or in 5 and 6.
    const bool separated = m.capturedLength(2) > 0;
    const QDate day(m.capturedView(1).toInt(), (separated ? m.capturedView(3) : m.capturedView(5)).toInt(),
                    (separated ? m.capturedView(4) : m.capturedView(6)).toInt());
    // The pattern checks digits only, so a date such as 2023-02-30 gets this far and is refused
    // here.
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
    // Testing against begin keeps the range valid for a text of blanks alone, which ends up empty.
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

QString GetMarketCode(QStringView label)
{
    return codeOf(kMarkets, label, u"-1");
}

QString GetBusinessTypeCode(QStringView label)
{
    return codeOf(kBusinessTypes, label, u"-1");
}

QString GetUnderwriterRoleCode(QStringView label)
{
    return codeOf(kRoles, label, u"-1");
}

QString GetChannelCode(QStringView label)
{
    // An unknown or empty label falls back to a real code, that of 网下, so a caller cannot tell it
    // from a label that was given.
    return codeOf(kChannels, label, u"3");
}

QString GetSettlementCode(QStringView label)
{
    // An unknown label gives an empty text here, not -1.
    return codeOf(kSettlements, label, u"");
}

QString SecondItemBusinessType(const QString &code)
{
    // Each received or paid fee code maps to its on-account counterpart, 4102 to 4105 and 4103 to
    // 4106; other codes pass unchanged.
    if (code == u"4102")
        return u"4105"_s;
    if (code == u"4103")
        return u"4106"_s;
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
    // A plain number is not taken for a date.
    if (cell.metaType().id() != QMetaType::QString)
        return std::nullopt;
    // The text is held in a variable because the view made from it must not outlive it.
    const QString text = cell.toString();
    return dateOfText(StripBlanks(text));
}

QString ImportNumberText(double value)
{
    if (value == 0)
        return u"0"_s; // also for -0
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives 0.3. From 1e15 upwards the
    // text has an exponent.
    return QString::number(value, 'g', 15);
}
