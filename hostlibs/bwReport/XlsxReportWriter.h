#pragma once

#include "ReportContent.h"
#include "SheetLimits.h"

#include <QString>

// A report as an Excel workbook (.xlsx), written row by row in constant memory: the
// sheet of SheetRows.
namespace XlsxReportWriter {

const SheetLimits::Format &format();

// A failure of libxlsxwriter (its lxw_error) in Chinese words.
QString libraryReason(int error);

// Writes the file, or leaves no file under its name; false with the reason.
bool write(const ReportContent &content, const QString &fileName, QString &errorText);

} // namespace XlsxReportWriter
