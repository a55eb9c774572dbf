#include "EntryRules.h"

#include "EntryCodes.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString kLargestText = u"999,999,999,999.99"_s;

// Within 0 to the largest value; the reason otherwise, naming the value as `what`.
QString checkRange(double value, const QString &what)
{
    if (!(value >= 0))
        return what + u"不能小于0"_s;
    if (!(value <= EntryRules::kLargestValue))
        return what + u"不能超过"_s + kLargestText;
    return QString();
}

} // namespace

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

QString EntryRules::checkAmount(double amount)
{
    if (!(amount > 0))
        return u"金额应大于0"_s;
    if (!(amount <= kLargestValue))
        return u"金额不能超过"_s + kLargestText;
    if (moneyValue(amount) == 0)
        return u"金额保留四位小数后为0，应大于0"_s;
    return QString();
}

QString EntryRules::checkFee(double fee)
{
    return checkRange(fee, u"费用"_s);
}

QString EntryRules::checkQuantity(double quantity)
{
    return checkRange(quantity, u"数量"_s);
}

double EntryRules::moneyValue(double value)
{
    return std::round(value * kMoneyUnitsPerYuan) / kMoneyUnitsPerYuan;
}
