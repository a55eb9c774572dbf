#pragma once

#include "UnderwriteHistoryRules.h"

#include <QDialog>
#include <QStringList>
#include <QVariant>

#include <memory>

class DataSet;
class TDBGridEh;
class TDataSource;
class TRepExportExcel;

namespace Ui {
class UnderwriteHistoryForm;
}

// 修改记录: the history of one entry (also of one deleted since), oldest first, one row
// per changed field with its old and new value as the list shows them; 导出 writes it
// to a workbook through the report library, as the list's 导出 does.
class TUnderwriteHistoryForm : public QDialog
{
    Q_OBJECT
    // What the report library prints under the title.
    Q_PROPERTY(QStringList ReportFilters READ ReportFilters)

public:
    TUnderwriteHistoryForm(const QString &book, const QVariant &entry, UnderwriteHistoryRules::FieldDisplay display,
                           QWidget *owner = nullptr);
    ~TUnderwriteHistoryForm() override;

    Ui::UnderwriteHistoryForm *ui() const { return m_ui.get(); }
    TDBGridEh *grid() const { return m_grid; }
    DataSet *rows() const { return m_rows; }
    TRepExportExcel *exportAction() const { return m_export; }

    // Reads the history again; false, after showing the gateway's text, when it failed.
    bool Reload();
    QStringList ReportFilters() const;

private:
    std::unique_ptr<Ui::UnderwriteHistoryForm> m_ui;
    QString m_book;
    QString m_entry;
    UnderwriteHistoryRules::FieldDisplay m_display;
    DataSet *m_rows;            // Owned (Qt parent).
    TDataSource *m_source;      // Owned (Qt parent).
    TDBGridEh *m_grid;          // Owned (Qt parent).
    TRepExportExcel *m_export;  // Owned (Qt parent).
};

// Shows the history of entry `entry` of book `book` modally; nothing when the entry is
// Null. A failed read shows the gateway's text, and no window.
void ShowUnderwriteHistory(const QString &book, const QVariant &entry,
                           const UnderwriteHistoryRules::FieldDisplay &display);
