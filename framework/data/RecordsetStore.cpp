/*
 * Keeps a table column by column and answers typed reads and equality lookups on it. addRow
 * appends a Null cell to every column, and setDecimal then overwrites a cell and clears its Null
 * mark. Readers go through cellType to learn how to interpret a cell, since a Variant column
 * records a kind for each one. For lookups, index() groups the non-Null rows of a column by a
 * 64-bit key, probeKey computes the matching key for a searched value, and matches settles whether
 * a row really holds it. Cells should be filled before index() is called, because setDecimal
 * leaves a built index as it is.
 */
#include "RecordsetStore.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A decimal cell: the mantissa in the upper 56 bits and the exponent + 128 in the low
// byte; a low byte of 0 marks a decimal kept in the column's `wide` list, whose index
// the upper bits hold.
constexpr qint64 kPackedMantissaLimit = qint64(1) << 55;

// Returns false, leaving the cell untouched, when the value does not fit. Exponents from -127 to
// 127 store as 1 to 255, so a packed value can never produce the low byte 0 that marks a wide one.
// Mantissa 263523 with exponent -2 becomes 263523 * 256 + 126 = 67462014.
bool packDecimal(const Decimal &value, qint64 &cell)
{
    const DecimalMantissa m = value.mantissa();
    const int e = value.exponent();
    if (e < -127 || e > 127 || m < -kPackedMantissaLimit || m >= kPackedMantissaLimit)
        return false;
    cell = qint64((quint64(qint64(m)) << 8) | quint64(e + 128));
    return true;
}

bool isWide(qint64 cell)
{
    return (cell & 0xFF) == 0;
}

Decimal unpackDecimal(const RecordsetStore::Column &col, qint64 cell)
{
    // The list index is shifted as unsigned, while the packed mantissa below is shifted as signed
    // so that negative values keep their sign.
    if (isWide(cell))
        return col.wide[size_t(quint64(cell) >> 8)];
    return *Decimal::fromParts(cell >> 8, int(cell & 0xFF) - 128);
}

constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Avoids building a Decimal where plain double arithmetic gives the same answer. Integers below
// 2^53 and powers of ten up to 1e22 have exact doubles, so 263523 with exponent -2 is just
// 263523.0 / 100.0. Wide values and larger parts take the slower conversion.
double packedNumber(const RecordsetStore::Column &col, qint64 cell)
{
    if (!isWide(cell)) {
        const qint64 m = cell >> 8;
        const int e = int(cell & 0xFF) - 128;
        // Both factors exact: one correctly rounded operation.
        if (m > -(qint64(1) << 53) && m < (qint64(1) << 53) && e >= -22 && e <= 22)
            return e < 0 ? double(m) / kExactPowers[-e] : double(m) * kExactPowers[e];
    }
    return unpackDecimal(col, cell).toDouble();
}

// Spreads the high bits of a hash into the low ones. Each step is reversible, so different hashes
// stay different and no new collisions arise here.
quint64 mix(quint64 h)
{
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return h;
}

} // namespace

// The other two members are sized from m_fields after the parameter has been moved into it, so
// m_fields must stay declared ahead of them in the class.
RecordsetStore::RecordsetStore(QList<FieldDef> fields)
    : m_fields(std::move(fields))
    , m_columns(m_fields.size())
    , m_indexes(m_fields.size())
{
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        m_columns[i].type = m_fields[i].type;
}

// Integers in a Variant column report BigInt, so value() hands them out as 64-bit numbers. A
// Variant cell that was never set reports Text, the kind addRow gives it.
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
    case Kind::Decimal: return FieldType::Numeric;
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
    // Currency cells count units of 1/10000: 26352300 reads as 2635.23.
    case FieldType::Currency: return static_cast<double>(cell.integer) / 10000.0;
    case FieldType::Numeric: return packedNumber(col, cell.integer);
    case FieldType::Double:
    case FieldType::DateTime: return cell.real;
    case FieldType::Text:
    case FieldType::Variant: break;
    }
    return 0;
}

Decimal RecordsetStore::decimal(qsizetype row, int c) const
{
    const Column &col = m_columns[c];
    if (std::size_t(row) >= col.cells.size())
        return Decimal();
    const Cell &cell = col.cells[row];
    switch (cellType(row, c)) {
    case FieldType::Integer:
    case FieldType::BigInt:
    case FieldType::Boolean: return Decimal::fromInteger(cell.integer);
    case FieldType::Currency: return Decimal::fromCurrencyUnits(cell.integer);
    case FieldType::Numeric: return unpackDecimal(col, cell.integer);
    // A double that has no Decimal form reads as the default Decimal.
    case FieldType::Double: return Decimal::fromDouble(cell.real).value_or(Decimal());
    case FieldType::DateTime:
    case FieldType::Text:
    case FieldType::Variant: break;
    }
    return Decimal();
}

QVariant RecordsetStore::value(qsizetype row, int c) const
{
    // The Null test has to come first: the cell access below is unchecked, and a column may hold
    // fewer cells than the store has rows.
    if (isNull(row, c))
        return QVariant();
    const Column &col = m_columns[c];
    const Cell &cell = col.cells[row];
    switch (cellType(row, c)) {
    case FieldType::Integer: return QVariant(static_cast<int>(cell.integer));
    case FieldType::BigInt: return QVariant(static_cast<qlonglong>(cell.integer));
    case FieldType::Boolean: return QVariant(cell.integer != 0);
    case FieldType::Currency:
    // Both types leave as a Decimal, not a double, so no digits are lost on the way out.
    case FieldType::Numeric: return QVariant::fromValue(decimal(row, c));
    case FieldType::Double: return QVariant(cell.real);
    case FieldType::DateTime: return QVariant::fromValue(DateTime(cell.real));
    case FieldType::Text: return QVariant(text(row, c).toString());
    case FieldType::Variant: break;
    }
    return QVariant();
}

void RecordsetStore::addRow()
{
    const qsizetype row = m_rows++;
    // Null marks are one bit per row, 64 to a word, with 1 meaning Null. Rows 0, 64, 128 and so on
    // open a new word.
    const bool newWord = (row & 63) == 0;
    const quint64 bit = quint64(1) << (row & 63);
    Cell cell;
    cell.integer = 0;
    for (Column &col : m_columns) {
        if (qsizetype(col.cells.size()) < row) {
            // A column that ended early (setNullRows) reaches this row first.
            col.cells.resize(std::size_t(row), cell);
            // Rounds up to whole words. After setNullRows(70) the next row is 70: the column gets
            // 70 cells and two words, and bit 6 of the second word then belongs to the new row.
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
    // An index covers just the rows present when it was built, so a new row invalidates them all.
    // The flag spares the loop while filling, when there is usually nothing to drop.
    if (m_indexed) {
        for (auto &index : m_indexes)
            index.reset();
        m_indexed = false;
    }
}

// Turns the store into the given number of all-Null rows without allocating cells for them. Only
// m_rows knows about these rows; readers treat a row past a column's end as Null, and addRow fills
// the gap once a real row follows.
void RecordsetStore::setNullRows(qsizetype rows)
{
    for (Column &col : m_columns) {
        col.cells.clear();
        col.nulls.clear();
        col.kinds.clear();
        col.pool.clear();
        col.wide.clear();
    }
    m_rows = rows;
    for (auto &index : m_indexes)
        index.reset();
    m_indexed = false;
}

// The row must already have a cell in this column. A value too large to pack is appended to the
// wide list and the cell keeps its index: index 3 is stored as 768, whose low byte is 0.
// Overwriting such a cell leaves the old list entry in place until setNullRows clears it.
void RecordsetStore::setDecimal(qsizetype row, int c, const Decimal &value)
{
    Column &col = m_columns[c];
    qint64 packed = 0;
    if (!packDecimal(value, packed)) {
        packed = qint64(quint64(col.wide.size()) << 8);
        col.wide.push_back(value);
    }
    col.cells[row].integer = packed;
    if (col.type == FieldType::Variant)
        col.kinds[row] = Kind::Decimal;
    setNull(row, c, false);
}

// Folding case first gives "ABC" and "abc" the same key, in line with the case-insensitive
// comparison in matches. Different texts may still collide.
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

// Must stay in step with probeKey: a value searched for has to produce the same key as the cell
// holding it. Variant cells all get key 0, as do the Variant probes, so an index on such a column
// is one group that matches has to sift. Null cells are to be skipped by the caller.
quint64 RecordsetStore::cellKey(qsizetype row, int c) const
{
    const Column &col = m_columns[c];
    switch (col.type) {
    case FieldType::Text: return textKey(text(row, c));
    case FieldType::Integer:
    case FieldType::BigInt:
    case FieldType::Boolean:
    case FieldType::Currency: return quint64(col.cells[row].integer);
    case FieldType::Double:
    case FieldType::DateTime: return numberKey(col.cells[row].real);
    case FieldType::Numeric: return mix(decimal(row, c).hash());
    case FieldType::Variant: break;
    }
    return 0;
}

quint64 RecordsetStore::probeKey(const Probe &probe) const
{
    switch (probe.kind) {
    case Probe::Kind::Text: return textKey(probe.text);
    case Probe::Kind::Integer: return quint64(probe.integer);
    case Probe::Kind::Real: return numberKey(probe.real);
    case Probe::Kind::Decimal: return mix(probe.decimal.hash());
    default: return 0;
    }
}

// Integer and real keys are the value's own bits, so sharing a key means being equal. Text and
// Decimal keys are hashes and Variant keys are all 0, so those rows still need matches.
bool RecordsetStore::keyIsExact(const Probe &probe)
{
    return probe.kind == Probe::Kind::Integer || probe.kind == Probe::Kind::Real;
}

// Null matches nothing. The Integer, Real and Decimal kinds read the cell without looking at the
// column type, so the probe must have been made for that column; for Currency its integer is in
// units, 25000 for 2.5.
bool RecordsetStore::matches(qsizetype row, int c, const Probe &probe) const
{
    if (isNull(row, c))
        return false;
    const Column &col = m_columns[c];
    switch (probe.kind) {
    case Probe::Kind::Nothing: return false;
    case Probe::Kind::Text: return text(row, c).compare(probe.text, Qt::CaseInsensitive) == 0;
    case Probe::Kind::Integer: return col.cells[row].integer == probe.integer;
    case Probe::Kind::Real: return col.cells[row].real == probe.real;
    case Probe::Kind::Decimal: return unpackDecimal(col, col.cells[row].integer) == probe.decimal;
    case Probe::Kind::VariantText:
        return isTextCell(row, c) && text(row, c).compare(probe.text, Qt::CaseInsensitive) == 0;
    case Probe::Kind::VariantNumber: return !isTextCell(row, c) && number(row, c) == probe.real;
    // Requires a date cell, so a plain number of equal value does not match, whereas VariantNumber
    // above accepts any cell that is not text.
    case Probe::Kind::VariantDate: return cellType(row, c) == FieldType::DateTime && number(row, c) == probe.real;
    }
    return false;
}

// Built on first use and then kept; the reference holds until addRow or setNullRows drops the
// index. It is a counting sort: count the rows per key, give each key a range, then place the
// rows. Keys 7, 9, 7 for rows 0, 1, 2 give counts 2 and 1 and, if 7 comes first, rows 0, 2, 1.
// Within a range the rows ascend.
const RecordsetStore::Index &RecordsetStore::index(int c) const
{
    if (m_indexes[c])
        return *m_indexes[c];
    auto index = std::make_unique<Index>();
    std::vector<quint64> keys(m_rows);
    for (qsizetype row = 0; row < m_rows; ++row) {
        if (isNull(row, c))
            continue;
        keys[row] = cellKey(row, c);
        ++index->ranges[keys[row]].count;
    }
    quint32 offset = 0;
    for (auto &entry : index->ranges) {
        entry.second.offset = offset;
        offset += entry.second.count;
        // The count restarts as the write position for the second pass, which brings it back to
        // its full value.
        entry.second.count = 0;
    }
    index->rows.resize(offset);
    for (qsizetype row = 0; row < m_rows; ++row) {
        if (isNull(row, c))
            continue;
        Index::Range &range = index->ranges[keys[row]];
        // Row numbers are stored in 32 bits, which bounds the rows an index can address.
        index->rows[range.offset + range.count++] = static_cast<quint32>(row);
    }
    m_indexes[c] = std::move(index);
    m_indexed = true;
    return *m_indexes[c];
}

// Counts reserved capacity, not just the part in use. The figure is an estimate: each key range is
// reckoned as its key, its range and two pointers.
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
        total += col.wide.capacity() * sizeof(Decimal);
    }
    for (const auto &index : m_indexes) {
        if (index) {
            total += index->rows.capacity() * sizeof(quint32);
            total += index->ranges.size() * (sizeof(quint64) + sizeof(Index::Range) + 2 * sizeof(void *));
        }
    }
    return total;
}
