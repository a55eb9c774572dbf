#include "GetLibProcAddress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <dlfcn.h>

#include <mutex>

using namespace Qt::StringLiterals;

namespace {

QString &folderOverride()
{
    static QString folder;
    return folder;
}

// Only a bare file name is accepted, so a caller's text can never reach outside
// the host's library folder.
QString sharedObjectPath(const QString &dll)
{
    // The suffix is dropped in any letter case: " bwCommon.DLL " becomes "bwCommon", then
    // "bwCommon.so" in the library folder.
    QString base = dll.trimmed();
    if (base.endsWith(u".dll"_s, Qt::CaseInsensitive))
        base.chop(4);
    if (base.isEmpty() || base.contains(u'/') || base.contains(u'\\') || base.startsWith(u'.')
        || base.contains(QChar(0)))
        return {};
    return QDir(HostLibraryFolder()).filePath(base + u".so"_s);
}

// The handle of a library opened before: the loader would find it again by its path
// and give the same handle, but searching its list costs more than the look-up.
void *openLibrary(const QString &path)
{
    static std::mutex guard;
    static QHash<QString, void *> opened;
    const std::lock_guard lock(guard);
    if (void *handle = opened.value(path))
        return handle;
    void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (handle)
        opened.insert(path, handle);
    return handle;
}

} // namespace

QString HostLibraryFolder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    return QCoreApplication::applicationDirPath();
}

void SetHostLibraryFolder(const QString &folder)
{
    folderOverride() = folder;
}

void *GetLibProcAddress(const QString &dll, const QString &function)
{
    if (function.isEmpty() || function.contains(QChar(0)))
        return nullptr;
    const QString path = sharedObjectPath(dll);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return nullptr;

    void *handle = openLibrary(path);
    if (!handle)
        return nullptr;
    dlerror();
    return dlsym(handle, function.toUtf8().constData());
}
