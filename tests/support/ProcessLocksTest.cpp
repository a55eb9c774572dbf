/*
 * Checks that HeldLocks gives a steady count while the kernel's lock list changes under it. The
 * test process takes four locks of its own, then a forked child fills the list and keeps changing
 * it in another folder. The count is taken many times and once more after one lock is released.
 */
#include "ProcessLocks.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Sets or clears a lock on the single byte `at`. F_SETLK does not wait: a conflict gives false at
// once.
bool lockByte(int fd, short type, off_t at)
{
    struct flock lock{};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = at;
    lock.l_len = 1;
    return ::fcntl(fd, F_SETLK, &lock) == 0;
}

// Another process that holds many locks and keeps taking and letting go of more, so
// that /proc/locks is longer than a page and changes while it is read. Killed at the
// end; it ends by itself after two minutes should this process die first.
class LockChurn
{
public:
    explicit LockChurn(const QString &path)
    {
        // Encoded before the fork, so the child needs nothing from Qt.
        const QByteArray file = QFile::encodeName(path);
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0) {
            ::alarm(120);
            const int fd = ::open(file.constData(), O_RDWR | O_CREAT, 0600);
            // Bytes 0, 2, 4 and so on: the kernel merges neighbouring locks of one kind, so
            // without the gaps this would be one entry instead of 200.
            for (int i = 0; i < 200; ++i)
                lockByte(fd, F_RDLCK, 2 * i);
            const char byte = 1;
            // Tells the parent that the 200 lasting locks are in place.
            if (::write(ready[1], &byte, 1) != 1)
                ::_exit(1);
            for (;;) {
                for (int i = 200; i < 260; ++i)
                    lockByte(fd, F_RDLCK, 2 * i);
                for (int i = 200; i < 260; ++i)
                    lockByte(fd, F_UNLCK, 2 * i);
            }
        }
        ::close(ready[1]);
        char byte = 0;
        // Waits for the child's byte. The parent's own writing end is closed by now, so a child
        // that dies early gives an end of file and not an endless wait.
        m_ready = m_child > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    ~LockChurn()
    {
        // The check matters: after a failed pipe or fork the value is -1, and kill with -1 signals
        // every process this user may signal.
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
    }
    LockChurn(const LockChurn &) = delete;
    LockChurn &operator=(const LockChurn &) = delete;
    bool ready() const { return m_ready; }

private:
    pid_t m_child = -1;
    bool m_ready = false;
};

} // namespace

TEST(HeldLocks, countsEachLockOnceWhileOtherProcessesTakeAndReleaseTheirs)
{
    if (!QFile::exists(u"/proc/locks"_s))
        GTEST_SKIP() << "the system has no /proc/locks";
    QTemporaryDir mine;
    QTemporaryDir theirs;
    std::vector<int> held;
    // The descriptors are kept open, because closing one drops the process's locks on that file.
    for (int i = 0; i < 4; ++i) {
        held.push_back(::open(QFile::encodeName(mine.filePath(QString::number(i))).constData(), O_RDWR | O_CREAT, 0600));
        ASSERT_TRUE(lockByte(held.back(), F_RDLCK, 128));
    }
    LockChurn churn(theirs.filePath(u"churn"_s));
    ASSERT_TRUE(churn.ready());
    QFile list(u"/proc/locks"_s);
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    ASSERT_GT(list.readAll().size(), 4096) << "the list fits one read: nothing to show";

    const qint64 pid = QCoreApplication::applicationPid();
    QList<int> counts;
    for (int read = 0; read < 300; ++read)
        counts.append(HeldLocks(pid, mine.path()));
    EXPECT_EQ(counts, QList<int>(300, 4));

    ::close(held.back());
    // Closing the last file has released its lock, so three remain.
    held.pop_back();
    EXPECT_EQ(HeldLocks(pid, mine.path()), 3);
    for (const int fd : held)
        ::close(fd);
}
