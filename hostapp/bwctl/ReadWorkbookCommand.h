#pragma once

#include "Command.h"

// bwctl read-workbook FILE [--query QUERY]
// Reads a workbook through bwCommon.so's ReadExcelFile, found by name as the module
// finds it, and prints the record set as `bwctl rowset` does (fields F1, F2, ...).
// Without --query it reads as the import does (rows 1 to 65535, columns A to IU).
// Exits 0; 2 when the sheet holds values below the range, after the records, with the
// first such row on standard error; 1 when the workbook could not be read.
int readWorkbookCommand(CommandContext &context);

inline constexpr CommandLineOption kReadWorkbookOptions[] = {{u"query", CommandLineOption::Value}};
inline constexpr Command kReadWorkbookCommand{.name = "read-workbook",
                                              .run = readWorkbookCommand,
                                              .usage = "read-workbook FILE [--query QUERY]",
                                              .options = kReadWorkbookOptions,
                                              .arguments = 1};
