/*
 * Supplies the icons, type names, sizes and dates that file dialogs show. FileNameIconProvider
 * derives a MIME type from the file name, while FileListingModel is a proxy that formats the size
 * and date columns and passes everything else to its base.
 */
#include "FileDialogListing.h"

#include <QFileSystemModel>
#include <QLocale>

using namespace Qt::StringLiterals;

QIcon FileNameIconProvider::icon(const QFileInfo &info) const
{
    if (!info.isFile())
        return QFileIconProvider::icon(info.isDir() ? Folder : File); // a folder is listed, not opened
    // MatchExtension and the bare name keep the lookup away from the file's content.
    const QMimeType mime = m_mimes.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    // Tries the type's own theme icon, then its generic one, then Qt's plain file icon.
    const QIcon themed = QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName()));
    return themed.isNull() ? QFileIconProvider::icon(File) : themed;
}

QString FileNameIconProvider::type(const QFileInfo &info) const
{
    // Qt's Chinese texts lack the provider's own words.
    if (info.isDir())
        return u"文件夹"_s;
    // Reached by entries that are neither folder nor regular file, such as a link whose target is
    // gone.
    if (!info.isFile())
        return info.isSymLink() ? u"快捷方式"_s : u"未知"_s;
    const QMimeType mime = m_mimes.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
}

FileNameIconProvider *FileNameIconProvider::shared()
{
    static FileNameIconProvider provider;
    return &provider;
}

QVariant FileListingModel::data(const QModelIndex &index, int role) const
{
    const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
    if (role != Qt::DisplayRole || !files || !index.isValid()
        || (index.column() != SizeColumn && index.column() != DateColumn))
        return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    const QLocale locale;
    if (index.column() == DateColumn)
        return locale.toString(files->lastModified(source), QLocale::ShortFormat);
    // Tested after the date branch, so folders still get a date.
    if (files->isDir(source))
        return QIdentityProxyModel::data(index, role); // a folder shows no size
    // Units step by 1024: 1536 bytes come out as 1.50 kilobytes, with the locale's decimal sign.
    return locale.formattedDataSize(files->size(source), 2, QLocale::DataSizeTraditionalFormat);
}
