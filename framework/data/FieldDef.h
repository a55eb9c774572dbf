#pragma once

#include "FrameworkDataGlobal.h"

#include <QString>

enum class FieldType {
    Integer,  // 32-bit; values are int
    BigInt,   // 64-bit; values are qlonglong
    Double,   // values are double
    Currency, // fixed point, 4 decimals; values are Decimal
    Numeric,  // exact decimal with precision and scale; values are Decimal
    Text,     // values are QString
    DateTime, // values are DateTime
    Boolean,  // values are bool
    Variant,  // each value of its own kind: int, double, Decimal, QString, DateTime or bool
};

// "integer", "currency", ...: the type's name in schemas and tools.
FRAMEWORKDATA_EXPORT QString fieldTypeName(FieldType type);
// The type as messages to the user name it: "整数", "货币金额", ...
FRAMEWORKDATA_EXPORT QString fieldTypeLabel(FieldType type);
FRAMEWORKDATA_EXPORT bool isNumericType(FieldType type);

struct FieldDef
{
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;        // text: maximum length in characters; 0 when unknown
    int precision = 0;   // Numeric: total digits
    int scale = 0;       // Numeric: digits after the point
    bool hidden = false; // added by the cursor for updates; not a user field
    bool key = false;

    bool operator==(const FieldDef &) const = default;
};
