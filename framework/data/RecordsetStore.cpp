#include "RecordsetStore.h"

#include <algorithm>
#include <cmath>
#include <cstring>

RecordsetStore::RecordsetStore(QList<FieldDef> fields)
    : m_fields(std::move(fields))
    , m_columns(m_fields.size())
    , m_indexes(m_fields.size())
{
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        m_columns[i].type = m_fields[i].type;
}

FieldType RecordsetStore::cellType(qsizetype row, int c) const
{
    const Column &col = m_columns[c];
    if (col.type != FieldType::Variant)
        return col.type;
    if (std::size_t(row) >= col.kinds.size())
        return FieldType::Text; // past the column's end: Null
    switch (col.kinds[row]) {
    case Kind::Integer: return FieldType::BigInt;
    case Kind::Double: return FieldType::Double;
    case Kind::Text: return FieldType::Text;
    case Kind::DateTime: return FieldType::DateTime;
    case Kind::Boolean: return FieldType::Boolean;
    }
    return FieldType::Text;
}

double RecordsetStore::number(qsizetype row, int c) const
{
    const Column &col = m_columns[c];
    if (std::size_t(row) >= col.cells.size())
        return 0;
    const Cell &cell = col.cells[row];
    switch (cellType(row, c)) {
    case FieldType::Integer:
    case FieldType::BigInt:
    case FieldType::Boolean: return static_cast<double>(cell.integer);
    case FieldType::Currency: return static_cast<double>(cell.integer) / 10000.0;
    case FieldType::Double:
    case FieldType::Numeric:
    case FieldType::DateTime: return cell.real;
    case FieldType::Text:
    case FieldType::Variant: break;
    }
    return 0;
}

QVariant RecordsetStore::value(qsizetype row, int c) const
{
    if (isNull(row, c))
        return QVariant();
    const Column &col = m_columns[c];
    const Cell &cell = col.cells[row];
    switch (cellType(row, c)) {
    case FieldType::Integer: return QVariant(static_cast<int>(cell.integer));
    case FieldType::BigInt: return QVariant(static_cast<qlonglong>(cell.integer));
    case FieldType::Boolean: return QVariant(cell.integer != 0);
    case FieldType::Currency: return QVariant(static_cast<double>(cell.integer) / 10000.0);
    case FieldType::Double:
    case FieldType::Numeric: return QVariant(cell.real);
    case FieldType::DateTime: return QVariant::fromValue(DateTime(cell.real));
    case FieldType::Text: return QVariant(text(row, c).toString());
    case FieldType::Variant: break;
    }
    return QVariant();
}

void RecordsetStore::addRow()
{
    const qsizetype row = m_rows++;
    const bool newWord = (row & 63) == 0;
    const quint64 bit = quint64(1) << (row & 63);
    Cell cell;
    cell.integer = 0;
    for (Column &col : m_columns) {
        if (qsizetype(col.cells.size()) < row) {
            // A column that ended early (setNullRows) reaches this row first.
            col.cells.resize(std::size_t(row), cell);
            col.nulls.resize((std::size_t(row) + 63) >> 6, ~quint64(0));
            if (col.type == FieldType::Variant)
                col.kinds.resize(std::size_t(row), Kind::Text);
        }
        col.cells.push_back(cell);
        if (col.type == FieldType::Variant)
            col.kinds.push_back(Kind::Text);
        if (newWord)
            col.nulls.push_back(~quint64(0));
        else
            col.nulls.back() |= bit;
    }
    if (m_indexed) {
        for (auto &index : m_indexes)
            index.reset();
        m_indexed = false;
    }
}

void RecordsetStore::setNullRows(qsizetype rows)
{
    for (Column &col : m_columns) {
        col.cells.clear();
        col.nulls.clear();
        col.kinds.clear();
        col.pool.clear();
    }
    m_rows = rows;
    for (auto &index : m_indexes)
        index.reset();
    m_indexed = false;
}

quint64 RecordsetStore::textKey(QStringView text)
{
    // FNV-1a over case-folded UTF-16 units.
    quint64 h = 1469598103934665603ull;
    for (QChar ch : text) {
        h ^= ch.toCaseFolded().unicode();
        h *= 1099511628211ull;
    }
    return h;
}

quint64 RecordsetStore::numberKey(double value)
{
    value += 0.0; // -0 files as 0
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

const RecordsetStore::Index &RecordsetStore::index(int c) const
{
    if (m_indexes[c])
        return *m_indexes[c];
    auto index = std::make_unique<Index>();
    std::vector<quint64> keys(m_rows);
    for (qsizetype row = 0; row < m_rows; ++row) {
        if (isNull(row, c))
            continue;
        keys[row] = isTextCell(row, c) ? textKey(text(row, c)) : numberKey(number(row, c));
        ++index->ranges[keys[row]].count;
    }
    quint32 offset = 0;
    for (auto &entry : index->ranges) {
        entry.second.offset = offset;
        offset += entry.second.count;
        entry.second.count = 0;
    }
    index->rows.resize(offset);
    for (qsizetype row = 0; row < m_rows; ++row) {
        if (isNull(row, c))
            continue;
        Index::Range &range = index->ranges[keys[row]];
        index->rows[range.offset + range.count++] = static_cast<quint32>(row);
    }
    m_indexes[c] = std::move(index);
    m_indexed = true;
    return *m_indexes[c];
}

qsizetype RecordsetStore::bytes() const
{
    qsizetype total = sizeof(*this);
    std::vector<const QChar *> pools; // columns may share one pool: it counts once
    for (const Column &col : m_columns) {
        total += sizeof(Column);
        total += col.cells.capacity() * sizeof(Cell);
        total += col.nulls.capacity() * sizeof(quint64);
        if (std::find(pools.begin(), pools.end(), col.pool.constData()) == pools.end()) {
            pools.push_back(col.pool.constData());
            total += col.pool.capacity() * sizeof(QChar);
        }
        total += col.kinds.capacity() * sizeof(Kind);
    }
    for (const auto &index : m_indexes) {
        if (index) {
            total += index->rows.capacity() * sizeof(quint32);
            total += index->ranges.size() * (sizeof(quint64) + sizeof(Index::Range) + 2 * sizeof(void *));
        }
    }
    return total;
}
