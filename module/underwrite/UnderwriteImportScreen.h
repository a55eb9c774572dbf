#pragma once

#include "UnderwriteImport.h"

#include <QString>

// Asks for the workbook to import; true with its name when the user chose one.
bool SelectImportFile(QString &fileName);

// The import on the screen: the host's message box, its wait window with the progress
// of the rows, and the gateway.
class UnderwriteImportScreenHost : public UnderwriteImportHost
{
public:
    int MessageBox(const QString &text, const QString &title, int flags) override;
    void ShowWaitText(const QString &text) override;
    void ShowProgress(qsizetype done, qsizetype total) override;
};

// While it lives the screen shows the hourglass; when it ends, on every path, the
// cursor is back and the wait window closed.
class ImportWaitGuard
{
public:
    ImportWaitGuard();
    ~ImportWaitGuard();
    ImportWaitGuard(const ImportWaitGuard &) = delete;
    ImportWaitGuard &operator=(const ImportWaitGuard &) = delete;
};
