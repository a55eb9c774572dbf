// A bwReport.so without the report functions, as an older library would be.
#include <QtGlobal>

extern "C" Q_DECL_EXPORT int bwReportVersion()
{
    return 0;
}
