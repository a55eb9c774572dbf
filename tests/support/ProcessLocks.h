#pragma once

#include <QString>

// The file locks (POSIX record locks) that process `pid` holds on the files of `folder`,
// as the kernel lists them in /proc/locks; -1 where the system has no such list.
int HeldLocks(qint64 pid, const QString &folder);
