#pragma once

#include "Recordset.h"
#include "SheetCells.h"

#include <QList>
#include <QString>
#include <QStringList>

// Reads workbooks for the tests and shows what was read as text, so that a failing
// comparison shows both sides: "N:1.5", "T:text", "D:2014-03-03 10:30:00", "B:true",
// "null" (an empty cell), "error" (an error cell, before it becomes Null).
namespace WorkbookReading {

// The query the import reads with.
QString defaultQuery();

QString fixture(const QString &name);

SheetCells read(const QString &file, const QString &query = defaultQuery());
// The error text, or "(read without error)".
QString readError(const QString &file, const QString &query = defaultQuery());

QString show(const CellValue &v);
QStringList record(const SheetCells &cells, int r);
// `leading`, then "null" up to `fields`.
QStringList row(std::initializer_list<QString> leading, int fields);

// The record set ReadExcelFile would answer, every record shown.
RecordsetPtr recordset(const QString &file, const QString &query = defaultQuery());
QList<QStringList> rows(const Recordset &rs);

} // namespace WorkbookReading
