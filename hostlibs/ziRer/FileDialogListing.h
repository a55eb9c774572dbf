#pragma once

#include <QFileIconProvider>
#include <QIdentityProxyModel>
#include <QMimeDatabase>

// What the host's file dialogs show of the files they list (inside ziRer only).
//
// Qt's own provider reads a file's first bytes to tell its type and icon when its name
// does not settle them, and closing that descriptor ends every POSIX lock the process
// holds on the file: a dialog that lists the folder of the open SQLite database would
// drop the host's locks on it and its -wal and -shm files. These classes never open a
// listed file.

// Icons and type names from the file's name alone.
class FileNameIconProvider : public QFileIconProvider
{
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo &info) const override;
    QString type(const QFileInfo &info) const override;

    // The one every dialog uses: it holds no state of a dialog. Called from the model's
    // gathering thread as well.
    static FileNameIconProvider *shared();

private:
    QMimeDatabase m_mimes;
};

// The dialog's model as its views read it: sizes and modification times in the
// application's locale (Qt's model writes them in the system's, English where the
// system speaks none).
class FileListingModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    // The columns of the file system model.
    enum Column { NameColumn, SizeColumn, TypeColumn, DateColumn };

    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override;
};
