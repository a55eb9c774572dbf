#pragma once

#include "SheetCells.h"

class WorkbookQuery;

// Reads one worksheet of an .xlsx or .xlsm package: the workbook part for the sheet
// order and the date system, the relationships for the sheet's part, the shared
// strings, the cell formats, and the sheet's cells, streamed through expat.
class XlsxReader
{
public:
    static constexpr int SheetRows = 1048576;
    static constexpr int SheetColumns = 16384;

    // Raises WorkbookError.
    static SheetCells read(const QString &file, const WorkbookQuery &query);
};
