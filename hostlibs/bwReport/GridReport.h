#pragma once

#include "Recordset.h"
#include "ReportContent.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class Field;
class QObject;
class QWidget;
class TColumnEh;
class TDBGridEh;

// A grid as it is shown, read for a report: its visible columns in their order with
// their titles and widths, every row of its data set in the current sort and filter
// (the cursor stays where it is), coded columns as the labels they show. The grid's
// frozen columns name a row; its amounts (fields named en_…, as the system names
// amounts) are summed. The report's settings are the published properties of the action
// that asks (ReportTitle, ShowTitle, AutoFitColsWidth); the list's filters come from the
// property ReportFilters (a list of texts) of the nearest widget above the grid that
// has it.
class GridReport final : public ReportRows
{
public:
    // Null, with the reason, when `view` is not a grid showing an open data set.
    static std::unique_ptr<GridReport> create(QObject *action, QWidget *view, QString &errorText);
    ~GridReport() override;

    const ReportContent &content() const { return m_content; }
    bool fitColumns() const { return m_fitColumns; }

    qsizetype count() const override;
    const ReportCell *typedRow(qsizetype index) override;
    void shownRow(qsizetype index, QStringList &texts) override;

private:
    struct Column
    {
        TColumnEh *column; // Not owned.
        int gridIndex;
        int field;  // column of the record set; -1 when the grid column shows no field
        bool coded; // shows the label of its code
        bool checkbox;
        bool ownText; // its handler decides what a cell shows
    };

    GridReport() = default;
    void typeCell(const Column &column, Bookmark row, ReportCell &cell, QString &text);

    TDBGridEh *m_grid = nullptr; // Not owned.
    RecordsetPtr m_recordset;
    ReportContent m_content;
    std::vector<Column> m_columns;
    std::vector<ReportCell> m_cells;
    std::vector<QString> m_texts; // the texts the cells of the last row point into
    bool m_fitColumns = false;
};
