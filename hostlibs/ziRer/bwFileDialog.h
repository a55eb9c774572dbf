#pragma once

#include "ZiRerGlobal.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QFileDialog;
class QWidget;

// The host's file dialogs. Filters are given as the host writes them: pairs of a
// label and its patterns, all separated by "|" ("Excel文件(*.xls,*.xlsx)|*.xls;*.xlsx").
struct FileDialogRequest
{
    enum class Kind { Open, Save };

    Kind kind = Kind::Open;
    QString title;
    QString filter;
    int filterIndex = 1;      // 1-based: the filter selected first
    QString defaultExtension; // without the dot; added to a saved name typed without one
    QString initialFile;      // proposed name (and folder)
    bool confirmOverwrite = false;
    QWidget *owner = nullptr; // Not owned.

    bool operator==(const FileDialogRequest &) const = default;
};

struct FileDialogAnswer
{
    bool accepted = false;
    QString fileName;
    int filterIndex = 1; // 1-based: the filter chosen

    bool operator==(const FileDialogAnswer &) const = default;
};

// Shows the dialog modally (through bwExecModal, so a modal-run handler can drive the
// real dialog) and answers what the user chose.
ZIRER_EXPORT FileDialogAnswer bwFileDialog(const FileDialogRequest &request);

// The filter as Qt reads it: one "label (patterns)" per pair, patterns separated by
// blanks; a label that already ends in a parenthesised group keeps it as text only.
ZIRER_EXPORT QStringList QtNameFilters(const QString &filter);
// Gives a dialog the request's settings: mode, title, filters, selected filter, the
// default suffix following the selected filter, the proposed name (or the folder of the
// last file chosen), overwrite question; and the listing of FileDialogListing, shown
// in detail. A dialog made with a folder lists it at once with Qt's own provider:
// bwFileDialog makes its dialogs in an empty folder.
ZIRER_EXPORT void ConfigureFileDialog(QFileDialog &dialog, const FileDialogRequest &request);

// The seam: while a handler is installed, bwFileDialog calls it instead of a dialog.
using FileDialogHandler = std::function<FileDialogAnswer(const FileDialogRequest &request)>;
// Installs `handler` (empty: show real dialogs again) and gives back the one it replaces.
ZIRER_EXPORT FileDialogHandler setFileDialogHandler(FileDialogHandler handler);

// Records every file dialog while it lives and answers them: the queued answers in
// order, then a cancel. Restores the previous handler when destroyed.
class ZIRER_EXPORT FileDialogRecorder
{
public:
    FileDialogRecorder();
    ~FileDialogRecorder();
    FileDialogRecorder(const FileDialogRecorder &) = delete;
    FileDialogRecorder &operator=(const FileDialogRecorder &) = delete;

    void queueAnswer(const FileDialogAnswer &answer) { m_answers.append(answer); }
    // Answers the next dialog by choosing `fileName` with the first filter.
    void queueFile(const QString &fileName) { m_answers.append({true, fileName, 1}); }

    const QList<FileDialogRequest> &requests() const { return m_requests; }

private:
    QList<FileDialogRequest> m_requests;
    QList<FileDialogAnswer> m_answers;
    FileDialogHandler m_previous;
};
