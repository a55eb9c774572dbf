#pragma once

#include <QStringList>
#include <QTextStream>

// What a bwctl command is given: its arguments (those after the command name) and the
// two output streams. The command answers the exit code: 0 done, 1 failed.
struct CommandContext
{
    QStringList args;
    QTextStream &out;
    QTextStream &err;
};

using CommandFunction = int (*)(CommandContext &context);
