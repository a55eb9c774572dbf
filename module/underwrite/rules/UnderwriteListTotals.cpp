#include "UnderwriteListTotals.h"

#include "DataError.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace UnderwriteListTotals {

namespace {

// Adds exactly: the values are brought to the smallest exponent among them.
class Sum
{
public:
    void add(const Decimal &value)
    {
        if (value.isZero())
            return;
        if (value.exponent() < m_exponent) {
            m_mantissa = scaled(m_mantissa, m_exponent - value.exponent());
            m_exponent = value.exponent();
        }
        m_mantissa += scaled(value.mantissa(), value.exponent() - m_exponent);
    }

    Decimal value() const
    {
        const std::optional<Decimal> total = Decimal::fromParts(m_mantissa, m_exponent);
        if (!total)
            throw DataError(u"合计超出了可以精确表示的范围"_s);
        return *total;
    }

private:
    static DecimalMantissa scaled(DecimalMantissa mantissa, int digits)
    {
        for (int i = 0; i < digits; ++i)
            mantissa *= 10;
        return mantissa;
    }

    DecimalMantissa m_mantissa = 0;
    int m_exponent = 0;
};

} // namespace

Totals Of(const Recordset &rows)
{
    Totals totals;
    totals.entries = rows.recordCount();
    const int amount = rows.fieldIndex(u"en_je");
    const int fee = rows.fieldIndex(u"en_fy");
    Sum amounts;
    Sum fees;
    for (qsizetype i = 0; i < totals.entries; ++i) {
        const Bookmark row = rows.rowAt(i);
        if (amount >= 0 && !rows.isNullAt(row, amount))
            amounts.add(rows.decimalAt(row, amount));
        if (fee >= 0 && !rows.isNullAt(row, fee))
            fees.add(rows.decimalAt(row, fee));
    }
    totals.amount = amounts.value();
    totals.fee = fees.value();
    return totals;
}

QString AmountText(const Decimal &value)
{
    QString plain = value.toString();
    const bool negative = plain.startsWith(u'-');
    if (negative)
        plain.remove(0, 1);
    const qsizetype point = plain.indexOf(u'.');
    QString whole = point < 0 ? plain : plain.left(point);
    QString fraction = point < 0 ? QString() : plain.mid(point + 1);
    while (fraction.size() < 2)
        fraction += u'0';
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, u',');
    return (negative ? u"-"_s : QString()) + whole + u'.' + fraction;
}

QString Text(const Totals &totals)
{
    return u"合计：%1条　金额：%2　费用：%3"_s.arg(totals.entries).arg(AmountText(totals.amount), AmountText(totals.fee));
}

} // namespace UnderwriteListTotals
