#pragma once

#include "Recordset.h"
#include "BwCommonGlobal.h"

#include <QString>

// Reads the sheet and range that `query` names ("select * from [SHEET$RANGE]"; an
// empty SHEET is the first worksheet) from the workbook `fileName` (.xlsx, .xlsm,
// .xls) into `recordset`: one record per sheet row, fields F1, F2, ... by position.
// With `firstRowNames` the first row of the range gives the field names instead.
// Answers 1; or 2, the range read as for 1 but the sheet holding values below it in
// its columns, with `errorText` naming the first such row and the range (a caller
// that only tells 0 from the rest takes it as read); or 0 with `errorText` saying why
// and no record set.
extern "C" BWCOMMON_EXPORT quint8 ReadExcelFile(const QString &query, const QString &fileName, bool firstRowNames,
                                                RecordsetPtr &recordset, QString &errorText);

// The type of the function as GetLibProcAddress finds it.
using ReadExcelFileFunction = decltype(&ReadExcelFile);
