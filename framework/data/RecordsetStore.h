#pragma once

#include "FrameworkDataGlobal.h"
#include "Decimal.h"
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
        qint64 integer; // Integer, BigInt, Boolean; Currency in units of 1/10000;
                        // Numeric packed (see packDecimal)
        double real;    // Double, DateTime
        struct
        {
            quint32 offset;
            quint32 length;
        } text; // Text: a slice of the column's pool
    };

    // What a cell of a Variant column holds.
    enum class Kind : quint8 { Integer, Double, Text, DateTime, Boolean, Decimal };

    struct Column
    {
        FieldType type = FieldType::Text;
        std::vector<Cell> cells;
        std::vector<quint64> nulls; // bit set: Null
        QString pool;
        std::vector<Kind> kinds;   // Variant columns only
        std::vector<Decimal> wide; // decimals too long to pack into a cell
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

    // A value to find in one column, already in that column's own form.
    struct Probe
    {
        enum class Kind : quint8 {
            Nothing,       // the value cannot be in this column
            Text,          // Text cells, ignoring case
            Integer,       // Integer, BigInt, Boolean, Currency (units) cells
            Real,          // Double and DateTime cells
            Decimal,       // Numeric cells
            VariantText,   // the text cells of a Variant column
            VariantNumber, // the number cells of a Variant column, by value
            VariantDate,   // the date cells of a Variant column
        };
        Kind kind = Kind::Nothing;
        QString text;
        qint64 integer = 0;
        double real = 0;
        Decimal decimal;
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
    // Exact value of an Integer, BigInt, Boolean, Currency or Numeric cell (a Double
    // cell gives its shortest decimal); 0 for other cells.
    Decimal decimal(qsizetype row, int c) const;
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
    // Stores a decimal into a Numeric cell (or a Decimal cell of a Variant column).
    void setDecimal(qsizetype row, int c, const Decimal &value);

    // Keys of values as the equality index files them: texts ignore case.
    static quint64 textKey(QStringView text);
    static quint64 numberKey(double value);
    // The index of a column (not Variant), built at its first use.
    const Index &index(int c) const;
    // The key under which the index of column `c` files the values the probe matches,
    // and whether equal keys mean equal values there.
    quint64 probeKey(const Probe &probe) const;
    static bool keyIsExact(const Probe &probe);
    bool matches(qsizetype row, int c, const Probe &probe) const;

    qsizetype bytes() const;

private:
    quint64 cellKey(qsizetype row, int c) const;

    QList<FieldDef> m_fields;
    std::vector<Column> m_columns;
    qsizetype m_rows = 0;
    mutable std::vector<std::unique_ptr<Index>> m_indexes;
    mutable bool m_indexed = false; // some index is built
};
