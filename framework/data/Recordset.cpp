/*
 * Fills and reads tables of records stored by column. RecordsetBuilder starts a row with addRow,
 * writes its cells through setters that convert to the column's type, and hands the store to a
 * Recordset in build. A Recordset puts a cursor and its own View of filter and sort over that
 * store, so clones share the rows but not the position or the order. Row numbers serve as
 * bookmarks and do not change; filter and sort produce lists of row numbers, and m_pos is a
 * position in the list in force. A value that does not fit its column throws DataError, while
 * setFromText returns a failed parse as a status.
 */
#include "Recordset.h"

#include "Criteria.h"
#include "DataError.h"
#include "RecordsetStore.h"
#include "ValueParser.h"
#include "Variant.h"

#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void badValue(const FieldDef &field, QStringView text, ValueParser::Status status)
{
    const QString what = status == ValueParser::Status::OutOfRange ? u"超出%1的范围"_s.arg(fieldTypeLabel(field.type))
                                                                   : u"不是有效的%1"_s.arg(fieldTypeLabel(field.type));
    // The three texts are replaced in one call, so a "%1" inside the value is not taken for a
    // placeholder.
    throw DataError(u"字段“%1”的值“%2”%3"_s.arg(DataError::excerpt(field.name), DataError::excerpt(text), what));
}

[[noreturn]] void badValue(const FieldDef &field, QStringView text)
{
    badValue(field, text, ValueParser::Status::Invalid);
}

int compareText(QStringView a, QStringView b)
{
    // Compares by character code, without regard to the locale, which keeps the sort order the
    // same on every system.
    return a.compare(b, Qt::CaseSensitive);
}

} // namespace

// ---- RecordsetBuilder -------------------------------------------------------

RecordsetBuilder::RecordsetBuilder(QList<FieldDef> fields)
    : m_store(std::make_shared<RecordsetStore>(std::move(fields)))
{
}

RecordsetBuilder::~RecordsetBuilder() = default;

int RecordsetBuilder::fieldCount() const
{
    return static_cast<int>(m_store->fields().size());
}

const FieldDef &RecordsetBuilder::field(int column) const
{
    return m_store->fields()[column];
}

// Makes room for cells and null marks but not for text, whose size does not follow from the row
// count.
void RecordsetBuilder::reserve(qsizetype rows)
{
    for (int c = 0; c < fieldCount(); ++c) {
        m_store->column(c).cells.reserve(rows);
        m_store->column(c).nulls.reserve(rows / 64 + 1);
    }
}

// The setters write into the last row, rowCount() - 1, so a row must be added before the first of
// them is called.
void RecordsetBuilder::addRow()
{
    m_store->addRow();
}

qsizetype RecordsetBuilder::rowCount() const
{
    return m_store->rowCount();
}

void RecordsetBuilder::setNull(int column)
{
    m_store->setNull(m_store->rowCount() - 1, column, true);
}

// Stores an integer in the form the column needs. The null mark is cleared last, after the range
// checks, so a value that throws leaves the cell's state as it was.
void RecordsetBuilder::setInt(int column, qint64 value)
{
    const qsizetype row = m_store->rowCount() - 1;
    RecordsetStore::Cell &cell = m_store->column(column).cells[row];
    switch (m_store->column(column).type) {
    case FieldType::Integer:
        if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
            badValue(field(column), QString::number(value), ValueParser::Status::OutOfRange);
        cell.integer = value;
        break;
    case FieldType::BigInt: cell.integer = value; break;
    case FieldType::Boolean: cell.integer = value != 0; break;
    case FieldType::Currency: {
        // Keeps value * 10000 within 64 bits: 922337203685477 is accepted, and one more throws.
        constexpr qint64 kLimit = std::numeric_limits<qint64>::max() / 10000;
        if (value < -kLimit || value > kLimit)
            badValue(field(column), QString::number(value), ValueParser::Status::OutOfRange);
        cell.integer = value * 10000;
        break;
    }
    case FieldType::Numeric: m_store->setDecimal(row, column, Decimal::fromInteger(value)); return;
    case FieldType::Double:
    // In a DateTime column the number counts as days, the same unit that setDateTime writes.
    case FieldType::DateTime: cell.real = static_cast<double>(value); break;
    case FieldType::Text: setText(column, QString::number(value)); return;
    case FieldType::Variant:
        cell.integer = value;
        // A Variant cell's kind says which member of the cell holds the value, so the two must be
        // written together.
        m_store->column(column).kinds[row] = RecordsetStore::Kind::Integer;
        break;
    }
    m_store->setNull(row, column, false);
}

void RecordsetBuilder::setDouble(int column, double value)
{
    const qsizetype row = m_store->rowCount() - 1;
    RecordsetStore::Cell &cell = m_store->column(column).cells[row];
    switch (m_store->column(column).type) {
    case FieldType::Integer:
    case FieldType::BigInt:
        // Fractions and NaN fail the first test, NaN because it differs from itself, and
        // infinities fail the second. The bound lies just under 2^63, about 9.223e18, so the cast
        // below cannot overflow. setInt then applies the narrower range of an Integer column.
        if (value != std::trunc(value) || !(std::fabs(value) < 9.2e18))
            badValue(field(column), Variant::shortestText(value));
        setInt(column, static_cast<qint64>(value));
        return;
    case FieldType::Boolean: cell.integer = value != 0; break;
    case FieldType::Currency:
        if (ValueParser::currencyFromDouble(value, cell.integer) != ValueParser::Status::Ok)
            badValue(field(column), Variant::shortestText(value), ValueParser::Status::OutOfRange);
        break;
    case FieldType::Numeric: {
        // Takes the shortest decimal that reads back as the value, so 0.1 is stored as 0.1 and not
        // as its long binary expansion.
        const std::optional<Decimal> exact = Decimal::fromDouble(value);
        if (!exact)
            badValue(field(column), Variant::shortestText(value));
        m_store->setDecimal(row, column, *exact);
        return;
    }
    case FieldType::Double:
    case FieldType::DateTime:
        if (!std::isfinite(value))
            badValue(field(column), Variant::shortestText(value));
        cell.real = value;
        break;
    case FieldType::Text: setText(column, Variant::shortestText(value)); return;
    case FieldType::Variant:
        if (!std::isfinite(value))
            badValue(field(column), Variant::shortestText(value));
        cell.real = value;
        m_store->column(column).kinds[row] = RecordsetStore::Kind::Double;
        break;
    }
    m_store->setNull(row, column, false);
}

void RecordsetBuilder::setDecimal(int column, const Decimal &value)
{
    const qsizetype row = m_store->rowCount() - 1;
    switch (m_store->column(column).type) {
    case FieldType::Numeric:
    case FieldType::Variant: m_store->setDecimal(row, column, value); return;
    case FieldType::Currency: {
        const std::optional<qint64> units = value.toCurrencyUnits();
        if (!units)
            badValue(field(column), value.toString(), ValueParser::Status::OutOfRange);
        setCurrencyUnits(column, *units);
        return;
    }
    case FieldType::Integer:
    case FieldType::BigInt: {
        const std::optional<qint64> whole = value.toInt64();
        // Nothing is rounded here. As a Decimal has no trailing zeros in its mantissa, a negative
        // exponent means a real fraction: 1.5 is reported as invalid, while 1e30 is reported as
        // out of range.
        if (!whole)
            badValue(field(column), value.toString(),
                     value.exponent() < 0 ? ValueParser::Status::Invalid : ValueParser::Status::OutOfRange);
        setInt(column, *whole);
        return;
    }
    case FieldType::Text: setText(column, value.toString()); return;
    // These go through the nearest double, so digits beyond its precision are lost; a Boolean
    // column becomes true for any value but zero.
    case FieldType::Double:
    case FieldType::DateTime:
    case FieldType::Boolean: setDouble(column, value.toDouble()); return;
    }
}

void RecordsetBuilder::setCurrencyUnits(int column, qint64 units)
{
    // Units are the Currency cell's own form and need no conversion. Other types get the exact
    // Decimal, 12500 units becoming 1.25. The two methods cannot call each other endlessly,
    // because setDecimal comes here just for Currency columns.
    if (m_store->column(column).type != FieldType::Currency) {
        setDecimal(column, Decimal::fromCurrencyUnits(units));
        return;
    }
    const qsizetype row = m_store->rowCount() - 1;
    m_store->column(column).cells[row].integer = units;
    m_store->setNull(row, column, false);
}

void RecordsetBuilder::setText(int column, QStringView value)
{
    const FieldType type = m_store->column(column).type;
    // Typed columns parse the text, so "12" becomes a number in an Integer column. setFromXmlText
    // sends Text and Variant columns back here; the two tests must stay opposites, or the calls
    // would never end.
    if (type != FieldType::Text && type != FieldType::Variant) {
        setFromXmlText(column, value);
        return;
    }
    const qsizetype row = m_store->rowCount() - 1;
    RecordsetStore::Column &col = m_store->column(column);
    // The cell keeps offset and length in 32 bits, so the pool of a column must not outgrow them.
    // The check comes before anything is written.
    if (col.pool.size() + value.size() > std::numeric_limits<quint32>::max())
        throw DataError(u"字段“%1”的文本总量超出记录集的容量"_s.arg(DataError::excerpt(field(column).name)));
    RecordsetStore::Cell &cell = col.cells[row];
    cell.text.offset = static_cast<quint32>(col.pool.size());
    cell.text.length = static_cast<quint32>(value.size());
    // Text is only ever appended. Setting a cell twice leaves its earlier characters in the pool,
    // unused.
    col.pool.append(value);
    if (type == FieldType::Variant)
        col.kinds[row] = RecordsetStore::Kind::Text;
    m_store->setNull(row, column, false);
}

void RecordsetBuilder::setDateTime(int column, DateTime value)
{
    if (field(column).type == FieldType::Text) {
        setText(column, Variant::toText(QVariant::fromValue(value)));
        return;
    }
    // setDouble marks a Variant cell as Double, so the DateTime kind has to be set after it. The
    // order must not be turned round.
    setDouble(column, value.days());
    if (m_store->column(column).type == FieldType::Variant)
        m_store->column(column).kinds[m_store->rowCount() - 1] = RecordsetStore::Kind::DateTime;
}

void RecordsetBuilder::setBool(int column, bool value)
{
    if (field(column).type == FieldType::Text) {
        setText(column, value ? u"True"_s : u"False"_s);
        return;
    }
    // As with dates, setInt leaves the kind Integer in a Variant cell, and it is corrected
    // afterwards.
    setInt(column, value ? 1 : 0);
    if (field(column).type == FieldType::Variant)
        m_store->column(column).kinds[m_store->rowCount() - 1] = RecordsetStore::Kind::Boolean;
}

// Chooses the setter by the type the value holds. The order of the tests matters: Null comes
// first, a Text column then takes the text of whatever it is given, and dates, Decimals, booleans,
// strings and floating-point values are dealt with before the general number case.
void RecordsetBuilder::setValue(int column, const QVariant &value)
{
    if (Variant::isNull(value)) {
        setNull(column);
        return;
    }
    const FieldDef &def = field(column);
    if (def.type == FieldType::Text) {
        setText(column, Variant::toText(value));
        return;
    }
    if (def.type == FieldType::Variant && value.metaType().id() == QMetaType::QString) {
        setText(column, value.toString());
        return;
    }
    if (Variant::isDateTime(value)) {
        setDateTime(column, value.value<DateTime>());
        return;
    }
    if (value.metaType() == QMetaType::fromType<Decimal>()) {
        setDecimal(column, value.value<Decimal>());
        return;
    }
    const int id = value.metaType().id();
    if (id == QMetaType::Bool) {
        setBool(column, value.toBool());
        return;
    }
    if (id == QMetaType::QString) {
        setFromXmlText(column, value.toString());
        return;
    }
    if (id == QMetaType::Double || id == QMetaType::Float) {
        setDouble(column, value.toDouble());
        return;
    }
    // Reached by whole-number types only, since toLongLong would drop the fraction of a double or
    // a Decimal.
    if (Variant::isNumber(value)) {
        setInt(column, value.toLongLong());
        return;
    }
    badValue(def, Variant::toText(value));
}

// One body for UTF-16 and UTF-8 text; the value goes straight into its cell, as the
// parse has already put it in the column's own form.
template <typename Text>
ValueParser::Status RecordsetBuilder::setParsed(int column, FieldType type, Text text)
{
    using ValueParser::Status;
    const qsizetype row = m_store->rowCount() - 1;
    RecordsetStore::Cell &cell = m_store->column(column).cells[row];
    Status status = Status::Invalid;
    switch (type) {
    case FieldType::Integer: {
        qint32 v = 0;
        // Parsed into a 32-bit variable first, so the cell changes only on success.
        if ((status = ValueParser::parseInt32(text, v)) == Status::Ok)
            cell.integer = v;
        break;
    }
    case FieldType::BigInt: status = ValueParser::parseInt64(text, cell.integer); break;
    case FieldType::Currency: status = ValueParser::parseCurrency(text, cell.integer); break;
    case FieldType::Numeric: {
        Decimal v;
        if ((status = ValueParser::parseDecimal(text, v)) == Status::Ok)
            m_store->setDecimal(row, column, v);
        return status;
    }
    case FieldType::Double: status = ValueParser::parseDouble(text, cell.real); break;
    case FieldType::DateTime: {
        DateTime v;
        if ((status = ValueParser::parseDateTime(text, v)) == Status::Ok)
            cell.real = v.days();
        break;
    }
    case FieldType::Boolean: {
        bool v = false;
        if ((status = ValueParser::parseBoolean(text, v)) == Status::Ok)
            cell.integer = v ? 1 : 0;
        break;
    }
    // Not parsed here: both callers send these columns elsewhere. If one did arrive, the status
    // would stay Invalid.
    case FieldType::Text:
    case FieldType::Variant: break;
    }
    // After a failed parse the null mark stays as it was, and the caller decides whether to throw
    // or to go on.
    if (status == Status::Ok)
        m_store->setNull(row, column, false);
    return status;
}

// The throwing counterpart of setFromText: a parse that fails becomes a DataError naming the field
// and the text.
void RecordsetBuilder::setFromXmlText(int column, QStringView text)
{
    const FieldDef &def = field(column);
    if (def.type == FieldType::Text || def.type == FieldType::Variant) {
        setText(column, text);
        return;
    }
    const ValueParser::Status status = setParsed(column, def.type, text);
    if (status != ValueParser::Status::Ok)
        badValue(def, text, status);
}

namespace {

bool isContinuation(unsigned char c)
{
    // Bytes that continue a UTF-8 sequence have the form 10xxxxxx.
    return (c & 0xC0) == 0x80;
}

// UTF-8 to UTF-16 for well-formed text, the common case, without a decoder per value;
// stops at the first sequence that is not well formed, leaving `p` there.
char16_t *decodeWellFormedUtf8(const char *&p, const char *end, char16_t *out)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    const auto *const stop = reinterpret_cast<const unsigned char *>(end);
    while (u != stop) {
        const unsigned c = u[0];
        if (c < 0x80) {
            *out++ = char16_t(c);
            // Tests both continuation bytes in one comparison: the top bits of u[1] must give 0x80
            // and those of u[2], shifted down, 2. The bytes E4 B8 AD pass and yield 0x4E2D.
            ++u;
        } else if ((c & 0xF0) == 0xE0 && stop - u >= 3 && ((u[1] & 0xC0) | (u[2] >> 6)) == 0x82) {
            // Three bytes: all of the Chinese text.
            const unsigned unit = ((c & 0x0F) << 12) | ((u[1] & 0x3Fu) << 6) | (u[2] & 0x3Fu);
            if (unit < 0x800 || (unit >= 0xD800 && unit <= 0xDFFF))
                break; // overlong, or a surrogate
            *out++ = char16_t(unit);
            u += 3;
        } else if ((c & 0xE0) == 0xC0 && stop - u >= 2 && isContinuation(u[1])) {
            const unsigned unit = ((c & 0x1F) << 6) | (u[1] & 0x3Fu);
            if (unit < 0x80)
                break; // overlong
            *out++ = char16_t(unit);
            u += 2;
        } else if ((c & 0xF8) == 0xF0 && stop - u >= 4 && isContinuation(u[1]) && isContinuation(u[2])
                   && isContinuation(u[3])) {
            const char32_t point = ((c & 0x07) << 18) | ((u[1] & 0x3Fu) << 12) | ((u[2] & 0x3Fu) << 6) | (u[3] & 0x3Fu);
            // Refuses overlong forms and points past the end of Unicode. The others become a
            // surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper ten bits give D83D and
            // whose lower ten give DE00.
            if (point < 0x10000 || point > 0x10FFFF)
                break;
            *out++ = char16_t(0xD800 + ((point - 0x10000) >> 10));
            *out++ = char16_t(0xDC00 + ((point - 0x10000) & 0x3FF));
            u += 4;
        } else {
            break;
        }
    }
    // Tells the caller how far decoding came; only when this equals `end` was the whole text well
    // formed.
    p = reinterpret_cast<const char *>(u);
    return out;
}

// Decoded straight into the column's pool: UTF-8 never takes fewer units than UTF-16.
// Kept out of line, so that the numbers' path through setFromText stays short.
[[gnu::noinline]] void appendUtf8(RecordsetStore &store, int column, std::string_view text)
{
    const qsizetype row = store.rowCount() - 1;
    RecordsetStore::Column &col = store.column(column);
    const qsizetype start = col.pool.size();
    // Tested with the byte count, an upper bound for the UTF-16 length that is known before
    // decoding.
    if (start + qsizetype(text.size()) > std::numeric_limits<quint32>::max())
        throw DataError(u"字段“%1”的文本总量超出记录集的容量"_s.arg(DataError::excerpt(store.fields()[column].name)));
    const qsizetype needed = start + qsizetype(text.size());
    // At least doubles the capacity, so that many short values do not each cause the pool to be
    // copied. It must come before the pointer into the pool is taken, because reserving may move
    // the characters.
    if (needed > col.pool.capacity())
        col.pool.reserve(std::max(needed, col.pool.capacity() * 2));
    // Written into the reserved room past the end, then taken in by one resize (which
    // leaves characters in its capacity as they are).
    QChar *const begin = col.pool.data() + start;
    const char *p = text.data();
    const char *const end = p + text.size();
    char16_t *out = decodeWellFormedUtf8(p, end, reinterpret_cast<char16_t *>(begin));
    if (p != end) {
        // Anything unusual (a malformed sequence) as Qt decodes it.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        out = reinterpret_cast<char16_t *>(
            utf8.appendToBuffer(reinterpret_cast<QChar *>(out), QByteArrayView(p, end - p)));
    }
    const qsizetype length = reinterpret_cast<QChar *>(out) - begin;
    col.pool.resize(start + length);
    RecordsetStore::Cell &cell = col.cells[row];
    cell.text.offset = static_cast<quint32>(start);
    cell.text.length = static_cast<quint32>(length);
    if (col.type == FieldType::Variant)
        col.kinds[row] = RecordsetStore::Kind::Text;
    store.setNull(row, column, false);
}

} // namespace

// Writes UTF-8 text to the last row. For typed columns a failed parse comes back as the status and
// the caller must look at it. Text and Variant columns take any text and answer Ok, but a full
// pool throws.
ValueParser::Status RecordsetBuilder::setFromText(int column, std::string_view text)
{
    const FieldType type = m_store->column(column).type;
    if (type != FieldType::Text && type != FieldType::Variant)
        return setParsed(column, type, text);
    appendUtf8(*m_store, column, text);
    return ValueParser::Status::Ok;
}

RecordsetPtr RecordsetBuilder::build()
{
    auto rs = std::make_shared<Recordset>(std::move(m_store));
    // The move left m_store empty, so the fields are read back from the new recordset. With a
    // fresh store the builder can fill another batch, and it no longer reaches the rows it handed
    // out.
    m_store = std::make_shared<RecordsetStore>(rs->fields());
    return rs;
}

// ---- Recordset --------------------------------------------------------------

struct Recordset::View
{
    QString filterText;
    QString sortText;
    std::vector<Criteria::SortKey> sortKeys;
    std::vector<quint32> sorted; // every row in sort order; empty: natural order
    std::vector<quint32> rank;   // rank[row]: position in `sorted`
    // Needed besides `rows`, because a filter that matches nothing leaves that list empty too.
    bool filtered = false;
    std::vector<quint32> rows; // rows of the filter, in the current order
};

Recordset::Recordset(std::shared_ptr<RecordsetStore> store)
    : m_store(std::move(store))
    , m_view(std::make_unique<View>())
{
}

Recordset::~Recordset() = default;

RecordsetPtr Recordset::empty(const QList<FieldDef> &fields)
{
    return std::make_shared<Recordset>(std::make_shared<RecordsetStore>(fields));
}

int Recordset::fieldCount() const
{
    return static_cast<int>(m_store->fields().size());
}

const FieldDef &Recordset::field(int column) const
{
    return m_store->fields()[column];
}

QList<FieldDef> Recordset::fields() const
{
    return m_store->fields();
}

// Ignores case; when two names differ only in case, the first field wins. Answers -1 when there is
// none.
int Recordset::fieldIndex(QStringView name) const
{
    const QList<FieldDef> &fields = m_store->fields();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

int Recordset::requireField(QStringView name) const
{
    const int c = fieldIndex(name);
    if (c < 0)
        throw DataError(u"字段“%1”不存在"_s.arg(DataError::excerpt(name)));
    return c;
}

qsizetype Recordset::recordCount() const
{
    return m_view->filtered ? static_cast<qsizetype>(m_view->rows.size()) : m_store->rowCount();
}

// m_pos runs from -1, before the first record, to recordCount(), past the last. In an empty
// recordset moveFirst leaves it at 0, and both bof and eof are then true.
bool Recordset::bof() const
{
    return m_pos < 0 || recordCount() == 0;
}

bool Recordset::eof() const
{
    return m_pos >= recordCount();
}

void Recordset::moveFirst()
{
    m_pos = 0;
}

void Recordset::moveLast()
{
    m_pos = recordCount() > 0 ? recordCount() - 1 : 0;
}

void Recordset::moveNext()
{
    // Stepping off the last record is allowed and leads to eof; only a further step throws.
    // movePrevious does the same at the other end, with -1.
    if (eof())
        throw DataError(u"记录集已在末尾，不能再向后移动"_s);
    ++m_pos;
}

void Recordset::movePrevious()
{
    if (m_pos < 0)
        throw DataError(u"记录集已在开头，不能再向前移动"_s);
    --m_pos;
}

void Recordset::move(qsizetype count)
{
    const qsizetype target = m_pos + count;
    // Going too far does not throw here, unlike in moveNext: at position 3 of 5 records, move(10)
    // stops at 5, which is eof.
    m_pos = std::clamp<qsizetype>(target, -1, recordCount());
}

// Counts from 1 for the caller; 0 means that there is no current record.
qsizetype Recordset::absolutePosition() const
{
    if (m_pos < 0 || m_pos >= recordCount())
        return 0;
    return m_pos + 1;
}

void Recordset::setAbsolutePosition(qsizetype position)
{
    if (position < 1 || position > recordCount())
        throw DataError(u"记录位置%1超出范围（共%2条记录）"_s.arg(position).arg(recordCount()));
    m_pos = position - 1;
}

void Recordset::checkCurrent() const
{
    if (m_pos < 0 || m_pos >= recordCount())
        throw DataError(u"当前记录不存在（已在记录集的开头或末尾）"_s);
}

// Turns a position into a row number. The filter's list comes first because it is already in sort
// order; next comes the sorted list of all rows, and in natural order the position is the row
// itself. The index is not checked here, so callers such as value() run checkCurrent before.
Bookmark Recordset::rowAt(qsizetype index) const
{
    if (m_view->filtered)
        return m_view->rows[index];
    if (!m_view->sorted.empty())
        return m_view->sorted[index];
    return index;
}

Bookmark Recordset::bookmark() const
{
    checkCurrent();
    return rowAt(m_pos);
}

namespace {

// Position of `row` in the current order, or -1 when the filter hides it.
qsizetype positionOf(const std::vector<quint32> &rows, const std::vector<quint32> &rank, Bookmark row)
{
    const bool sorted = !rank.empty();
    // The binary search needs `rows` in ascending order of this key, the rank under a sort and the
    // row number otherwise. setFilter and setSort must both leave the list in that order.
    const quint32 key = sorted ? rank[row] : static_cast<quint32>(row);
    auto it = std::lower_bound(rows.begin(), rows.end(), key,
                               [&](quint32 r, quint32 k) { return (sorted ? rank[r] : r) < k; });
    // The search finds the place where the row would be, so the row itself must still be compared.
    // With rank {1, 2, 0} and rows {2, 1}, looking for row 0 stops at row 1, and the answer is -1.
    if (it == rows.end() || *it != row)
        return -1;
    return it - rows.begin();
}

} // namespace

bool Recordset::containsBookmark(Bookmark bookmark) const
{
    // The range is tested first, since positionOf uses the bookmark as an index into the ranks.
    if (bookmark < 0 || bookmark >= m_store->rowCount())
        return false;
    if (!m_view->filtered)
        return true;
    return positionOf(m_view->rows, m_view->rank, bookmark) >= 0;
}

// Moves the cursor to a row, whatever its place in the current order. When the row does not exist
// or the filter hides it, this throws and the position stays.
void Recordset::setBookmark(Bookmark bookmark)
{
    if (bookmark < 0 || bookmark >= m_store->rowCount())
        throw DataError(u"书签无效"_s);
    if (m_view->filtered) {
        const qsizetype pos = positionOf(m_view->rows, m_view->rank, bookmark);
        if (pos < 0)
            throw DataError(u"书签所指的记录不在当前过滤结果中"_s);
        m_pos = pos;
    } else {
        // Without a filter all rows are listed, so the rank is the position.
        m_pos = m_view->rank.empty() ? bookmark : m_view->rank[bookmark];
    }
}

QVariant Recordset::value(int column) const
{
    checkCurrent();
    return m_store->value(rowAt(m_pos), column);
}

QVariant Recordset::value(QStringView name) const
{
    return value(requireField(name));
}

bool Recordset::isNull(int column) const
{
    checkCurrent();
    return m_store->isNull(rowAt(m_pos), column);
}

// This and the other methods ending in At take a row number, not a position. They work apart from
// cursor, filter and sort, and pass the row on without a check of their own.
QVariant Recordset::valueAt(Bookmark row, int column) const
{
    return m_store->value(row, column);
}

bool Recordset::isNullAt(Bookmark row, int column) const
{
    return m_store->isNull(row, column);
}

FieldType Recordset::cellTypeAt(Bookmark row, int column) const
{
    return m_store->cellType(row, column);
}

QStringView Recordset::textAt(Bookmark row, int column) const
{
    // A Null and a cell that is not text both give a null view; isNullAt tells them apart.
    if (m_store->isNull(row, column) || !m_store->isTextCell(row, column))
        return {};
    return m_store->text(row, column);
}

double Recordset::numberAt(Bookmark row, int column) const
{
    // A Null reads as 0, as it does in decimalAt, so a caller that must tell it from a stored 0
    // has to ask isNullAt.
    if (m_store->isNull(row, column))
        return 0;
    return m_store->number(row, column);
}

Decimal Recordset::decimalAt(Bookmark row, int column) const
{
    if (m_store->isNull(row, column))
        return Decimal();
    return m_store->decimal(row, column);
}

// ---- filter -----------------------------------------------------------------

QString Recordset::filter() const
{
    return m_view->filterText;
}

void Recordset::setFilter(const QString &criteria)
{
    // Blank criteria remove the filter but leave the sort in place. Setting or clearing a filter
    // puts the cursor back on the first record.
    if (criteria.trimmed().isEmpty()) {
        m_view->filterText.clear();
        m_view->filtered = false;
        m_view->rows.clear();
        m_pos = 0;
        return;
    }
    // Parsed before the view is changed, so criteria that make it throw leave the old filter in
    // force.
    const std::vector<Criteria::FilterTerm> terms = Criteria::parseFilter(criteria, *this);

    // Start from the smallest candidate list, then check the other terms row by row.
    // Variant columns have no index: a filter only on them walks every row.
    using Range = RecordsetStore::Index::Range;
    // Stands for a term that matches no row, because its probe is Nothing or its key is not in the
    // index. Its count of 0 makes it the best candidate, and the result is empty.
    static const Range none{0, 0};
    const Range *best = nullptr;
    const RecordsetStore::Index *bestIndex = nullptr;
    std::size_t bestTerm = terms.size();
    for (std::size_t t = 0; t < terms.size(); ++t) {
        const RecordsetStore::Probe &probe = terms[t].probe;
        if (m_store->column(terms[t].column).type == FieldType::Variant)
            continue;
        const Range *range = &none;
        const RecordsetStore::Index *index = nullptr;
        if (probe.kind != RecordsetStore::Probe::Kind::Nothing) {
            index = &m_store->index(terms[t].column);
            const auto it = index->ranges.find(m_store->probeKey(probe));
            if (it != index->ranges.end())
                range = &it->second;
        }
        // The terms must all hold, so any one of them can supply the candidates, and the shortest
        // list means the fewest checks. With terms matching 1000, 20 and 300 rows, only the 20 are
        // tested against the others.
        if (!best || range->count < best->count) {
            best = range;
            bestIndex = index;
            bestTerm = t;
        }
    }
    std::vector<quint32> &rows = m_view->rows;
    rows.clear();
    const auto consider = [&](quint32 row) {
        for (std::size_t t = 0; t < terms.size(); ++t) {
            // The index has already proved the chosen term when its key is exact. Otherwise
            // different values may share a key, and that term is compared like the rest.
            const bool known = t == bestTerm && RecordsetStore::keyIsExact(terms[t].probe);
            if (!known && !m_store->matches(row, terms[t].column, terms[t].probe))
                return;
        }
        rows.push_back(row);
    };
    if (best) {
        // bestIndex may be null when `best` is the empty range, but the loop then runs zero times
        // and does not touch it.
        for (quint32 k = 0; k < best->count; ++k)
            consider(bestIndex->rows[best->offset + k]);
    } else {
        for (qsizetype row = 0; row < m_store->rowCount(); ++row)
            consider(static_cast<quint32>(row));
    }
    // Under a sort the matches are put in rank order, which rowAt and positionOf rely on. Without
    // one they stay as found, so the rows of an index range have to be listed in ascending order.
    if (!m_view->rank.empty()) {
        const std::vector<quint32> &rank = m_view->rank;
        std::sort(rows.begin(), rows.end(), [&](quint32 a, quint32 b) { return rank[a] < rank[b]; });
    }
    m_view->filterText = criteria;
    m_view->filtered = true;
    m_pos = 0;
}

// ---- sort -------------------------------------------------------------------

namespace {

template <typename T>
int threeWay(T x, T y)
{
    return x < y ? -1 : (y < x ? 1 : 0);
}

// Order of two rows in one column: Null first, then by value in the column's type; in
// a Variant column numbers come before texts.
int compareCells(const RecordsetStore &store, quint32 a, quint32 b, int column)
{
    const bool nullA = store.isNull(a, column);
    const bool nullB = store.isNull(b, column);
    // Two Nulls are equal, so the next sort key decides between them. A descending key turns the
    // result round and puts Nulls last.
    if (nullA || nullB)
        return nullA == nullB ? 0 : (nullA ? -1 : 1);
    const RecordsetStore::Column &col = store.column(column);
    switch (col.type) {
    case FieldType::Text: return compareText(store.text(a, column), store.text(b, column));
    // These types all keep their value in the integer member. Currency needs no conversion, as
    // both sides count the same 1/10000 units.
    case FieldType::Integer:
    case FieldType::BigInt:
    case FieldType::Boolean:
    case FieldType::Currency: return threeWay(col.cells[a].integer, col.cells[b].integer);
    case FieldType::Double:
    case FieldType::DateTime: return threeWay(col.cells[a].real, col.cells[b].real);
    case FieldType::Numeric: {
        const auto order = store.decimal(a, column) <=> store.decimal(b, column);
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    case FieldType::Variant: break;
    }
    const bool textA = store.isTextCell(a, column);
    const bool textB = store.isTextCell(b, column);
    // Two texts are compared as texts, and a text comes after anything else. The remaining kinds
    // are compared through store.number, so numbers, dates and booleans share one scale.
    if (textA || textB)
        return textA && textB ? compareText(store.text(a, column), store.text(b, column)) : (textA ? 1 : -1);
    return threeWay(store.number(a, column), store.number(b, column));
}

} // namespace

QString Recordset::sort() const
{
    return m_view->sortText;
}

void Recordset::setSort(const QString &sort)
{
    // As in setFilter, parsing comes first, so a sort text that makes it throw leaves the current
    // order untouched.
    const std::vector<Criteria::SortKey> keys = Criteria::parseSort(sort, *this);

    // The cursor is remembered as a row number, because positions change their meaning below.
    // Before the first or past the last record there is no row to keep, and m_pos stays where it
    // is.
    const Bookmark current = (m_pos >= 0 && m_pos < recordCount()) ? rowAt(m_pos) : -1;
    const qsizetype n = m_store->rowCount();
    View &view = *m_view;
    view.sortText = keys.empty() ? QString() : sort;
    view.sortKeys = keys;
    view.sorted.clear();
    view.rank.clear();
    if (!keys.empty()) {
        view.sorted.resize(n);
        for (qsizetype i = 0; i < n; ++i)
            view.sorted[i] = static_cast<quint32>(i);
        const RecordsetStore &store = *m_store;
        // Stable, so rows equal in all keys keep their natural order from the ascending fill
        // above, under a descending key as well. The comparison must answer false for such rows,
        // as the standard sort requires.
        std::stable_sort(view.sorted.begin(), view.sorted.end(), [&](quint32 a, quint32 b) {
            for (const Criteria::SortKey &key : keys) {
                const int c = compareCells(store, a, b, key.column);
                if (c != 0)
                    return key.descending ? c > 0 : c < 0;
            }
            return false;
        });
        view.rank.resize(n);
        // The inverse of `sorted`: {2, 0, 1} there gives {1, 2, 0} here. It lets a row's position
        // be read directly instead of searched for.
        for (qsizetype i = 0; i < n; ++i)
            view.rank[view.sorted[i]] = static_cast<quint32>(i);
    }
    // The filter still selects the same rows, so its list is only reordered: by row number when
    // the sort was removed, otherwise by rank.
    if (view.filtered) {
        if (view.rank.empty())
            std::sort(view.rows.begin(), view.rows.end());
        else
            std::sort(view.rows.begin(), view.rows.end(),
                      [&](quint32 a, quint32 b) { return view.rank[a] < view.rank[b]; });
    }
    // Must come after both lists are rebuilt, as setBookmark reads them. The set of visible rows
    // has not changed, so the row is found again.
    if (current >= 0)
        setBookmark(current);
}

// Shares the store without copying rows. The clone starts with a new View, so the filter and sort
// of this recordset do not carry over.
RecordsetPtr Recordset::clone() const
{
    return std::make_shared<Recordset>(m_store);
}

qsizetype Recordset::storageBytes() const
{
    // Measures the shared store, so adding up the figures of several clones counts the same rows
    // more than once.
    return m_store->bytes();
}
