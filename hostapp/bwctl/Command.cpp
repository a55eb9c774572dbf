/*
 * Joins a command's own options with the shared database ones and words its refusals.
 */
#include "Command.h"

#include "DatabaseOptions.h"

QList<CommandLineOption> Command::allOptions() const
{
    QList<CommandLineOption> all(options.begin(), options.end());
    if (database)
        all.append(QList<CommandLineOption>(std::begin(kDatabaseOptions), std::end(kDatabaseOptions)));
    return all;
}

int CommandContext::refuse(const QString &reason) const
{
    err << "bwctl " << command.name << "：" << reason << "\n用法：bwctl " << command.usage << '\n';
    // The constant 1 lets a command print and fail in one return statement.
    return 1;
}
