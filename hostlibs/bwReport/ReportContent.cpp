#include "ReportContent.h"

using namespace Qt::StringLiterals;

QString ReportContent::filterLine() const
{
    return filters.join(u"    "_s);
}

int ReportContent::headerRows() const
{
    int rows = 1;
    if (!title.isEmpty())
        ++rows;
    if (!filterLine().isEmpty())
        ++rows;
    return rows;
}
