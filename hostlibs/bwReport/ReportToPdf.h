#pragma once

#include "BwReportGlobal.h"

#include <QString>

class QObject;
class QWidget;

// The pages ReportPrint shows, written to the PDF file `fileName` without a dialog (for
// the host's command line). Answers true when the file is written; false with the
// reason, and then no file was left under that name.
extern "C" BWREPORT_EXPORT bool ReportToPdf(QObject *action, QWidget *view, const QString &fileName,
                                            QString &errorText);

using ReportToPdfFunction = decltype(&ReportToPdf);
