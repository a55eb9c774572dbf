#pragma once

#include "Command.h"

// bwctl import --book N FILE [--check [--report OUT.xlsx]] [--yes] [--again] [--database URL] [--user NAME]
// Imports the underwrite entries of a workbook into book N by the screen's rules, all
// or nothing. When the book already holds entries of the account date it goes on only
// with --yes; when a batch of the book that is not revoked already holds the same rows
// (the same digest, whatever the file's name), only with --again. With --check nothing
// is sent: every row that would stop the import is printed, one line each with its
// message, and the exit code is 1 when there is one; --report writes the workbook again
// with each row's message in a column "检查结果" and the bad rows filled.
int importCommand(CommandContext &context);

inline constexpr CommandLineOption kImportOptions[] = {
    {u"book", CommandLineOption::Value},
    {u"check"},
    {u"report", CommandLineOption::Value},
    {u"yes"},
    {u"again"},
};
inline constexpr Command kImportCommand{.name = "import",
                                        .run = importCommand,
                                        .usage = "import --book N FILE [--check [--report OUT.xlsx]] [--yes] "
                                                 "[--again] [--database URL] [--user NAME]",
                                        .options = kImportOptions,
                                        .arguments = 1,
                                        .database = true};
