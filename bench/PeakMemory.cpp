/*
 * Measures the peak memory of one piece of work by running the program a second time. The parent
 * starts its own executable with a marker argument and collects its standard output; the child
 * recognises the marker and prints the kernel's high-water mark. A failed reading leaves the child
 * as a non-zero exit code, which the parent turns into an empty list or -1.
 */
#include "PeakMemory.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

// The count is compared first, so argv[1] is read only when there is one, given an expected count
// of at least 2.
bool IsPeakChild(int argc, char **argv, int expectedArgc)
{
    return argc == expectedArgc && std::strcmp(argv[1], "--peak-child") == 0;
}

long PeakResidentKib()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // From "VmHWM:    5120 kB" the six characters of the label are cut, the rest is trimmed,
        // and the first word gives 5120.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

int PrintPeakResident()
{
    const long kib = PeakResidentKib();
    if (kib == 0)
        return 1;
    std::printf("%ld\n", kib);
    return 0;
}

QStringList ChildLines(const QStringList &arguments)
{
    QProcess p;
    // What goes wrong in the child shows with the parent's.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), QStringList{u"--peak-child"_s} + arguments);
    // Waits up to 600000 ms, which is ten minutes.
    p.waitForFinished(600000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromLatin1(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

double ChildPeakMib(const QStringList &arguments)
{
    const QStringList lines = ChildLines(arguments);
    return lines.isEmpty() ? -1 : double(lines.first().trimmed().toLong()) / 1024.0;
}
