#pragma once

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <functional>
#include <map>

// One row of a workbook a test writes. What each value holds decides its cell: Null an
// empty cell, a QString a text, a number a number, a QDate a date cell, a QDateTime a
// date-time cell, a QTime a time cell, a bool a Boolean.
using TestRow = QVariantList;

// Writes `rows` as the first worksheet of an .xlsx (libxlsxwriter); with
// `emptySheetFirst` the rows go on a second sheet after an empty first one. False
// when the file could not be written.
bool WriteTestWorkbook(const QString &path, const QList<TestRow> &rows, bool emptySheetFirst = false);
// The same for many rows, made one at a time.
bool WriteTestWorkbook(const QString &path, int rowCount, const std::function<TestRow(int row)> &rowAt);

// The title row of the import workbook's fifteen columns.
TestRow ImportTitleRow();

// A row of the import workbook that the demo data's book 1001 takes (an entry of
// 2019-05-06 of security 600000), with the `changes` by column (0-based).
TestRow ImportEntryRow(const std::map<int, QVariant> &changes = {});

// The import workbook's title row followed by `rows`.
QList<TestRow> ImportSheet(const QList<TestRow> &rows);

// The workbooks one test writes, each a new file in a temporary folder of their own.
class TestWorkbookFolder
{
public:
    // Writes `rows` as WriteTestWorkbook does; the file's path, or empty (and a failure
    // of the test) when it could not be written.
    QString write(const QList<TestRow> &rows, bool emptySheetFirst = false);

private:
    QTemporaryDir m_dir;
    int m_files = 0;
};
