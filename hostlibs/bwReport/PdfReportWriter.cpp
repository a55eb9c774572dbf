/*
 * Paints a report's pages one after another into a PDF on a target file. The first overload lays a
 * report out as pages, and the second runs the steps in order: open the target, lay out if needed,
 * write the pages, finish the PDF, then finish and commit the target. A failed step returns before
 * the commit.
 */
#include "PdfReportWriter.h"

#include "PdfPageWriter.h"
#include "ReportPages.h"
#include "ReportTarget.h"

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
    if (!pages.laidOut())
        pages.layout();
    const ReportContent &content = pages.content();
    PdfPageWriter pdf(target.device(), content.title.isEmpty() ? content.sheetName : content.title);
    // Cleared so that failed() doesn't report an error number left by an earlier call.
    errno = 0;
    const auto failed = [&](const QString &reason) {
        errorText = ReportTarget::writeError(fileName, target.failureReason(errno, reason));
        return false;
    };
    for (int page = 0; page < pages.pageCount(); ++page) {
        pdf.beginPage(pages.pageLayout(), ReportPages::kDotsPerInch);
        pages.paintPage(pdf, page);
        if (!pdf.endPage())
            return failed(u"无法写入第 %1 页。"_s.arg(page + 1));
        // A stop returns false with errorText untouched.
        if (progress && !progress(page + 1, pages.pageCount()))
            return false;
    }
    QString reason;
    if (!pdf.finish(reason))
        return failed(reason.isEmpty() ? u"无法写完PDF文件。"_s : reason);
    if (!target.finishWriting(errorText))
        return false;
    return target.commit(errorText);
}

} // namespace PdfReportWriter
