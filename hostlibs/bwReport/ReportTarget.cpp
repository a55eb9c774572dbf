#include "ReportTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString systemReason(int error)
{
    return qt_error_string(error);
}

// What a file created now would get: 0666 less the process's umask.
mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

ReportTarget::ReportTarget(QString fileName)
    : m_fileName(std::move(fileName))
{
}

ReportTarget::~ReportTarget()
{
    if (!m_committed && !m_temporary.isEmpty())
        QFile::remove(m_temporary);
}

QString ReportTarget::writeError(const QString &fileName, const QString &reason)
{
    return u"无法写入文件“%1”：%2"_s.arg(QDir::toNativeSeparators(fileName), reason);
}

bool ReportTarget::open(QString &errorText)
{
    const QFileInfo target(m_fileName);
    if (m_fileName.isEmpty()) {
        errorText = u"没有指定要写入的文件。"_s;
        return false;
    }
    if (target.isDir()) {
        errorText = writeError(m_fileName, u"这是一个文件夹"_s);
        return false;
    }
    const QByteArray native = QFile::encodeName(target.absoluteFilePath());
    // An existing file that may not be written stays as it is, as on a system whose
    // rename would not replace it.
    if (target.exists() && ::access(native.constData(), W_OK) != 0) {
        errorText = writeError(m_fileName, systemReason(errno));
        return false;
    }
    QTemporaryFile temporary(target.absolutePath() + u"/."_s + target.fileName() + u".XXXXXX"_s);
    temporary.setAutoRemove(false);
    if (!temporary.open()) {
        const QFileInfo folder(target.absolutePath());
        errorText = writeError(m_fileName, folder.isDir() ? temporary.errorString() : systemReason(ENOENT));
        return false;
    }
    m_temporary = temporary.fileName();
    return true;
}

bool ReportTarget::commit(QString &errorText)
{
    const QByteArray from = QFile::encodeName(m_temporary);
    const QByteArray to = QFile::encodeName(QFileInfo(m_fileName).absoluteFilePath());
    struct stat existing;
    const mode_t mode = ::stat(to.constData(), &existing) == 0 ? (existing.st_mode & 07777) : newFileMode();
    ::chmod(from.constData(), mode);
    if (std::rename(from.constData(), to.constData()) != 0) {
        errorText = writeError(m_fileName, systemReason(errno));
        return false;
    }
    m_committed = true;
    return true;
}
