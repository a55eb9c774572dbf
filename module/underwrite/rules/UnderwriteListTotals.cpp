/*
 * Sums the amounts and fees of the rows in one walk and formats the result as a line of text. Of
 * gathers the totals, Text renders them.
 */
#include "UnderwriteListTotals.h"

#include "DataError.h"
#include "DisplayFormat.h"

using namespace Qt::StringLiterals;

namespace UnderwriteListTotals {

namespace {

// Adds exactly, or refuses a sum past the digits a value holds.
void add(Decimal &sum, const Decimal &value)
{
    const std::optional<Decimal> total = Decimal::sum(sum, value);
    // Throwing before the assignment leaves the sum unchanged and keeps a rounded total from being
    // shown.
    if (!total)
        throw DataError(u"合计超出了可以精确表示的范围"_s);
    sum = *total;
}

} // namespace

Totals Of(const Recordset &rows)
{
    Totals totals;
    totals.entries = rows.recordCount();
    const int amount = rows.fieldIndex(u"en_je");
    const int fee = rows.fieldIndex(u"en_fy");
    for (qsizetype i = 0; i < totals.entries; ++i) {
        const Bookmark row = rows.rowAt(i);
        // A Null amount skips only the addition; the row still counts. Amounts 100.25, Null and 50
        // give 3 entries and 150.25.
        if (amount >= 0 && !rows.isNullAt(row, amount))
            add(totals.amount, rows.decimalAt(row, amount));
        if (fee >= 0 && !rows.isNullAt(row, fee))
            add(totals.fee, rows.decimalAt(row, fee));
    }
    return totals;
}

QString AmountText(const Decimal &value)
{
    return DisplayFormat::formatEveryDecimal(u"#,0.00", value);
}

QString Text(const Totals &totals)
{
    return u"合计：%1条　金额：%2　费用：%3"_s.arg(totals.entries).arg(AmountText(totals.amount), AmountText(totals.fee));
}

} // namespace UnderwriteListTotals
