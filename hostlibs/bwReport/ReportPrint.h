#pragma once

#include "BwReportGlobal.h"

#include <QString>

class QObject;
class QWidget;

// Shows the print preview of the grid `view` laid out on pages, from which the user
// prints or saves a PDF (what fails there is said there). The settings are the
// published properties of `action` (ReportTitle, ShowTitle, AutoFitColsWidth). Answers
// true once the user closed the preview; false with the reason in `errorText` when
// there is nothing to preview.
extern "C" BWREPORT_EXPORT bool ReportPrint(QObject *action, QWidget *view, QString &errorText);

using ReportPrintFunction = decltype(&ReportPrint);
