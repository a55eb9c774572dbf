#pragma once

#include "Command.h"

// bwctl read-workbook FILE [--query QUERY]
// Reads a workbook through bwCommon.so's ReadExcelFile, found by name as the module
// finds it, and prints the record set as `bwctl rowset` does (fields F1, F2, ...).
int readWorkbookCommand(CommandContext &context);

inline constexpr CommandLineOption kReadWorkbookOptions[] = {{u"query", CommandLineOption::Value}};
inline constexpr Command kReadWorkbookCommand{.name = "read-workbook",
                                              .run = readWorkbookCommand,
                                              .usage = "read-workbook FILE [--query QUERY]",
                                              .options = kReadWorkbookOptions,
                                              .arguments = 1};
