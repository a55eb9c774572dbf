#include "PdfReportWriter.h"

#include "PdfTextMap.h"
#include "ReportPages.h"
#include "ReportTarget.h"

#include <QPdfWriter>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace PdfReportWriter {

bool write(const ReportContent &content, bool stretch, const QString &fileName, QString &errorText)
{
    ReportPages pages(content, stretch);
    return write(pages, fileName, errorText);
}

bool write(ReportPages &pages, const QString &fileName, QString &errorText, const ReportPages::Progress &progress)
{
    ReportTarget target(fileName);
    if (!target.open(errorText))
        return false;
    const ReportContent &content = pages.content();
    {
        QPdfWriter pdf(&target.device());
        pdf.setResolution(int(ReportPages::kDotsPerInch));
        pdf.setTitle(content.title.isEmpty() ? content.sheetName : content.title);
        pdf.setCreator(u"bwReport"_s);
        QString reason;
        errno = 0;
        if (!pages.print(pdf, reason, progress)) {
            if (!reason.isEmpty())
                errorText = ReportTarget::writeError(fileName, target.failureReason(errno, reason));
            return false;
        }
    }
    // The device finishes the file, or says why it could not.
    if (!target.finishWriting(errorText))
        return false;
    QString reason;
    if (!PdfTextMap::repair(target.writePath(), QFont(ReportPages::kFontFamily), reason)) {
        errorText = ReportTarget::writeError(fileName, target.failureReason(0, reason));
        return false;
    }
    return target.commit(errorText);
}

} // namespace PdfReportWriter
