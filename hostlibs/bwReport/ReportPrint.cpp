/*
 * Builds the report from the grid, lays out its pages and runs the preview until the user closes
 * it.
 */
#include "ReportPrint.h"

#include "GridReport.h"
#include "ReportCall.h"
#include "ReportPages.h"
#include "ReportPreview.h"
#include "bwExecModal.h"

#include <QScreen>
#include <QWidget>

using namespace Qt::StringLiterals;

bool ReportPrint(QObject *action, QWidget *view, QString &errorText)
{
    // Declared before `pages`, and so destroyed after it: the pages keep a reference to the
    // report's content.
    std::unique_ptr<GridReport> report;
    std::unique_ptr<ReportPages> pages;
    // The preview opens only if both building and layout succeeded.
    if (!RunReportCall(errorText, [&] {
            report = GridReport::create(action, view, errorText);
            if (!report)
                return false;
            pages = std::make_unique<ReportPages>(report->content(), report->fitColumns());
            pages->layout();
            return true;
        }))
        return false;

    ReportPreview dialog(*pages, report->content().sheetName, view->window());
    // Four fifths of the free screen: 1920 by 1080 gives 1536 by 864.
    if (const QScreen *screen = view->screen())
        dialog.resize(screen->availableSize() * 4 / 5);
    bwExecModal(dialog);
    return true;
}
