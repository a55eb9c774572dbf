#pragma once

#include "ReportContent.h"

#include <QString>

// A report as the pages it prints on (A4), written to a PDF file.
namespace PdfReportWriter {

// `family`: the font the list is shown in. Writes the file, or leaves no file under its
// name; false with the reason.
bool write(const ReportContent &content, bool fitToWidth, const QString &family, const QString &fileName,
           QString &errorText);

} // namespace PdfReportWriter
