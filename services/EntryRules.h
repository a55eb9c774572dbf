#pragma once

#include "ServicesGlobal.h"

#include <QString>
#include <QStringView>

#include <string_view>

// The rules every stored underwrite entry keeps, whichever service writes it. Each
// check answers the reason it fails, or an empty text.
namespace EntryRules {

// A code is one of its table's in EntryCodes.
SERVICES_EXPORT QString checkBusinessType(qint64 code);
SERVICES_EXPORT QString checkRole(qint64 code);
SERVICES_EXPORT QString checkChannel(qint64 code);
SERVICES_EXPORT QString checkSettlement(qint64 code); // 0 is "none"
SERVICES_EXPORT QString checkMarket(qint64 code);
// The channel of a security that goes off-exchange only (EntryCodes::OffExchangeOnly:
// the Beijing exchange's directed convertibles) is the off-exchange one.
SERVICES_EXPORT QString checkOffExchangeChannel(qint64 channel);

// The money of an entry, kept in ten-thousandths by the one rule of the editor, the
// import and the services: at most four decimals and 999,999,999,999.99, the amount
// above 0, the fee and the quantity not below 0.
enum class Money : quint8 { Amount, Fee, Quantity };
// Reads a decimal text into `units`; the reason it is refused otherwise. `isNumber`
// tells whether the text was a number at all (the caller names one that is not).
SERVICES_EXPORT QString readMoney(Money which, std::string_view text, qint64 &units, bool &isNumber);

// A counterparty number that names nobody: "-1" or empty.
inline bool noCounterparty(QStringView number)
{
    return number.isEmpty() || number == u"-1";
}

} // namespace EntryRules
