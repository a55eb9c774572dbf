#include "ReportPrint.h"

#include "GridReport.h"
#include "PdfTextMap.h"
#include "ReportCall.h"
#include "ReportPages.h"
#include "bwExecModal.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMarginsF>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QWidget>

using namespace Qt::StringLiterals;

bool ReportPrint(QObject *action, QWidget *view, QString &errorText)
{
    std::unique_ptr<GridReport> report;
    if (!RunReportCall(errorText, [&] { return bool(report = GridReport::create(action, view, errorText)); }))
        return false;

    ReportPages pages(report->content(), report->fitColumns());
    pages.layout();
    QPrinter printer(QPrinter::HighResolution);
    const QString title = report->content().sheetName;
    printer.setDocName(title);
    printer.setPageLayout(pages.pageLayout());

    QPrintPreviewDialog dialog(&printer, view->window());
    dialog.setWindowTitle(u"打印预览 - "_s + title);
    if (const QScreen *screen = view->screen())
        dialog.resize(screen->availableSize() * 4 / 5);
    QString failure;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter *target) {
        const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
        RunReportCall(failure, [&] {
            if (!pages.print(*target, failure))
                return false;
            // A PDF the user saved from the preview gets its text repaired like ours.
            const QFileInfo saved(target->outputFileName());
            if (target->outputFormat() != QPrinter::PdfFormat || !saved.isFile() || saved.lastModified() < started)
                return true;
            return PdfTextMap::repair(saved.filePath(), QFont(ReportPages::kFontFamily), failure);
        });
    });
    bwExecModal(dialog);
    if (!failure.isEmpty()) {
        errorText = failure;
        return false;
    }
    return true;
}
