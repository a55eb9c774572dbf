#pragma once

#include "DataSet.h"
#include "Decimal.h"
#include "Recordset.h"
#include "TDataSource.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QWidget>

#include <memory>

#include "TDBGridEh.h"

// An amount as the list query answers it: every digit (a double, or the text of a
// value a double cannot hold).
struct Money
{
    Money(int value);
    Money(double value);
    Money(const char *text);

    Decimal value;
};

// One entry of the list as the list query answers it.
struct EntryRow
{
    int id;
    QDate date;
    QString code;
    QString name;
    int market;
    int role;
    int type;
    Money amount;
    Money fee;
    Money quantity;
    QString memo;
    bool nullAmount = false;
};

// The list's fields for `rows`.
RecordsetPtr EntryRecordset(const QList<EntryRow> &rows);
// `count` entries with values that follow from the row number.
RecordsetPtr GeneratedEntries(int count);

// A grid as the list screen shows entries: the columns in the screen's order, titles and
// widths, coded columns with their labels, amounts with the list's display format, the
// date, code and name frozen; inside a window whose ReportFilters property names the
// list's filters.
class ListGrid
{
public:
    explicit ListGrid(RecordsetPtr rows);
    ~ListGrid();

    TDBGridEh *grid() const { return m_grid; }
    DataSet &data() { return m_data; }
    QWidget &window() { return m_window; }
    // The report settings as an action publishes them.
    QObject &action() { return m_action; }

    // What the grid shows in row `row` (0-based, current order) of every visible column.
    QStringList shownRow(int row) const;

private:
    QWidget m_window;
    DataSet m_data;
    TDataSource m_source;
    TDBGridEh *m_grid; // Owned by m_window.
    QObject m_action;
};

// The list's filters as ListGrid's window publishes them.
QStringList ListFilters();
