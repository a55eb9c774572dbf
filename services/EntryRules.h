#pragma once

#include "ServicesGlobal.h"

#include <QString>
#include <QStringView>

// The rules every stored underwrite entry keeps, whichever service writes it. Each
// check answers the reason it fails, or an empty text.
namespace EntryRules {

// Amounts, fees and quantities stay within what a list shows and the database keeps.
inline constexpr double kLargestValue = 999999999999.99;
// Money is kept to four decimals.
inline constexpr double kMoneyUnitsPerYuan = 10000.0;

// A code is one of its table's in EntryCodes.
SERVICES_EXPORT QString checkBusinessType(qint64 code);
SERVICES_EXPORT QString checkRole(qint64 code);
SERVICES_EXPORT QString checkChannel(qint64 code);
SERVICES_EXPORT QString checkSettlement(qint64 code); // 0 is "none"
SERVICES_EXPORT QString checkMarket(qint64 code);
// Above 0 also when kept to four decimals, and at most kLargestValue.
SERVICES_EXPORT QString checkAmount(double amount);
// 0 to kLargestValue.
SERVICES_EXPORT QString checkFee(double fee);
SERVICES_EXPORT QString checkQuantity(double quantity);

// The value as money keeps it: rounded to four decimals.
SERVICES_EXPORT double moneyValue(double value);

// A counterparty number that names nobody: "-1" or empty.
inline bool noCounterparty(QStringView number)
{
    return number.isEmpty() || number == u"-1";
}

} // namespace EntryRules
