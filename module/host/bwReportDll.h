#pragma once

#include <QString>

class QObject;
class QWidget;

// The functions of the report library "bwReport.dll" as the module looks them up by
// name; the module never links the library. The library reads the report's settings
// from the action's published properties.
namespace bwReportDll {

// Writes the grid `view` to `fileName`; true when written, else false with the reason.
using ReportToExcel = bool(QObject *action, QWidget *view, const QString &fileName, QString &errorText);
// Prints the grid `view` through a print preview; true when printed or closed.
using ReportPrint = bool(QObject *action, QWidget *view, QString &errorText);

} // namespace bwReportDll
