#pragma once

#include "SheetCells.h"

class WorkbookQuery;

// Reads one worksheet of an Excel 97-2003 workbook: the compound file through libgsf,
// the BIFF8 records of the workbook stream by a record walk of our own.
class XlsReader
{
public:
    static constexpr int SheetRows = 65536;
    static constexpr int SheetColumns = 256;

    // Raises WorkbookError.
    static SheetCells read(const QString &file, const WorkbookQuery &query);
};
