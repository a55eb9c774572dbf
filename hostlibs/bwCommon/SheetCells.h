#pragma once

#include "WorkbookQuery.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

enum class CellKind : std::uint8_t { Number, DateTime, Boolean, Text, Error };

// A cell as the record set will see it. `number` holds the value of a number, the
// day count of a date-time and 1 or 0 of a Boolean.
struct CellValue
{
    bool present = false; // false: an empty cell
    CellKind kind = CellKind::Number;
    double number = 0;
    QString text;
};

// The valued cells of one sheet inside the range of a query, collected by a reader
// in any order and then put in sheet order. It bounds what a workbook can make it
// hold, so that a file claiming huge dimensions or holding huge parts fails cleanly
// and memory follows the cells that exist, not the space between them.
class SheetCells
{
public:
    struct Entry
    {
        std::uint32_t row;    // sheet row, 0-based
        std::uint16_t column; // sheet column, 0-based
        CellKind kind;
        union
        {
            double number;
            std::uint32_t text; // index into the string pool
        };
    };

    // Cells inside the range.
    static constexpr qsizetype MaxCells = 4'000'000;
    // Texts of the workbook (its shared strings and the cells' own), empty ones included.
    static constexpr qsizetype MaxStrings = 8'000'000;
    static constexpr qsizetype MaxTextCharacters = 64 * 1024 * 1024;
    // Values the record set will hold: for each field, its records up to its last
    // value. Every range of an .xls sheet and the import's A1:IU65535 fit.
    static constexpr qint64 MaxGrid = 65536ll * 256;
    // Characters of the record set's texts; a text shown by many cells counts in each.
    static constexpr qint64 MaxRecordText = 128ll * 1024 * 1024;

    explicit SheetCells(CellRange range);

    const CellRange &range() const { return m_range; }
    bool contains(int row, int column) const
    {
        return row >= m_range.firstRow && row <= m_range.lastRow && column >= m_range.firstColumn
               && column <= m_range.lastColumn;
    }

    // Room for about that many cells, from the size of the sheet's data; a guess
    // past MaxCells reserves MaxCells.
    void reserve(qint64 cells);

    // The pool holds every text once; shared strings go in first, in their order.
    std::uint32_t addString(QStringView text);
    std::uint32_t stringCount() const { return std::uint32_t(m_stringEnds.size()); }
    QStringView string(std::uint32_t index) const
    {
        const std::uint32_t begin = stringBegin(index);
        return QStringView(m_pool).sliced(begin, m_stringEnds[index] - begin);
    }
    std::uint32_t stringLength(std::uint32_t index) const { return m_stringEnds[index] - stringBegin(index); }

    // Cells outside the range are ignored. A later cell at the same place wins.
    void addNumber(int row, int column, double value) { add(row, column, CellKind::Number, value); }
    void addDateTime(int row, int column, double days) { add(row, column, CellKind::DateTime, days); }
    void addBoolean(int row, int column, bool value) { add(row, column, CellKind::Boolean, value ? 1 : 0); }
    // An error value, a number that is none (NaN) or a date out of range: an empty
    // cell that still belongs to the sheet's extent.
    void addError(int row, int column) { add(row, column, CellKind::Error, 0); }
    void addText(int row, int column, std::uint32_t stringIndex);
    void addText(int row, int column, QStringView text);

    // Puts the cells in sheet order; raises WorkbookError::tooLarge when the records
    // would hold too much.
    void finish();

    // Records run from the range's first row to the last row holding a cell; fields
    // from its first column to the last column holding one.
    int recordCount() const { return m_recordCount; }
    int fieldCount() const { return m_fieldCount; }
    // Sheet order, after finish().
    const std::vector<Entry> &entries() const { return m_entries; }

    CellValue value(int record, int field) const;

private:
    std::uint32_t stringBegin(std::uint32_t index) const { return index == 0 ? 0 : m_stringEnds[index - 1]; }
    void add(int row, int column, CellKind kind, double number);
    Entry &append(int row, int column, CellKind kind);

    CellRange m_range;
    std::vector<Entry> m_entries;
    QString m_pool;
    std::vector<std::uint32_t> m_stringEnds; // end of each string in m_pool
    // For the limits: each field's last row, and the characters of the text cells.
    std::vector<std::uint32_t> m_lastRows; // one more than the row; 0: no cell
    qint64 m_textInCells = 0;
    bool m_ordered = true;
    int m_recordCount = 0;
    int m_fieldCount = 0;
};
