#pragma once

#include "Command.h"

// bwctl batches --book N [--database URL] [--user NAME]
// Prints the import batches of a book, newest first: a title row, then one
// tab-separated line per batch, its number first.
int batchesCommand(CommandContext &context);

inline constexpr CommandLineOption kBatchesOptions[] = {{u"book", CommandLineOption::Value}};
inline constexpr Command kBatchesCommand{.name = "batches",
                                         .run = batchesCommand,
                                         .usage = "batches --book N [--database URL] [--user NAME]",
                                         .options = kBatchesOptions,
                                         .database = true};
