#include "EntryRules.h"

#include "EntryCodes.h"
#include "MoneyRule.h"

using namespace Qt::StringLiterals;

QString EntryRules::checkBusinessType(qint64 code)
{
    return EntryCodes::FindBusinessType(code) ? QString() : u"业务类型“%1”不正确"_s.arg(code);
}

QString EntryRules::checkRole(qint64 code)
{
    return EntryCodes::Contains(EntryCodes::kRoles, code) ? QString() : u"承销商类别“%1”不正确"_s.arg(code);
}

QString EntryRules::checkChannel(qint64 code)
{
    return EntryCodes::Contains(EntryCodes::kChannels, code) ? QString() : u"途径“%1”不正确"_s.arg(code);
}

QString EntryRules::checkSettlement(qint64 code)
{
    return EntryCodes::Contains(EntryCodes::kSettlements, code) ? QString() : u"交收方式“%1”不正确"_s.arg(code);
}

QString EntryRules::checkMarket(qint64 code)
{
    return EntryCodes::Contains(EntryCodes::kMarkets, code) ? QString() : u"市场“%1”不正确"_s.arg(code);
}

QString EntryRules::checkOffExchangeChannel(qint64 channel)
{
    return QString::number(channel) == EntryCodes::kOffExchange ? QString()
                                                                 : u"途径"_s + EntryCodes::kOffExchangeOnlyRefusal;
}

QString EntryRules::readMoney(Money which, std::string_view text, qint64 &units, bool &isNumber)
{
    const MoneyRule::Field field = which == Money::Amount ? MoneyRule::Field::Amount
                                   : which == Money::Fee  ? MoneyRule::Field::Fee
                                                          : MoneyRule::Field::Quantity;
    const MoneyRule::Problem problem = MoneyRule::read(field, text, units);
    isNumber = problem != MoneyRule::Problem::NotANumber;
    return isNumber ? MoneyRule::message(field, problem) : QString();
}
