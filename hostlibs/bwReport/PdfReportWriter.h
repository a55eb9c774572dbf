#pragma once

#include "ReportContent.h"
#include "ReportPages.h"

#include <QString>

// A report as the pages it prints on (ReportPages), written to a PDF file.
namespace PdfReportWriter {

// `stretch`: the columns share the page's spare width. Writes the file, or leaves no
// file under its name; false with the reason.
bool write(const ReportContent &content, bool stretch, const QString &fileName, QString &errorText);
// The same for pages laid out already; `progress` may stop it (false, no reason).
bool write(ReportPages &pages, const QString &fileName, QString &errorText, const ReportPages::Progress &progress = {});

} // namespace PdfReportWriter
