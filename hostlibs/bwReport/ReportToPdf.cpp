/*
 * Accepts only a file name ending in .pdf, builds a GridReport from the action and the view, and
 * passes its content and its fit-columns setting to the PDF writer.
 */
#include "ReportToPdf.h"

#include "GridReport.h"
#include "PdfReportWriter.h"
#include "ReportCall.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

bool ReportToPdf(QObject *action, QWidget *view, const QString &fileName, QString &errorText)
{
    return RunReportCall(errorText, [&] {
        // The case is ignored, so LIST.PDF passes too.
        if (QFileInfo(fileName).suffix().compare(u"pdf"_s, Qt::CaseInsensitive) != 0) {
            errorText = u"无法输出为“%1”：请选择PDF文件（*.pdf）。"_s.arg(QFileInfo(fileName).fileName());
            return false;
        }
        const std::unique_ptr<GridReport> report = GridReport::create(action, view, errorText);
        if (!report)
            return false;
        return PdfReportWriter::write(report->content(), report->fitColumns(), fileName, errorText);
    });
}
