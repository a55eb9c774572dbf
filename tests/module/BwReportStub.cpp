// A bwReport.so whose answers the tests script, for failures the real one cannot give
// on demand.
#include "BwReportScript.h"
#include "ReportPrint.h"
#include "ReportToExcel.h"

using namespace Qt::StringLiterals;

// One script per loaded library; calls keeps growing until a test clears it.
extern "C" Q_DECL_EXPORT BwReportScript *bwReportScript()
{
    static BwReportScript script;
    return &script;
}

// The entry is recorded before errorText is overwritten, so errorOnEntry holds what the caller
// passed in. Permissions are read now because the file may be changed or removed after the call.
bool ReportToExcel(QObject *action, QWidget *view, const QString &fileName, QString &errorText)
{
    BwReportScript &s = *bwReportScript();
    s.calls.append({u"ReportToExcel"_s, action, view, fileName, errorText,
                    QFile::exists(fileName) ? QFile::permissions(fileName) : QFile::Permissions()});
    errorText = s.errorText;
    return s.answer;
}

bool ReportPrint(QObject *action, QWidget *view, QString &errorText)
{
    BwReportScript &s = *bwReportScript();
    s.calls.append({u"ReportPrint"_s, action, view, QString(), errorText, {}});
    errorText = s.errorText;
    return s.answer;
}
