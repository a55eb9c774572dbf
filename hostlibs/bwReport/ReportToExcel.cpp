/*
 * Takes the output format from the file name's suffix, builds a GridReport from the action and the
 * view, and hands its content to the writer of that format.
 */
#include "ReportToExcel.h"

#include "GridReport.h"
#include "HandleException.h"
#include "ReportCall.h"
#include "XlsReportWriter.h"
#include "XlsxReportWriter.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

bool ReportToExcel(QObject *action, QWidget *view, const QString &fileName, QString &errorText)
{
    return RunReportCall(errorText, [&] {
        // Only the part after the last dot counts, in lower case: LIST.XLS passes as xls, while
        // list.xls.txt is refused.
        const QString suffix = QFileInfo(fileName).suffix().toLower();
        if (suffix != u"xls"_s && suffix != u"xlsx"_s) {
            errorText = u"无法导出为“%1”：请选择Excel 工作簿97-2003（*.xls）或Excel 工作簿（*.xlsx）。"_s.arg(
                QFileInfo(fileName).fileName());
            return false;
        }
        const std::unique_ptr<GridReport> report = GridReport::create(action, view, errorText);
        if (!report)
            return false;
        return suffix == u"xls"_s ? XlsReportWriter::write(report->content(), fileName, errorText)
                                  : XlsxReportWriter::write(report->content(), fileName, errorText);
    });
}
