#include "PeakMemory.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

bool IsPeakChild(int argc, char **argv, int expectedArgc)
{
    return argc == expectedArgc && std::strcmp(argv[1], "--peak-child") == 0;
}

int PrintPeakResident()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            std::printf("%s\n", line.mid(6).trimmed().split(' ').first().constData());
    }
    return 0;
}

double ChildPeakMib(const QStringList &arguments)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), QStringList{u"--peak-child"_s} + arguments);
    p.waitForFinished(600000);
    const long kib = QString::fromLatin1(p.readAllStandardOutput()).trimmed().toLong();
    return p.exitCode() == 0 ? double(kib) / 1024.0 : -1;
}
