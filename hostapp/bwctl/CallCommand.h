#pragma once

#include "Command.h"

// bwctl call SERVICE PARAMS [--rows] [--database URL] [--user NAME]
// Runs one business service through the gateway and prints its answer: the rowset
// XML, or with --rows the lines of `bwctl rowset`. "result: N" goes to standard
// error, and "error: TEXT" on failure; the exit code is 0 when N is 0 or more.
int callCommand(CommandContext &context);

inline constexpr CommandLineOption kCallOptions[] = {{u"rows"}};
inline constexpr Command kCallCommand{.name = "call",
                                      .run = callCommand,
                                      .usage = "call SERVICE PARAMS [--rows] [--database URL] [--user NAME]",
                                      .options = kCallOptions,
                                      .arguments = 2,
                                      .database = true};
