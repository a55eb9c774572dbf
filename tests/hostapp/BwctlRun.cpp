/*
 * Starts the command-line program under test as a child process, with a controlled environment,
 * and hands back its exit code and its two outputs as text.
 */
#include "BwctlRun.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

QString bwctlPath()
{
    return QCoreApplication::applicationDirPath() + u"/bwctl"_s;
}

Outcome bwctl(const QStringList &args, const QMap<QString, QString> &variables, const QString &program)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // These go before `variables` are added, so a test can still set one of them itself.
    for (const QString &name : {u"BW_DATABASE"_s, u"BW_DATABASE_PASSWORD"_s, u"PGPASSWORD"_s, u"PGPASSFILE"_s})
        environment.remove(name);
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        environment.insert(it.key(), it.value());
    process.setProcessEnvironment(environment);
    process.start(program, args);
    // A program that reads its standard input meets the end of it and does not wait.
    process.closeWriteChannel();
    Outcome run;
    if (!process.waitForFinished(10 * 60 * 1000) || process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "bwctl did not finish: " << process.errorString().toStdString();
        // exitCode is still -1 here, which matches neither a success nor a refusal.
        return run;
    }
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}
