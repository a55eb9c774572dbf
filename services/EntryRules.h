#pragma once

#include "ServicesGlobal.h"

#include <QString>
#include <QStringView>

#include <optional>

// The rules every stored underwrite entry keeps, whichever service writes it. Each
// check answers the reason it fails, or an empty text.
namespace EntryRules {

SERVICES_EXPORT QString checkBusinessType(qint64 code);              // 4100 to 4107
SERVICES_EXPORT QString checkRole(qint64 code);                      // 1 to 3
SERVICES_EXPORT QString checkChannel(qint64 code);                   // 1 to 3
SERVICES_EXPORT QString checkSettlement(std::optional<qint64> code); // none, or 0 to 4
SERVICES_EXPORT QString checkMarket(qint64 code);                    // 1, 2, 3, 52
SERVICES_EXPORT QString checkAmount(double amount);                  // above 0
// Text columns within their stored lengths, given in characters.
SERVICES_EXPORT QString checkTextLengths(qsizetype name, qsizetype counterparty, qsizetype ownAccount, qsizetype memo);
// Text columns within their stored lengths.
SERVICES_EXPORT QString checkTexts(QStringView name, QStringView counterparty, QStringView ownAccount,
                                   QStringView memo);

// A counterparty number that names nobody: "-1" or empty.
inline bool noCounterparty(QStringView number)
{
    return number.isEmpty() || number == u"-1";
}

} // namespace EntryRules
