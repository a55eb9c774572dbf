#pragma once

#include "CommandLine.h"

#include <QList>
#include <QString>
#include <QTextStream>

#include <span>

struct CommandContext;

// A command answers the exit code: 0 done, 1 failed.
using CommandFunction = int (*)(CommandContext &context);

// One command of bwctl, as the table in main.cpp lists it. Its options may stand before
// or after its name.
struct Command
{
    const char *name;
    CommandFunction run;
    const char *usage; // what follows "bwctl " in the usage
    std::span<const CommandLineOption> options = {};
    qsizetype arguments = 0; // at most, besides the options
    bool database = false;   // takes --database URL and --user NAME (DatabaseOptions)
    bool draws = false;      // draws widgets (offscreen): needs a GUI application

    QList<CommandLineOption> allOptions() const;
};

// What a command is given: its command line (without its name) and the two output streams.
struct CommandContext
{
    const Command &command;
    const CommandLine &line;
    QTextStream &out;
    QTextStream &err;

    // "bwctl NAME：reason" and the command's usage on standard error; answers 1.
    int refuse(const QString &reason) const;
};
