#pragma once

#include <QStringView>

// Tells whether a number format shows its number as a date or a time, which is the
// only thing that makes a stored number a date in a workbook.
class DateFormatDetector
{
public:
    // `declaredCode` is the format code the workbook gives for `formatId`; empty when
    // it gives none, and then the built-in formats decide (14-22, 45-47 and the
    // East Asian date formats 27-36 and 50-58).
    static bool isDateFormat(int formatId, QStringView declaredCode);

    static bool isBuiltInDateFormat(int formatId);

    // A format code with a date or time code outside quotes, escapes and brackets
    // ("yyyy-mm-dd", "[$-804]yyyy\"年\"m\"月\"", "[h]:mm"), not "0.00E+00" or "General".
    static bool isDateCode(QStringView code);
};
