#include "EntryCodes.h"

namespace EntryCodes {

const BusinessType *FindBusinessType(qint64 code)
{
    for (const BusinessType &type : kBusinessTypes) {
        if (type.code.number() == code)
            return &type;
    }
    return nullptr;
}

FieldRules RulesOf(qint64 businessType)
{
    const BusinessType *type = FindBusinessType(businessType);
    return type ? type->rules : kUnknownTypeRules;
}

bool Contains(std::span<const Code> table, qint64 code)
{
    for (const Code &entry : table) {
        if (entry.number() == code)
            return true;
    }
    return false;
}

const Code *FindByLabel(std::span<const Code> table, QStringView Code::*label, QStringView text)
{
    for (const Code &entry : table) {
        if (!(entry.*label).isEmpty() && entry.*label == text)
            return &entry;
    }
    return nullptr;
}

bool OffExchangeOnly(QStringView market, QStringView kind, QStringView detail)
{
    return MayBeOffExchangeOnly(market) && kind == u"2" && detail == u"4";
}

bool MayBeOffExchangeOnly(QStringView market)
{
    return market == u"52";
}

} // namespace EntryCodes
