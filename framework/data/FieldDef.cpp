#include "FieldDef.h"

using namespace Qt::StringLiterals;

QString fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::Integer: return u"integer"_s;
    case FieldType::BigInt: return u"bigint"_s;
    case FieldType::Double: return u"double"_s;
    case FieldType::Currency: return u"currency"_s;
    case FieldType::Numeric: return u"numeric"_s;
    case FieldType::Text: return u"text"_s;
    case FieldType::DateTime: return u"datetime"_s;
    case FieldType::Boolean: return u"boolean"_s;
    case FieldType::Variant: return u"variant"_s;
    }
    return QString();
}

QString fieldTypeLabel(FieldType type)
{
    switch (type) {
    case FieldType::Integer: return u"整数"_s;
    case FieldType::BigInt: return u"64 位整数"_s;
    case FieldType::Double: return u"浮点数"_s;
    case FieldType::Currency: return u"货币金额"_s;
    case FieldType::Numeric: return u"数值"_s;
    case FieldType::Text: return u"文本"_s;
    case FieldType::DateTime: return u"日期时间"_s;
    case FieldType::Boolean: return u"布尔值"_s;
    case FieldType::Variant: return u"值"_s;
    }
    return QString();
}

bool isNumericType(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
    case FieldType::BigInt:
    case FieldType::Double:
    case FieldType::Currency:
    case FieldType::Numeric: return true;
    default: return false;
    }
}
