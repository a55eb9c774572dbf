#include "PdfReportWriter.h"

#include "PdfTextMap.h"
#include "ReportPages.h"
#include "ReportTarget.h"

#include <QMarginsF>
#include <QPageSize>
#include <QPdfWriter>

using namespace Qt::StringLiterals;

namespace PdfReportWriter {

bool write(const ReportContent &content, bool fitToWidth, const QString &family, const QString &fileName,
           QString &errorText)
{
    ReportTarget target(fileName);
    if (!target.open(errorText))
        return false;
    ReportPages pages(content, fitToWidth, family);
    {
        QPdfWriter pdf(target.temporaryPath());
        pdf.setTitle(content.title.isEmpty() ? content.sheetName : content.title);
        pdf.setCreator(u"bwReport"_s);
        QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                           QPageLayout::Millimeter);
        layout.setOrientation(pages.preferredOrientation(layout));
        pdf.setPageLayout(layout);
        QString reason;
        if (!pages.print(pdf, reason)) {
            errorText = ReportTarget::writeError(fileName, reason);
            return false;
        }
    }
    QString reason;
    if (!PdfTextMap::repair(target.temporaryPath(), QFont(family), reason)) {
        errorText = ReportTarget::writeError(fileName, reason);
        return false;
    }
    return target.commit(errorText);
}

} // namespace PdfReportWriter
