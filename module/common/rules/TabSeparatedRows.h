#pragma once

#include <QString>
#include <QStringList>

// Rows of a list as tab-separated text that a spreadsheet pastes into cells: one line
// per row, each ending in a line break, the cells separated by tabs. A cell holding a
// tab, a line break or a double quote is quoted in double quotes with its quotes
// doubled, as spreadsheets read such text; any other cell goes as it is.
class TabSeparatedRows
{
public:
    void addRow(const QStringList &cells);
    const QString &text() const { return m_text; }

    static QString cell(const QString &text);

private:
    QString m_text;
};
