/*
 * Lets a test wait for a QFileDialog's file model and read a row of its detail view, through the
 * child objects Qt creates. WaitForFolder must be called before the folder is gathered, since it
 * does not see an earlier signal.
 */
#include "FileDialogViews.h"

#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTest>
#include <QTreeView>

using namespace Qt::StringLiterals;

bool WaitForFolder(QFileDialog &dialog, const QString &folder)
{
    auto *model = dialog.findChild<QFileSystemModel *>();
    if (!model)
        return false;
    bool loaded = false;
    // Other folders may report too; comparing as QDir ignores a trailing slash.
    const QMetaObject::Connection connection = QObject::connect(
        model, &QFileSystemModel::directoryLoaded, &dialog,
        [&](const QString &path) { loaded = loaded || QDir(path) == QDir(folder); });
    const bool done = QTest::qWaitFor([&] { return loaded; }, 60000);
    // The lambda refers to locals of this function, so it must not outlive the call.
    QObject::disconnect(connection);
    return done;
}

QStringList DetailRow(QFileDialog &dialog, const QString &name)
{
    auto *view = dialog.findChild<QTreeView *>(u"treeView"_s);
    if (!view)
        return {};
    const QAbstractItemModel *model = view->model();
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < model->rowCount(root); ++row) {
        if (model->index(row, 0, root).data().toString() != name)
            continue;
        QStringList texts;
        for (int column = 0; column < 4; ++column)
            texts.append(model->index(row, column, root).data().toString());
        return texts;
    }
    return {};
}
