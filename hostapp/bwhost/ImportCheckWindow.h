#pragma once

#include "Recordset.h"
#include "UnderwriteImport.h"

#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QPushButton;
class QTableWidget;

// 检查文件: every row of a workbook that would stop its import into the book (sheet
// row, column, message, as bwctl import --check lists them), in a list that can be
// copied (复制, Ctrl+C) and exported (导出 the list, 导出标记文件 the workbook with each
// row's message and the bad rows filled). Nothing is written to the book.
class ImportCheckWindow : public QDialog
{
    Q_OBJECT

public:
    // `workbook` is the sheet as the import read it from `file`. Not owned: neither.
    ImportCheckWindow(const QString &file, RecordsetPtr workbook, QList<UnderwriteImportFailure> failures,
                      QWidget *parent = nullptr);

    // Reads `file` and checks it for the import into `book`; a failure to read it or
    // to load the lists shows why, titled 检查文件. Then shows the list.
    static void CheckFile(const QString &book, const QString &file, QWidget *parent);

    // The selected rows, else every row, as tab-separated lines under the titles, to
    // the clipboard.
    void copyRows();
    // Asks for an .xlsx and writes the list / the marked workbook into it.
    void exportList();
    void exportMarked();

    QTableWidget *table() const { return m_table; }
    QLabel *summaryLabel() const { return m_summary; }
    QLabel *statusLabel() const { return m_status; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *exportButton() const { return m_export; }
    QPushButton *exportMarkedButton() const { return m_exportMarked; }

    static const QString kTitle;

protected:
    // Ctrl+C in the list copies its rows, not the current cell alone.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void writeTo(const QString &dialogTitle, const QString &proposed,
                 bool (*write)(ImportCheckWindow &, const QString &, QString &));

    QString m_file;
    RecordsetPtr m_workbook;
    QList<UnderwriteImportFailure> m_failures;
    QTableWidget *m_table = nullptr;       // Owned.
    QLabel *m_summary = nullptr;           // Owned.
    QLabel *m_status = nullptr;            // Owned.
    QPushButton *m_copy = nullptr;         // Owned.
    QPushButton *m_export = nullptr;       // Owned.
    QPushButton *m_exportMarked = nullptr; // Owned.
};
