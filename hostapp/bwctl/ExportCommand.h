#pragma once

#include "Command.h"

// bwctl export --book N --from D --to D [--security CODE] FILE [--database URL] [--user NAME]
// Opens the list screen of the plug-in offscreen, sets its filters as a user would and
// hands the screen's own export (or print) action and grid to bwReport.so: FILE is
// written as .xls, .xlsx or .pdf by its suffix, with the rows, labels and formats the
// screen shows.
int exportCommand(CommandContext &context);

inline constexpr CommandLineOption kExportOptions[] = {
    {u"book", CommandLineOption::Value},
    {u"from", CommandLineOption::Value},
    {u"to", CommandLineOption::Value},
    {u"security", CommandLineOption::Value},
};
inline constexpr Command kExportCommand{
    .name = "export",
    .run = exportCommand,
    .usage = "export --book N --from YYYY-MM-DD --to YYYY-MM-DD [--security CODE] FILE(.xls|.xlsx|.pdf)",
    .options = kExportOptions,
    .arguments = 1,
    .database = true,
    .draws = true};
