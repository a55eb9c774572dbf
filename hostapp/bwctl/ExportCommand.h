#pragma once

#include "Command.h"

#include <cstring>

// bwctl export --book N --from D --to D [--security CODE] FILE [--database URL] [--user NAME]
// Opens the list screen of the plug-in offscreen, sets its filters as a user would and
// hands the screen's own export (or print) action and grid to bwReport.so: FILE is
// written as .xls, .xlsx or .pdf by its suffix, with the rows, labels and formats the
// screen shows.
int exportCommand(CommandContext &context);

inline constexpr char kExportUsage[] =
    "export --book N --from YYYY-MM-DD --to YYYY-MM-DD [--security CODE] FILE(.xls|.xlsx|.pdf)";

// The screen and the pages need a GUI application; bwctl draws them offscreen.
inline bool ExportCommandRequested(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "export") == 0)
            return true;
    }
    return false;
}
