#pragma once

#include "FrameworkDataGlobal.h"

#include <QList>
#include <QString>
#include <QStringView>

// One section of a display format ("positive;negative;zero", see DisplayFormat.h) as the
// framework reads it: the text around the digits, how many places it shows and whether
// it groups thousands. The display of numbers and the workbooks' number formats read
// a format the same way through it.
struct FRAMEWORKDATA_EXPORT DisplayFormatSection
{
    QString prefix;
    QString suffix;
    int minIntDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool thousands = false;
    bool hasPlaceholder = false;

    // The sections of a format: ';' outside quotes separates them.
    static QList<QStringView> split(QStringView format);
    static DisplayFormatSection parse(QStringView text);
};
