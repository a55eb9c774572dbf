#pragma once

#include "Decimal.h"
#include "Recordset.h"

#include <QString>

// The 合计 line under the list: the entries shown and the sums of their amounts and
// fees, exact to the last decimal the values carry.
namespace UnderwriteListTotals {

struct Totals
{
    qsizetype entries = 0;
    Decimal amount;
    Decimal fee;

    bool operator==(const Totals &) const = default;
};

// The rows the record set shows (its filter applied); Null values add nothing. A field
// that is missing sums to 0.
Totals Of(const Recordset &rows);

// "合计：3条　金额：1,500,000.50　费用：12.3456": thousands separated, at least two
// decimals, every decimal the sum has.
QString Text(const Totals &totals);

// A sum as the line shows it.
QString AmountText(const Decimal &value);

} // namespace UnderwriteListTotals
