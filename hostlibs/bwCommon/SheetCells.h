#pragma once

#include "RecordsetStore.h"
#include "WorkbookError.h"
#include "WorkbookQuery.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <limits>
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

// The valued cells of one sheet inside the range of a query, collected by a reader in
// any order straight into the columns a record set keeps: a cell goes to its place
// however the file orders its rows and cells, a second cell at the same place is
// refused (the file does not say which one holds), and a field reaches only as far as
// its last cell. It bounds what a
// workbook can make it hold, so that a file claiming huge dimensions or holding huge
// parts fails cleanly and memory follows the cells that exist, not the space between.
// Of the cells below the range in its columns it keeps only the first row holding a
// value, so that a caller learns the range cut the sheet's data short.
class SheetCells
{
public:
    // Cells inside the range.
    static constexpr qsizetype MaxCells = 4'000'000;
    // Texts of the workbook (its shared strings and the cells' own), empty ones included.
    static constexpr qsizetype MaxStrings = 8'000'000;
    static constexpr qsizetype MaxTextCharacters = 64 * 1024 * 1024;
    // Values the record set will hold: for each field, its records up to its last
    // cell. Every range of an .xls sheet and the import's A1:IU65535 fit.
    static constexpr qint64 MaxGrid = 65536ll * 256;
    // Characters of the record set's texts; a text shown by many cells counts in each.
    static constexpr qint64 MaxRecordText = 128ll * 1024 * 1024;

    // One column of the range, as the record set's store will hold it.
    struct Field
    {
        std::vector<RecordsetStore::Cell> cells;
        std::vector<quint64> nulls;      // bit set: no value
        std::vector<std::uint8_t> kinds; // per row: 0 empty, else 1 + CellKind
        QString pool;                    // empty while reading: text cells are slices of the workbook's texts
        unsigned titleKinds = 0;         // kinds seen in the range's first row, bit per CellKind
        unsigned dataKinds = 0;          // kinds seen below it
    };

    explicit SheetCells(CellRange range);

    const CellRange &range() const { return m_range; }
    // The sheet's name, for the messages that name a cell of it.
    void setSheetName(const QString &name) { m_sheetName = name; }
    const QString &sheetName() const { return m_sheetName; }
    bool contains(int row, int column) const
    {
        return row >= m_range.firstRow && row <= m_range.lastRow && column >= m_range.firstColumn
               && column <= m_range.lastColumn;
    }
    // Whether a cell there can change what the reading gives: inside the range, or below
    // it in its columns and above the first row below that holds a value so far. A
    // reader decodes the value of no other cell.
    bool wanted(int row, int column) const
    {
        return unsigned(column - m_range.firstColumn) <= unsigned(m_range.lastColumn - m_range.firstColumn)
               && row >= m_range.firstRow && (row <= m_range.lastRow || row < m_firstRowBelow);
    }
    // The first row below the range that holds a value in the range's columns (0-based),
    // or -1: the rows a query reaching further down would have read. Cells beside the
    // range's columns do not count, as they count in none of its rows either. A value is
    // a number, date, Boolean, error or a text with more than blanks; an empty cell that
    // only carries a format, or a row that only carries a height, holds none.
    int firstRowBelow() const { return m_firstRowBelow == NoRowBelow ? -1 : m_firstRowBelow; }

    // Hints, which may be wrong: how far the sheet says its cells reach, or how many
    // cells its size allows. Each field then makes room for its rows at its first
    // cell rather than growing as it goes, and the texts for that many characters.
    void expectLastRow(int row);
    void expectCells(qint64 cells);
    void expectStringCharacters(qint64 characters);

    // The workbook's texts; shared strings go in first, in their order.
    std::uint32_t addString(QStringView text);
    // A text that `append(QString &pool)` decodes into the pool's end itself.
    template <typename Append>
    std::uint32_t addStringBy(Append &&append)
    {
        if (qsizetype(m_stringEnds.size()) >= MaxStrings)
            throw WorkbookError::tooLarge();
        append(m_pool);
        if (m_pool.size() > MaxTextCharacters)
            throw WorkbookError::tooLarge();
        m_stringEnds.push_back(std::uint32_t(m_pool.size()));
        return std::uint32_t(m_stringEnds.size() - 1);
    }
    std::uint32_t stringCount() const { return std::uint32_t(m_stringEnds.size()); }
    QStringView string(std::uint32_t index) const
    {
        const std::uint32_t begin = stringBegin(index);
        return QStringView(m_pool).sliced(begin, m_stringEnds[index] - begin);
    }

    // Cells outside the range are ignored, but for the first row below it holding a
    // value. A second cell at the same place raises WorkbookError::cellTwice.
    void addNumber(int row, int column, double value)
    {
        if (RecordsetStore::Cell *cell = place(row, column, CellKind::Number))
            cell->real = value;
    }
    void addDateTime(int row, int column, double days)
    {
        if (RecordsetStore::Cell *cell = place(row, column, CellKind::DateTime))
            cell->real = days;
    }
    void addBoolean(int row, int column, bool value)
    {
        if (RecordsetStore::Cell *cell = place(row, column, CellKind::Boolean))
            cell->integer = value ? 1 : 0;
    }
    // An error value, a number that is none (NaN) or a date out of range: an empty
    // cell that still belongs to the sheet's extent.
    void addError(int row, int column)
    {
        if (RecordsetStore::Cell *cell = place(row, column, CellKind::Error))
            cell->integer = 0;
    }
    void addText(int row, int column, std::uint32_t stringIndex);
    void addText(int row, int column, QStringView text);

    // Ends the reading: counts the records and fields.
    void finish();

    // Records run from the range's first row to the last row holding a cell; fields
    // from its first column to the last column holding one.
    int recordCount() const { return m_recordCount; }
    int fieldCount() const { return m_fieldCount; }
    // The fields of the range, after finish(): fieldCount() of them, each as long as
    // its last cell, each text cell's text copied into its field's pool.
    const std::vector<Field> &fields() const { return m_fields; }
    std::vector<Field> &fields() { return m_fields; }

    CellValue value(int record, int field) const;

private:
    std::uint32_t stringBegin(std::uint32_t index) const { return index == 0 ? 0 : m_stringEnds[index - 1]; }
    // The field's slot for the cell, the field grown to reach it; null outside the range.
    RecordsetStore::Cell *place(int row, int column, CellKind kind)
    {
        // One comparison a side: below the range the difference wraps around.
        if (unsigned(row - m_range.firstRow) > unsigned(m_range.lastRow - m_range.firstRow)
            || unsigned(column - m_range.firstColumn) > unsigned(m_range.lastColumn - m_range.firstColumn)) {
            noteOutside(row, column);
            return nullptr;
        }
        if (++m_cells > MaxCells)
            throw WorkbookError::tooLarge();
        const std::size_t index = std::size_t(column - m_range.firstColumn);
        if (index >= m_fields.size())
            m_fields.resize(index + 1); // fields come as their cells do: a wide range costs nothing
        Field &f = m_fields[index];
        const std::size_t at = std::size_t(row - m_range.firstRow);
        // Cells come row after row: most take the next row of their field, in room made.
        if (at != f.cells.size() || at == f.cells.capacity() || ++m_grid > MaxGrid)
            return placeElsewhere(f, at, kind, row, column);
        // The fields fill side by side, each a stream of its own: ask for the lines
        // ahead before the stores wait for them.
        __builtin_prefetch(f.cells.data() + at + 32, 1);
        RecordsetStore::Cell zero;
        zero.integer = 0;
        f.cells.push_back(zero);
        f.kinds.push_back(std::uint8_t(1 + unsigned(kind)));
        if (at % 64 == 0)
            f.nulls.push_back(~quint64(0));
        mark(f, at, kind);
        return &f.cells.back();
    }
    RecordsetStore::Cell *placeElsewhere(Field &f, std::size_t at, CellKind kind, int row, int column);
    // A value outside the range: remembered when it is the first one below it.
    void noteOutside(int row, int column)
    {
        if (row > m_range.lastRow && row < m_firstRowBelow && column >= m_range.firstColumn
            && column <= m_range.lastColumn)
            m_firstRowBelow = row;
    }
    static void mark(Field &f, std::size_t at, CellKind kind)
    {
        const quint64 bit = quint64(1) << (at & 63);
        if (kind == CellKind::Error) {
            f.nulls[at >> 6] |= bit;
        } else {
            f.nulls[at >> 6] &= ~bit;
            (at == 0 ? f.titleKinds : f.dataKinds) |= 1u << unsigned(kind);
        }
    }

    CellRange m_range;
    QString m_sheetName;
    std::vector<Field> m_fields; // up to the last column holding a cell
    QString m_pool;
    std::vector<std::uint32_t> m_stringEnds; // end of each string in m_pool
    std::size_t m_expectedRows = 0;
    qint64 m_expectedCells = 0;
    qint64 m_reserved = 0; // rows the fields made room for, all together: no more than the cells expected
    qsizetype m_cells = 0;
    qint64 m_grid = 0;
    qint64 m_recordText = 0;
    int m_recordCount = 0;
    int m_fieldCount = 0;
    static constexpr int NoRowBelow = std::numeric_limits<int>::max();
    int m_firstRowBelow = NoRowBelow;
};
