#pragma once

#include "Recordset.h"

class SheetCells;

// Turns the cells of a sheet into a record set: one record per sheet row, fields
// F1, F2, ... by position. A field whose cells are all of one kind gets that type
// (numbers Double, dates DateTime, Booleans Boolean, texts Text); a field of mixed
// kinds, like a text title over dates, is Variant and keeps each value's own kind.
// Empty and error cells are Null.
class SheetRecordset
{
public:
    // With `firstRowNames` the first row gives the field names and is no record.
    // The cells' columns become the record set's own.
    static RecordsetPtr build(SheetCells &&cells, bool firstRowNames);
    static RecordsetPtr build(const SheetCells &cells, bool firstRowNames);
};
