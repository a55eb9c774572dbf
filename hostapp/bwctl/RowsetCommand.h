#pragma once

#include "Command.h"

// bwctl rowset FILE [--filter CRITERIA] [--sort SORT] [--schema]
// Prints a rowset XML file ("-" reads standard input) as tab-separated lines: the
// column names, then one line per record in the filter and sort order; with --schema
// one line per field instead.
int rowsetCommand(CommandContext &context);

inline constexpr CommandLineOption kRowsetOptions[] = {
    {u"filter", CommandLineOption::Value},
    {u"sort", CommandLineOption::Value},
    {u"schema"},
};
inline constexpr Command kRowsetCommand{.name = "rowset",
                                        .run = rowsetCommand,
                                        .usage = "rowset FILE [--filter CRITERIA] [--sort SORT] [--schema]",
                                        .options = kRowsetOptions,
                                        .arguments = 1};

class Recordset;
// The rows of a record set as `bwctl rowset` prints them (bwctl call --rows uses it too).
void printRowsetRows(const Recordset &recordset, QTextStream &out);
