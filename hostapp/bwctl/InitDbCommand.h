#pragma once

#include "Command.h"

// bwctl init-db [--demo] [--database URL] [--user NAME]
// Creates the database (the only command that does) or upgrades its schema; --demo adds the demonstration data
// (again harmlessly), the user signed in (on PostgreSQL the role the server authenticated)
// getting full grants on the demo books.
int initDbCommand(CommandContext &context);

inline constexpr CommandLineOption kInitDbOptions[] = {{u"demo"}};
inline constexpr Command kInitDbCommand{.name = "init-db",
                                        .run = initDbCommand,
                                        .usage = "init-db [--demo] [--database URL] [--user NAME]",
                                        .options = kInitDbOptions,
                                        .database = true};
