#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

// 导入记录: the import batches of one account book, newest first, with the command
// that revokes the selected batch after a confirmation, and 检查文件, which lists every
// row of a chosen workbook that would stop its import into the book. `onRevoked` runs
// after each revoke that removed entries, so that the screens showing them reload.
class ImportBatchesWindow : public QDialog
{
    Q_OBJECT

public:
    ImportBatchesWindow(const QString &book, std::function<void()> onRevoked, QWidget *parent = nullptr);

    // Reads the book's batches again; a failure shows the gateway's text.
    void reload();
    // Revokes the selected batch: asks first, then calls the revoke service.
    void revokeSelected();
    // Asks for a workbook and shows the rows that would stop its import (ImportCheckWindow).
    void checkFile();

    QTableWidget *table() const { return m_table; }
    QPushButton *revokeButton() const { return m_revoke; }
    QPushButton *checkFileButton() const { return m_checkFile; }
    QLabel *statusLabel() const { return m_status; }

private:
    void selectionChanged();

    QString m_book;
    std::function<void()> m_onRevoked;
    QTableWidget *m_table = nullptr; // Owned.
    QPushButton *m_revoke = nullptr; // Owned.
    QPushButton *m_checkFile = nullptr; // Owned.
    QLabel *m_status = nullptr;      // Owned.
};
