#include "PdfReportWriter.h"

#include "PdfTextMap.h"
#include "ReportPages.h"
#include "ReportTarget.h"

#include <QPdfWriter>

using namespace Qt::StringLiterals;

namespace PdfReportWriter {

bool write(const ReportContent &content, bool stretch, const QString &fileName, QString &errorText)
{
    ReportTarget target(fileName);
    if (!target.open(errorText))
        return false;
    ReportPages pages(content, stretch);
    {
        QPdfWriter pdf(target.temporaryPath());
        pdf.setResolution(int(ReportPages::kDotsPerInch));
        pdf.setTitle(content.title.isEmpty() ? content.sheetName : content.title);
        pdf.setCreator(u"bwReport"_s);
        QString reason;
        if (!pages.print(pdf, reason)) {
            errorText = ReportTarget::writeError(fileName, reason);
            return false;
        }
    }
    QString reason;
    if (!PdfTextMap::repair(target.temporaryPath(), QFont(ReportPages::kFontFamily), reason)) {
        errorText = ReportTarget::writeError(fileName, reason);
        return false;
    }
    return target.commit(errorText);
}

} // namespace PdfReportWriter
