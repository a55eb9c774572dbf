#pragma once

#include "SheetCells.h"

class WorkbookQuery;

// Reads the sheet and range of a query from a workbook file, whichever of the
// formats it is in; the file's first bytes decide, not its name.
class WorkbookReader
{
public:
    // Raises WorkbookError.
    static SheetCells read(const QString &file, const WorkbookQuery &query);
};
