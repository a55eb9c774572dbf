#include "ProcessLocks.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <sys/stat.h>

int HeldLocks(qint64 pid, const QString &folder)
{
    QSet<quint64> inodes;
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        struct stat st{};
        if (::stat(QFile::encodeName(info.filePath()).constData(), &st) == 0)
            inodes.insert(quint64(st.st_ino));
    }
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    // "1: POSIX  ADVISORY  READ 4711 00:2f:1234 128 128"; a waiter's line has "->" after the number.
    int held = 0;
    for (const QByteArray &line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields[1] != "POSIX" || fields[4].toLongLong() != pid)
            continue;
        const QList<QByteArray> device = fields[5].split(':');
        if (device.size() == 3 && inodes.contains(device[2].toULongLong()))
            ++held;
    }
    return held;
}
