#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// How a run of bwctl ended and what it printed.
struct Outcome
{
    int exitCode = -1;
    QString out;
    QString err;
};

// The bwctl built beside the test program.
QString bwctlPath();

// Runs bwctl (or `program`) to its end, with `variables` added to an environment that
// holds no database, user or password of the machine's. A run that crashes or does not
// end within ten minutes fails the test.
Outcome bwctl(const QStringList &args, const QMap<QString, QString> &variables = {},
              const QString &program = bwctlPath());
