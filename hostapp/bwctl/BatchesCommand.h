#pragma once

#include "Command.h"

// bwctl batches --book N [--database URL] [--user NAME]
// Prints the import batches of a book, newest first: a title row, then one
// tab-separated line per batch, its number first.
int batchesCommand(CommandContext &context);

inline constexpr char kBatchesUsage[] = "batches --book N [--database URL] [--user NAME]";
