#pragma once

#include "Recordset.h"
#include "RecordsetStore.h"

#include <QString>

#include <vector>

// The criteria texts of Recordset::setFilter and setSort, read against a record set's
// fields. Errors raise DataError quoting the part that is wrong, not the whole text.
namespace Criteria {

struct FilterTerm
{
    int column;
    RecordsetStore::Probe probe; // the value in the column's own form
};

// `field=value` terms joined by "and" (see Recordset::setFilter).
std::vector<FilterTerm> parseFilter(const QString &criteria, const Recordset &recordset);

struct SortKey
{
    int column;
    bool descending;
};

// "f ASC, [g h] DESC"; empty parts are skipped.
std::vector<SortKey> parseSort(const QString &sort, const Recordset &recordset);

} // namespace Criteria
