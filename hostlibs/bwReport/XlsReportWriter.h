#pragma once

#include "ReportContent.h"
#include "SheetLimits.h"

#include <QString>

// A report as an Excel 97-2003 workbook (.xls): the sheet of SheetRows.
namespace XlsReportWriter {

const SheetLimits::Format &format();

// Writes the file, or leaves no file under its name; false with the reason.
bool write(const ReportContent &content, const QString &fileName, QString &errorText);

} // namespace XlsReportWriter
