#pragma once

#include "ReportContent.h"

#include <QString>

// The limits of a worksheet that both workbook writers keep, and the texts that name them.
namespace SheetLimits {

// The longest text a cell holds.
inline constexpr qsizetype kMaxTextLength = 32767;

struct Format
{
    QString name;   // as the save dialog names it
    qsizetype rows; // sheet rows, title lines included
    int columns;
    bool suggestXlsx; // a larger list fits the other format
};

// A sheet name the spreadsheet programs accept: at most 31 characters, none of
// : \ / ? * [ ], not empty.
QString sheetName(const QString &wanted);

// List rows a sheet of the format takes under the content's title lines and over its
// 合计 line, when it has one.
qsizetype maxDataRows(const ReportContent &content, const Format &format);

// Why the content does not fit a sheet of the format; empty when it fits.
QString tooLarge(const ReportContent &content, const Format &format);

// Why row `row` (0-based) cannot be written: its text in `column` is too long.
QString textTooLong(const ReportContent &content, qsizetype row, int column);

} // namespace SheetLimits
