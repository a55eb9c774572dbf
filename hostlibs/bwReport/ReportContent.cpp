/*
 * Derives heading lines and the need for totals from the title, filters and columns.
 */
#include "ReportContent.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QString ReportContent::filterLine() const
{
    return filters.join(u"    "_s);
}

int ReportContent::headerRows() const
{
    // The column titles take this row.
    int rows = 1;
    if (!title.isEmpty())
        ++rows;
    if (!filterLine().isEmpty())
        ++rows;
    return rows;
}

bool ReportContent::hasTotals() const
{
    return std::any_of(columns.cbegin(), columns.cend(), [](const ReportColumn &column) { return column.summed; });
}
