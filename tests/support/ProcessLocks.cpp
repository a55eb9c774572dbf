#include "ProcessLocks.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <sys/stat.h>
#include <sys/sysmacros.h>

int HeldLocks(qint64 pid, const QString &folder)
{
    // Files as /proc/locks names them: "major:minor:inode", the device numbers in hex.
    QSet<QByteArray> files;
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        struct stat st{};
        if (::stat(QFile::encodeName(info.filePath()).constData(), &st) == 0)
            files.insert(QByteArray::number(major(st.st_dev), 16).rightJustified(2, '0') + ':'
                         + QByteArray::number(minor(st.st_dev), 16).rightJustified(2, '0') + ':'
                         + QByteArray::number(quint64(st.st_ino)));
    }
    // The kernel writes /proc/locks a page per read and walks its lists again from the
    // count already written: while other processes take and release locks, a read shows
    // some locks twice and may miss one. So each lock counts once, in the union of a few
    // reads; a lock the process let go stays missing from all of them.
    QSet<QByteArray> held;
    for (int read = 0; read < 3; ++read) {
        QFile locks(QStringLiteral("/proc/locks"));
        if (!locks.open(QIODevice::ReadOnly | QIODevice::Text))
            return -1;
        // "1: POSIX  ADVISORY  READ 4711 00:2f:1234 128 128"; a waiter's line has "->" after the number.
        for (const QByteArray &line : locks.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() < 8 || fields[1] != "POSIX" || fields[4].toLongLong() != pid || !files.contains(fields[5]))
                continue;
            held.insert(fields.mid(3).join(' '));
        }
    }
    return int(held.size());
}
