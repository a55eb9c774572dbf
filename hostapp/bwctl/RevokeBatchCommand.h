#pragma once

#include "Command.h"

// bwctl revoke-batch ID [--database URL] [--user NAME]
// Removes the entries an import batch wrote, in one transaction; refused when one of
// them was changed since or the user lacks the delete grant on the book.
int revokeBatchCommand(CommandContext &context);

inline constexpr Command kRevokeBatchCommand{.name = "revoke-batch",
                                             .run = revokeBatchCommand,
                                             .usage = "revoke-batch ID [--database URL] [--user NAME]",
                                             .arguments = 1,
                                             .database = true};
