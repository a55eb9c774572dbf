#pragma once

#include "Command.h"

// bwctl history --book N [--entry ID] [--from D --to D] [--database URL] [--user NAME]
// Prints the history of the book's entries (of one entry with --entry, also of a
// deleted one; of the days D to D with --from and --to), oldest first: a title row,
// then one tab-separated line per changed field of each event.
int historyCommand(CommandContext &context);

inline constexpr CommandLineOption kHistoryOptions[] = {{u"book", CommandLineOption::Value},
                                                        {u"entry", CommandLineOption::Value},
                                                        {u"from", CommandLineOption::Value},
                                                        {u"to", CommandLineOption::Value}};
inline constexpr Command kHistoryCommand{
    .name = "history",
    .run = historyCommand,
    .usage = "history --book N [--entry ID] [--from D --to D] [--database URL] [--user NAME]",
    .options = kHistoryOptions,
    .database = true};
