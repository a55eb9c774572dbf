/*
 * Writes a file so that its name shows either the old content or the complete new one. open()
 * creates a file in the target's folder, without a name where the system allows it, else under a
 * hidden name. The writer fills it through device() or through the path in m_writePath. commit()
 * then flushes the data, forces it to disk, takes over the mode of a file being replaced, and only
 * then gives the file its final name. A ReportTarget destroyed without a successful commit leaves
 * the target as it was.
 */
#include "ReportTarget.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Collects small writes, so that the system is called about once per 64 KiB.
constexpr qsizetype kDeviceBuffer = 64 * 1024;

// The host's name as a file name may hold it.
QString hostName()
{
    QString name = QSysInfo::machineHostName();
    for (QChar &c : name) {
        if (!c.isLetterOrNumber() && c != u'-')
            c = u'_';
    }
    return name.isEmpty() ? u"host"_s : name;
}

// Signal 0 is not delivered; it only checks that the process exists. EPERM means that it does but
// belongs to another user, so it counts as alive.
bool alive(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

QString randomPart()
{
    static const char16_t letters[] = u"abcdefghijklmnopqrstuvwxyz0123456789";
    QString part;
    // The bound of 36 is exclusive, so the index runs from 0 to 35 and does not reach the zero
    // that ends the array.
    for (int i = 0; i < 8; ++i)
        part += QChar(letters[QRandomGenerator::global()->bounded(36)]);
    return part;
}

// A path to an open file that works even when the file has no name; commit() links from it.
QByteArray procPath(int fd)
{
    return "/proc/self/fd/" + QByteArray::number(fd);
}

} // namespace

// Writes to the open file through a buffer of its own and keeps the system's reason of
// the first write that failed.
class ReportTarget::Device final : public QIODevice
{
public:
    explicit Device(int fd)
        : m_fd(fd)
    {
    }

    int error() const { return m_error; }
    bool isSequential() const override { return true; }
    // Flushes first, as the last bytes may still be in the buffer. close() returns nothing, so
    // error() has to be read afterwards to learn whether they were written.
    void close() override
    {
        flushBuffer();
        QIODevice::close();
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    // Accepting the data does not mean that it reached the file: a full disk may show only at a
    // later write or at close(). After the first error every further write is refused.
    qint64 writeData(const char *data, qint64 size) override
    {
        if (m_error != 0)
            return -1;
        m_buffer.append(data, size);
        if (m_buffer.size() >= kDeviceBuffer && !flushBuffer())
            return -1;
        return size;
    }

private:
    bool flushBuffer()
    {
        qsizetype done = 0;
        // The system may take only a part: if it takes 40000 of 65536 bytes, the next round
        // continues at 40000 with the other 25536. A call interrupted by a signal is repeated.
        while (m_error == 0 && done < m_buffer.size()) {
            const ssize_t n = ::write(m_fd, m_buffer.constData() + done, std::size_t(m_buffer.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                m_error = errno;
                setErrorString(systemReason(m_error));
            } else {
                done += n;
            }
        }
        // Also dropped after an error: the file is already incomplete then, and m_error keeps it
        // from being committed.
        m_buffer.clear();
        return m_error == 0;
    }

    int m_fd; // Not owned.
    int m_error = 0;
    QByteArray m_buffer;
};

ReportTarget::ReportTarget(QString fileName)
    : m_fileName(std::move(fileName))
{
}

ReportTarget::~ReportTarget()
{
    // Without close() the buffered bytes are dropped, which is right for a file that is given up;
    // commit() has closed the device before.
    m_device.reset();
    // Only a file with a hidden name has to be removed. One without a name disappears when its
    // descriptor is closed.
    if (!m_committed && !m_namedPath.isEmpty())
        ::unlink(m_namedPath.constData());
    if (m_fd >= 0)
        ::close(m_fd);
}

QString ReportTarget::writeError(const QString &fileName, const QString &reason)
{
    return u"无法写入文件“%1”：%2"_s.arg(QDir::toNativeSeparators(fileName), reason);
}

QString ReportTarget::systemReason(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT: return u"磁盘已满"_s;
    case EACCES:
    case EPERM: return u"没有写入的权限"_s;
    case EROFS: return u"磁盘或文件夹是只读的"_s;
    case ENOENT: return u"文件夹不存在"_s;
    case ENOTDIR: return u"路径中有一项不是文件夹"_s;
    case EISDIR: return u"这是一个文件夹"_s;
    case ENAMETOOLONG: return u"文件名太长"_s;
    case ELOOP: return u"路径中的符号链接太多"_s;
    case EFBIG: return u"文件超过了允许的大小"_s;
    case EIO: return u"磁盘读写出错"_s;
    case EMFILE:
    case ENFILE: return u"打开的文件太多"_s;
    case ENOMEM: return u"内存不足"_s;
    case EBUSY:
    case ETXTBSY: return u"文件正在使用中"_s;
    case EXDEV: return u"不能跨磁盘移动文件"_s;
    default: break;
    }
    // Codes without a text above keep their number and the system's own wording.
    return u"系统错误%1（%2）"_s.arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
}

// Finds the most telling cause for a writer that may know only that it failed. The device's own
// first error comes first, since `error` may stem from a later call; then the listed disk and
// permission errors, then a full disk, and `fallback` last.
QString ReportTarget::failureReason(int error, const QString &fallback) const
{
    if (m_device && m_device->error() != 0)
        return systemReason(m_device->error());
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EIO:
    case EROFS:
    case EACCES:
    case EPERM: return systemReason(error);
    default: break;
    }
    // A write refused for want of room leaves the disk without a free block.
    struct statvfs disk;
    if (m_fd >= 0 && ::fstatvfs(m_fd, &disk) == 0 && disk.f_bavail == 0)
        return systemReason(ENOSPC);
    return fallback;
}

QString ReportTarget::hiddenPrefix() const
{
    // For report.pdf on host pc1 this gives ".report.pdf.~pc1."; the process number and a random
    // part follow, as in ".report.pdf.~pc1.4242.k3x9a0bz". removeAbandoned() relies on this order.
    return u"."_s + QFileInfo(m_fileName).fileName() + u".~"_s + hostName() + u'.';
}

void ReportTarget::removeAbandoned(const QString &folder) const
{
    // Files of this host's processes that ended before they could give their file its
    // name: a process that is gone has no use for them.
    const QString prefix = hiddenPrefix();
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        const QString name = entries.next().section(u'/', -1);
        if (!name.startsWith(prefix))
            continue;
        bool number = false;
        // Reads the number right after the prefix, 4242 in ".report.pdf.~pc1.4242.k3x9a0bz". A
        // name with something else there is left alone.
        const qint64 pid = name.mid(prefix.size()).section(u'.', 0, 0).toLongLong(&number);
        // Files of this process are spared, as another ReportTarget may still be writing one.
        if (number && pid != ::getpid() && !alive(pid))
            ::unlink(QFile::encodeName(folder + u'/' + name).constData());
    }
}

// False is no failure to report: open() then tries openNamed(), so no reason is given.
bool ReportTarget::openUnnamed(const QByteArray &folder)
{
    // The file is named by its descriptor for the writers that open a path.
    if (::access("/proc/self/fd", X_OK) != 0)
        return false;
    // O_TMPFILE makes a file without a name in this folder, so nothing is left behind even if the
    // process is killed. It must be the target's folder because a link cannot cross file systems.
    // The mode 0666 is reduced by the process's umask.
    const int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    m_fd = fd;
    m_writePath = QString::fromLatin1(procPath(fd));
    return true;
}

bool ReportTarget::openNamed(const QByteArray &folder, QString &errorText)
{
    const QString prefix = hiddenPrefix() + QString::number(::getpid()) + u'.';
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray path = folder + '/' + QFile::encodeName(prefix + randomPart());
        // O_EXCL refuses a name that exists, so no other file is opened by accident. Only that
        // case is worth another random name; any other error would come back and ends the loop.
        const int fd = ::open(path.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_fd = fd;
            m_namedPath = path;
            m_writePath = QFile::decodeName(path);
            return true;
        }
        if (errno != EEXIST) {
            errorText = writeError(m_fileName, systemReason(errno));
            return false;
        }
    }
    errorText = writeError(m_fileName, systemReason(EEXIST));
    return false;
}

bool ReportTarget::open(QString &errorText)
{
    const QFileInfo target(m_fileName);
    if (m_fileName.isEmpty()) {
        errorText = u"没有指定要写入的文件。"_s;
        return false;
    }
    if (target.isDir()) {
        errorText = writeError(m_fileName, systemReason(EISDIR));
        return false;
    }
    const QByteArray native = QFile::encodeName(target.absoluteFilePath());
    // An existing file that may not be written stays as it is, as on a system whose
    // rename would not replace it.
    if (target.exists() && ::access(native.constData(), W_OK) != 0) {
        errorText = writeError(m_fileName, systemReason(errno));
        return false;
    }
    const QString folder = target.absolutePath();
    if (!QFileInfo(folder).isDir()) {
        errorText = writeError(m_fileName, systemReason(ENOENT));
        return false;
    }
    // Done before the new file is made, so that space held by abandoned files is free again for
    // it.
    removeAbandoned(folder);
    const QByteArray nativeFolder = QFile::encodeName(folder);
    // The second call runs only if the first failed, and it alone sets `errorText`.
    if (!openUnnamed(nativeFolder) && !openNamed(nativeFolder, errorText))
        return false;
    m_device = std::make_unique<Device>(m_fd);
    m_device->open(QIODevice::WriteOnly);
    return true;
}

QIODevice &ReportTarget::device()
{
    // Valid only after open() succeeded; before that there is no device.
    return *m_device;
}

bool ReportTarget::finishWriting(QString &errorText)
{
    // May run twice, by the caller and again by commit(): a closed device is not closed again, but
    // its error is still reported.
    if (m_device->isOpen())
        m_device->close();
    if (m_device->error() != 0) {
        errorText = writeError(m_fileName, systemReason(m_device->error()));
        return false;
    }
    return true;
}

bool ReportTarget::commit(QString &errorText)
{
    if (!finishWriting(errorText))
        return false;
    // Must come before the file gets its name, else a power cut could leave the name on incomplete
    // data. Write errors that the system held back can also show here.
    if (::fdatasync(m_fd) != 0) {
        errorText = writeError(m_fileName, failureReason(errno, systemReason(errno)));
        return false;
    }
    const QByteArray to = QFile::encodeName(QFileInfo(m_fileName).absoluteFilePath());
    struct stat existing;
    const bool replaces = ::stat(to.constData(), &existing) == 0;
    // The new file takes the place of the old one, so it takes its permissions: 0640 stays 0640.
    // The mask removes the file type bits from st_mode.
    if (replaces)
        ::fchmod(m_fd, existing.st_mode & 07777);
    if (m_namedPath.isEmpty()) {
        const QByteArray self = procPath(m_fd);
        // A new file takes its name in one step; one that replaces another is named
        // beside it first, then renamed over it.
        if (!replaces && ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, to.constData(), AT_SYMLINK_FOLLOW) == 0) {
            m_committed = true;
            return true;
        }
        if (!replaces && errno != EEXIST) {
            errorText = writeError(m_fileName, systemReason(errno));
            return false;
        }
        const QString prefix = hiddenPrefix() + QString::number(::getpid()) + u'.';
        const QByteArray folder = QFile::encodeName(QFileInfo(m_fileName).absolutePath());
        for (int attempt = 0; m_namedPath.isEmpty() && attempt < 100; ++attempt) {
            const QByteArray hidden = folder + '/' + QFile::encodeName(prefix + randomPart());
            // Once m_namedPath is set, the destructor removes the hidden file if the rename below
            // fails.
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, hidden.constData(), AT_SYMLINK_FOLLOW) == 0)
                m_namedPath = hidden;
            else if (errno != EEXIST)
                break;
        }
        if (m_namedPath.isEmpty()) {
            errorText = writeError(m_fileName, systemReason(errno));
            return false;
        }
    }
    // Both names are in one folder, so the rename replaces the target in one step: whoever opens
    // it gets the old file or the new one, not a gap between them.
    if (std::rename(m_namedPath.constData(), to.constData()) != 0) {
        errorText = writeError(m_fileName, systemReason(errno));
        return false;
    }
    // The hidden name no longer exists, so there is nothing left for the destructor to unlink.
    m_namedPath.clear();
    m_committed = true;
    return true;
}
