#pragma once

#include "BwReportGlobal.h"

#include <QString>

class QObject;
class QWidget;

// Writes the grid `view` as it is shown to `fileName`: an Excel 97-2003 workbook for
// .xls, an Excel workbook for .xlsx. The settings are the published properties of
// `action` (ReportTitle, ShowTitle). Answers true when the file is written; false with
// the reason in `errorText`, and then no file was left under that name.
extern "C" BWREPORT_EXPORT bool ReportToExcel(QObject *action, QWidget *view, const QString &fileName,
                                              QString &errorText);

// The type of the function as GetLibProcAddress finds it.
using ReportToExcelFunction = decltype(&ReportToExcel);
