#pragma once

#include "Command.h"

// bwctl history --book N [--entry ID] [--from D --to D] [--database URL] [--user NAME]
// Prints the history of the book's entries (of one entry with --entry, also of a
// deleted one; of the days D to D with --from and --to), oldest first: a title row,
// then one tab-separated line per changed field of each event.
int historyCommand(CommandContext &context);

inline constexpr char kHistoryUsage[] =
    "history --book N [--entry ID] [--from D --to D] [--database URL] [--user NAME]";
