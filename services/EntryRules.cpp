#include "EntryRules.h"

using namespace Qt::StringLiterals;

QString EntryRules::checkBusinessType(qint64 code)
{
    return code >= 4100 && code <= 4107 ? QString() : u"业务类型“%1”不正确"_s.arg(code);
}

QString EntryRules::checkRole(qint64 code)
{
    return code >= 1 && code <= 3 ? QString() : u"承销商类别“%1”不正确"_s.arg(code);
}

QString EntryRules::checkChannel(qint64 code)
{
    return code >= 1 && code <= 3 ? QString() : u"途径“%1”不正确"_s.arg(code);
}

QString EntryRules::checkSettlement(std::optional<qint64> code)
{
    return !code || (*code >= 0 && *code <= 4) ? QString() : u"交收方式“%1”不正确"_s.arg(*code);
}

QString EntryRules::checkMarket(qint64 code)
{
    return code == 1 || code == 2 || code == 3 || code == 52 ? QString() : u"市场“%1”不正确"_s.arg(code);
}

QString EntryRules::checkAmount(double amount)
{
    return amount > 0 ? QString() : u"金额应大于0"_s;
}

QString EntryRules::checkTexts(QStringView name, QStringView counterparty, QStringView ownAccount, QStringView memo)
{
    return checkTextLengths(name.size(), counterparty.size(), ownAccount.size(), memo.size());
}

QString EntryRules::checkTextLengths(qsizetype name, qsizetype counterparty, qsizetype ownAccount, qsizetype memo)
{
    if (name > 100)
        return u"证券名称不能超过100个字符"_s;
    if (counterparty > 32)
        return u"交易对手编号不能超过32个字符"_s;
    if (ownAccount > 64)
        return u"本方账号不能超过64个字符"_s;
    if (memo > 400)
        return u"备注不能超过400个字符"_s;
    return QString();
}
