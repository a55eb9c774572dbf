#include "bwFileDialog.h"

#include "FileDialogListing.h"
#include "bwExecModal.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

FileDialogHandler &installedHandler()
{
    static FileDialogHandler handler;
    return handler;
}

struct FilterEntry
{
    QString label;
    QStringList patterns;
};

QList<FilterEntry> filterEntries(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QList<FilterEntry> entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString &p : patterns)
            p = p.trimmed();
        entries.append({parts[i].trimmed(), patterns});
    }
    return entries;
}

// The extension of the first pattern of a filter ("*.xlsx" gives "xlsx"); empty for "*.*".
QString patternExtension(const QStringList &patterns)
{
    if (patterns.isEmpty())
        return QString();
    const QString &first = patterns.first();
    const qsizetype dot = first.lastIndexOf(u'.');
    const QString ext = dot < 0 ? QString() : first.mid(dot + 1);
    return ext.contains(u'*') || ext.contains(u'?') ? QString() : ext;
}

// The folder of the last file chosen, where the next dialog without one starts (Qt's
// own memory of it is given up with the empty first folder).
QString &lastFolder()
{
    static QString folder;
    return folder;
}

} // namespace

QStringList QtNameFilters(const QString &filter)
{
    // Qt takes the last parenthesised group of a filter as its patterns, so a label's
    // own "(*.xls,*.xlsx)" becomes full-width brackets that Qt leaves alone.
    QStringList filters;
    for (const FilterEntry &entry : filterEntries(filter)) {
        QString label = entry.label;
        label.replace(u'(', u'（').replace(u')', u'）');
        filters.append(label + u" ("_s + entry.patterns.join(u' ') + u')');
    }
    return filters;
}

void ConfigureFileDialog(QFileDialog &dialog, const FileDialogRequest &request)
{
    const bool save = request.kind == FileDialogRequest::Kind::Save;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Before any folder of the user's is listed: types and icons by name only.
    dialog.setIconProvider(FileNameIconProvider::shared());
    if (!qobject_cast<FileListingModel *>(dialog.proxyModel()))
        dialog.setProxyModel(new FileListingModel(&dialog));
    dialog.setViewMode(QFileDialog::Detail);
    // Room for the detail columns: the name takes what the others leave.
    if (auto *details = dialog.findChild<QTreeView *>(u"treeView"_s)) {
        QHeaderView *header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(FileListingModel::NameColumn, QHeaderView::Stretch);
        for (const int column : {FileListingModel::SizeColumn, FileListingModel::TypeColumn, FileListingModel::DateColumn})
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    const int scale = dialog.logicalDpiX();
    dialog.resize(dialog.size().expandedTo(QSize(820, 480) * scale / 96));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    dialog.setWindowTitle(request.title);

    const QList<FilterEntry> entries = filterEntries(request.filter);
    const QStringList names = QtNameFilters(request.filter);
    if (!names.isEmpty()) {
        dialog.setNameFilters(names);
        const qsizetype index = std::clamp<qsizetype>(request.filterIndex - 1, 0, names.size() - 1);
        dialog.selectNameFilter(names[index]);
    }

    // The suffix follows the chosen filter; the request's extension serves a filter
    // that names none.
    const auto suffixFor = [entries, request](const QString &chosen, const QStringList &names) {
        const qsizetype index = names.indexOf(chosen);
        const QString ext = index < 0 ? QString() : patternExtension(entries[index].patterns);
        return ext.isEmpty() ? request.defaultExtension : ext;
    };
    if (save) {
        dialog.setDefaultSuffix(suffixFor(dialog.selectedNameFilter(), names));
        QObject::connect(
            &dialog, &QFileDialog::filterSelected, &dialog,
            [&dialog, suffixFor, names](const QString &chosen) { dialog.setDefaultSuffix(suffixFor(chosen, names)); });
    }

    QString folder = lastFolder();
    if (!request.initialFile.isEmpty()) {
        const QFileInfo info(request.initialFile);
        if (info.path() != u"."_s || request.initialFile.startsWith(u"./"_s))
            folder = info.absolutePath();
        dialog.setDirectory(folder.isEmpty() ? QDir::currentPath() : folder);
        dialog.selectFile(info.fileName());
    } else {
        dialog.setDirectory(folder.isEmpty() ? QDir::currentPath() : folder);
    }
}

FileDialogAnswer bwFileDialog(const FileDialogRequest &request)
{
    if (const FileDialogHandler &handler = installedHandler())
        return handler(request);

    // The dialog lists its first folder as it is made, with Qt's provider: an empty
    // folder of its own, until it has ours.
    const QTemporaryDir empty;
    QFileDialog dialog(request.owner, QString(), empty.isValid() ? empty.path() : QDir::rootPath());
    ConfigureFileDialog(dialog, request);
    dialog.setHistory({});
    if (bwExecModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const qsizetype index = dialog.nameFilters().indexOf(dialog.selectedNameFilter());
    const QString chosen = dialog.selectedFiles().first();
    lastFolder() = QFileInfo(chosen).absolutePath();
    return {true, chosen, int(index < 0 ? 1 : index + 1)};
}

FileDialogHandler setFileDialogHandler(FileDialogHandler handler)
{
    return std::exchange(installedHandler(), std::move(handler));
}

FileDialogRecorder::FileDialogRecorder()
{
    m_previous = setFileDialogHandler([this](const FileDialogRequest &request) {
        m_requests.append(request);
        return m_answers.isEmpty() ? FileDialogAnswer{} : m_answers.takeFirst();
    });
}

FileDialogRecorder::~FileDialogRecorder()
{
    setFileDialogHandler(std::move(m_previous));
}
