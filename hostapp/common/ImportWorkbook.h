#pragma once

#include "Recordset.h"
#include "UnderwriteImport.h"

#include <QString>

// What the import reads besides its rules, for bwctl and bwhost alike: the workbook,
// through bwCommon.so as the screen reads it, and the lists the rows are resolved
// against, as the list screen loads them.

// The first sheet of `file`; false with the reason.
bool ReadImportWorkbook(const QString &file, RecordsetPtr &rows, QString &reason);

// The securities, the counterparties and the own accounts of `book`; false with the
// reason (the service and its text).
bool LoadImportLookups(const QString &book, UnderwriteImportLookups &lookups, QString &reason);
