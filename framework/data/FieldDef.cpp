/*
 * Gives a field type its schema name, its label for messages and its standing as numeric or not.
 * Both texts come from one switch in namesOf, which keeps them together when a type is added.
 */
#include "FieldDef.h"

using namespace Qt::StringLiterals;

namespace {

struct TypeNames
{
    QString name;  // in schemas and tools
    QString label; // in messages to the user
};

TypeNames namesOf(FieldType type)
{
    // Without a default label, compilers can warn when an enumerator has no names here.
    switch (type) {
    case FieldType::Integer: return {u"integer"_s, u"整数"_s};
    case FieldType::BigInt: return {u"bigint"_s, u"64 位整数"_s};
    case FieldType::Double: return {u"double"_s, u"浮点数"_s};
    case FieldType::Currency: return {u"currency"_s, u"货币金额"_s};
    case FieldType::Numeric: return {u"numeric"_s, u"数值"_s};
    case FieldType::Text: return {u"text"_s, u"文本"_s};
    case FieldType::DateTime: return {u"datetime"_s, u"日期时间"_s};
    case FieldType::Boolean: return {u"boolean"_s, u"布尔值"_s};
    case FieldType::Variant: return {u"variant"_s, u"值"_s};
    }
    return {};
}

} // namespace

QString fieldTypeName(FieldType type)
{
    return namesOf(type).name;
}

QString fieldTypeLabel(FieldType type)
{
    return namesOf(type).label;
}

bool isNumericType(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
    case FieldType::BigInt:
    case FieldType::Double:
    case FieldType::Currency:
    case FieldType::Numeric: return true;
    // A Variant column is not numeric, even when its cells hold numbers.
    default: return false;
    }
}
