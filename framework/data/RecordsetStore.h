#pragma once

#include "FrameworkDataGlobal.h"
#include "Recordset.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

// The rows behind a record set and its clones, stored by column: one 8-byte cell per
// value, a Null bit per value, and a text pool per text column. Written once by
// RecordsetBuilder (or by a reader that fills it by position, see setNullRows), then
// read only. A column may end before the last row: the rows past its end are Null.
class FRAMEWORKDATA_EXPORT RecordsetStore
{
public:
    union Cell
    {
        qint64 integer; // Integer, BigInt, Boolean; Currency scaled by 10000
        double real;    // Double, Numeric, DateTime
        struct
        {
            quint32 offset;
            quint32 length;
        } text; // Text: a slice of the column's pool
    };

    // What a cell of a Variant column holds.
    enum class Kind : quint8 { Integer, Double, Text, DateTime, Boolean };

    struct Column
    {
        FieldType type = FieldType::Text;
        std::vector<Cell> cells;
        std::vector<quint64> nulls; // bit set: Null
        QString pool;
        std::vector<Kind> kinds; // Variant columns only
    };

    // Rows of one column grouped by value, for equality filters.
    struct Index
    {
        struct Range
        {
            quint32 offset;
            quint32 count;
        };
        std::unordered_map<quint64, Range> ranges;
        std::vector<quint32> rows;
    };

    explicit RecordsetStore(QList<FieldDef> fields);

    const QList<FieldDef> &fields() const { return m_fields; }
    qsizetype rowCount() const { return m_rows; }
    const Column &column(int c) const { return m_columns[c]; }
    Column &column(int c) { return m_columns[c]; }

    bool isNull(qsizetype row, int c) const
    {
        const std::vector<quint64> &nulls = m_columns[c].nulls;
        const std::size_t word = std::size_t(row) >> 6;
        return word >= nulls.size() || ((nulls[word] >> (row & 63)) & 1u);
    }
    QStringView text(qsizetype row, int c) const
    {
        const Column &col = m_columns[c];
        if (std::size_t(row) >= col.cells.size())
            return {};
        const Cell &cell = col.cells[row];
        return QStringView(col.pool.constData() + cell.text.offset, cell.text.length);
    }
    // The type of one value: the column's, or for a Variant column the cell's own.
    FieldType cellType(qsizetype row, int c) const;
    bool isTextCell(qsizetype row, int c) const { return cellType(row, c) == FieldType::Text; }
    // Numeric value of a number, date or Boolean cell; 0 for a text.
    double number(qsizetype row, int c) const;
    QVariant value(qsizetype row, int c) const;

    void addRow();
    // For a reader that knows its values by position: `rows` rows, every one Null, in
    // columns that hold nothing yet. A column then needs cells (and Null bits, and for
    // a Variant column kinds) only as far as its last value, so a column without
    // values costs nothing; fill them with `column(c)`, bits set for Null.
    void setNullRows(qsizetype rows);
    void setNull(qsizetype row, int c, bool null)
    {
        quint64 &word = m_columns[c].nulls[row >> 6];
        const quint64 bit = quint64(1) << (row & 63);
        word = null ? (word | bit) : (word & ~bit);
    }

    // Key of a value as the equality index files it: texts ignore case.
    static quint64 textKey(QStringView text);
    static quint64 numberKey(double value);
    // The index of a column, built at its first use.
    const Index &index(int c) const;

    qsizetype bytes() const;

private:
    QList<FieldDef> m_fields;
    std::vector<Column> m_columns;
    qsizetype m_rows = 0;
    mutable std::vector<std::unique_ptr<Index>> m_indexes;
    mutable bool m_indexed = false; // some index is built
};
