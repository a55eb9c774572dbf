#include "Recordset.h"

#include "DataError.h"
#include "RecordsetStore.h"
#include "Variant.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

QString fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::Integer: return u"integer"_s;
    case FieldType::BigInt: return u"bigint"_s;
    case FieldType::Double: return u"double"_s;
    case FieldType::Currency: return u"currency"_s;
    case FieldType::Numeric: return u"numeric"_s;
    case FieldType::Text: return u"text"_s;
    case FieldType::DateTime: return u"datetime"_s;
    case FieldType::Boolean: return u"boolean"_s;
    case FieldType::Variant: return u"variant"_s;
    }
    return QString();
}

bool isNumericType(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
    case FieldType::BigInt:
    case FieldType::Double:
    case FieldType::Currency:
    case FieldType::Numeric: return true;
    default: return false;
    }
}

namespace {

qint64 currencyUnits(double value)
{
    const double scaled = std::round(value * 10000.0);
    if (!(std::fabs(scaled) < 9.2e18))
        throw DataError(u"金额“%1”超出范围"_s.arg(Variant::shortestText(value)));
    return static_cast<qint64>(scaled);
}

// Exact decimal text to currency units; false when the text is no plain decimal.
bool parseCurrencyText(QStringView text, qint64 &units)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    qint64 whole = 0;
    int digits = 0;
    while (i < text.size() && text[i].isDigit()) {
        if (whole > 922337203685476LL)
            return false;
        whole = whole * 10 + text[i++].digitValue();
        ++digits;
    }
    qint64 fraction = 0;
    int fractionDigits = 0;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && text[i].isDigit()) {
            if (fractionDigits < 4) {
                fraction = fraction * 10 + text[i].digitValue();
                ++fractionDigits;
            } else if (fractionDigits == 4) {
                if (text[i].digitValue() >= 5)
                    ++fraction; // half away from zero at the fourth place
                ++fractionDigits;
            }
            ++i;
            ++digits;
        }
    }
    if (i != text.size() || digits == 0)
        return false;
    for (int k = std::min(fractionDigits, 4); k < 4; ++k)
        fraction *= 10;
    units = whole * 10000 + fraction;
    if (negative)
        units = -units;
    return true;
}

int twoDigits(QStringView s, qsizetype at, bool &ok)
{
    if (at + 2 > s.size() || !s[at].isDigit() || !s[at + 1].isDigit()) {
        ok = false;
        return 0;
    }
    return s[at].digitValue() * 10 + s[at + 1].digitValue();
}

// "yyyy-mm-dd", "yyyy-mm-ddThh:mm:ss[.fff][Z]" or "hh:mm:ss".
bool parseXmlDateTime(QStringView s, DateTime &out)
{
    bool ok = true;
    int year = 1899, month = 12, day = 30;
    qsizetype at = 0;
    if (s.size() >= 10 && s[4] == u'-' && s[7] == u'-') {
        year = twoDigits(s, 0, ok) * 100 + twoDigits(s, 2, ok);
        month = twoDigits(s, 5, ok);
        day = twoDigits(s, 8, ok);
        at = 10;
        if (at < s.size() && (s[at] == u'T' || s[at] == u' '))
            ++at;
        else if (at != s.size())
            return false;
    }
    int hour = 0, minute = 0, second = 0, msec = 0;
    if (at < s.size() && s[at] != u'Z') {
        hour = twoDigits(s, at, ok);
        if (at + 2 >= s.size() || s[at + 2] != u':')
            return false;
        minute = twoDigits(s, at + 3, ok);
        at += 5;
        if (at < s.size() && s[at] == u':') {
            second = twoDigits(s, at + 1, ok);
            at += 3;
        }
        if (at < s.size() && s[at] == u'.') {
            ++at;
            int scale = 100;
            while (at < s.size() && s[at].isDigit()) {
                msec += s[at].digitValue() * scale;
                scale /= 10;
                ++at;
            }
        }
    }
    if (at < s.size() && s[at] == u'Z')
        ++at;
    if (!ok || at != s.size() || !QDate::isValid(year, month, day) || hour > 23 || minute > 59 || second > 59)
        return false;
    out = DateTime::fromParts(year, month, day, hour, minute, second, msec);
    return true;
}

[[noreturn]] void badValue(const FieldDef &field, QStringView text)
{
    throw DataError(u"字段“%1”的值“%2”不是有效的%3"_s.arg(field.name, text.toString(), fieldTypeName(field.type)));
}

int compareText(QStringView a, QStringView b)
{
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

void RecordsetBuilder::reserve(qsizetype rows)
{
    for (int c = 0; c < fieldCount(); ++c) {
        m_store->column(c).cells.reserve(rows);
        m_store->column(c).nulls.reserve(rows / 64 + 1);
    }
}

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

void RecordsetBuilder::setInt(int column, qint64 value)
{
    const qsizetype row = m_store->rowCount() - 1;
    RecordsetStore::Cell &cell = m_store->column(column).cells[row];
    switch (m_store->column(column).type) {
    case FieldType::Integer:
        if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
            badValue(field(column), QString::number(value));
        cell.integer = value;
        break;
    case FieldType::BigInt: cell.integer = value; break;
    case FieldType::Boolean: cell.integer = value != 0; break;
    case FieldType::Currency: cell.integer = currencyUnits(static_cast<double>(value)); break;
    case FieldType::Double:
    case FieldType::Numeric:
    case FieldType::DateTime: cell.real = static_cast<double>(value); break;
    case FieldType::Text: setText(column, QString::number(value)); return;
    case FieldType::Variant:
        cell.integer = value;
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
        if (value != std::trunc(value) || !(std::fabs(value) < 9.2e18))
            badValue(field(column), Variant::shortestText(value));
        setInt(column, static_cast<qint64>(value));
        return;
    case FieldType::Boolean: cell.integer = value != 0; break;
    case FieldType::Currency: cell.integer = currencyUnits(value); break;
    case FieldType::Double:
    case FieldType::Numeric:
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

void RecordsetBuilder::setText(int column, QStringView value)
{
    const FieldType type = m_store->column(column).type;
    if (type != FieldType::Text && type != FieldType::Variant) {
        setFromXmlText(column, value);
        return;
    }
    const qsizetype row = m_store->rowCount() - 1;
    RecordsetStore::Column &col = m_store->column(column);
    if (col.pool.size() + value.size() > std::numeric_limits<quint32>::max())
        throw DataError(u"字段“%1”的文本总量超出记录集的容量"_s.arg(field(column).name));
    RecordsetStore::Cell &cell = col.cells[row];
    cell.text.offset = static_cast<quint32>(col.pool.size());
    cell.text.length = static_cast<quint32>(value.size());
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
    setInt(column, value ? 1 : 0);
    if (field(column).type == FieldType::Variant)
        m_store->column(column).kinds[m_store->rowCount() - 1] = RecordsetStore::Kind::Boolean;
}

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
    if (Variant::isNumber(value)) {
        setInt(column, value.toLongLong());
        return;
    }
    badValue(def, Variant::toText(value));
}

void RecordsetBuilder::setFromXmlText(int column, QStringView text)
{
    const FieldDef &def = field(column);
    switch (def.type) {
    case FieldType::Text:
    case FieldType::Variant: setText(column, text); return;
    case FieldType::Integer:
    case FieldType::BigInt: {
        bool ok = false;
        const qint64 v = text.toLongLong(&ok);
        if (ok) {
            setInt(column, v);
            return;
        }
        const double d = text.toDouble(&ok);
        if (!ok || d != std::trunc(d))
            badValue(def, text);
        setDouble(column, d);
        return;
    }
    case FieldType::Currency: {
        qint64 units = 0;
        if (parseCurrencyText(text, units)) {
            const qsizetype row = m_store->rowCount() - 1;
            m_store->column(column).cells[row].integer = units;
            m_store->setNull(row, column, false);
            return;
        }
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!ok)
            badValue(def, text);
        setDouble(column, d);
        return;
    }
    case FieldType::Double:
    case FieldType::Numeric: {
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            badValue(def, text);
        setDouble(column, d);
        return;
    }
    case FieldType::DateTime: {
        DateTime dt;
        if (!parseXmlDateTime(text, dt))
            badValue(def, text);
        setDouble(column, dt.days());
        return;
    }
    case FieldType::Boolean: {
        if (text.compare(u"true"_s, Qt::CaseInsensitive) == 0 || text == u"1"_s || text == u"-1"_s)
            setInt(column, 1);
        else if (text.compare(u"false"_s, Qt::CaseInsensitive) == 0 || text == u"0"_s)
            setInt(column, 0);
        else
            badValue(def, text);
        return;
    }
    }
}

RecordsetPtr RecordsetBuilder::build()
{
    auto rs = std::make_shared<Recordset>(std::move(m_store));
    m_store = std::make_shared<RecordsetStore>(rs->fields());
    return rs;
}

// ---- Recordset --------------------------------------------------------------

namespace {

struct FilterTerm
{
    int column;
    bool isText;    // a Text column
    bool variant;   // a Variant column: a quoted value matches texts, a number numbers
    bool hasNumber; // Variant columns: the value was a number
    QString text;   // the value as written
    double number;
};

struct SortKey
{
    int column;
    bool descending;
};

} // namespace

struct Recordset::View
{
    QString filterText;
    QString sortText;
    std::vector<SortKey> sortKeys;
    std::vector<quint32> sorted; // every row in sort order; empty: natural order
    std::vector<quint32> rank;   // rank[row]: position in `sorted`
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
        throw DataError(u"字段“%1”不存在"_s.arg(name.toString()));
    return c;
}

qsizetype Recordset::recordCount() const
{
    return m_view->filtered ? static_cast<qsizetype>(m_view->rows.size()) : m_store->rowCount();
}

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
    m_pos = std::clamp<qsizetype>(target, -1, recordCount());
}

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
    const quint32 key = sorted ? rank[row] : static_cast<quint32>(row);
    auto it = std::lower_bound(rows.begin(), rows.end(), key,
                               [&](quint32 r, quint32 k) { return (sorted ? rank[r] : r) < k; });
    if (it == rows.end() || *it != row)
        return -1;
    return it - rows.begin();
}

} // namespace

bool Recordset::containsBookmark(Bookmark bookmark) const
{
    if (bookmark < 0 || bookmark >= m_store->rowCount())
        return false;
    if (!m_view->filtered)
        return true;
    return positionOf(m_view->rows, m_view->rank, bookmark) >= 0;
}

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
    if (m_store->isNull(row, column) || !m_store->isTextCell(row, column))
        return {};
    return m_store->text(row, column);
}

double Recordset::numberAt(Bookmark row, int column) const
{
    if (m_store->isNull(row, column))
        return 0;
    return m_store->number(row, column);
}

// ---- filter -----------------------------------------------------------------

namespace {

[[noreturn]] void unsupported(const QString &criteria)
{
    throw DataError(u"不支持的过滤条件：%1"_s.arg(criteria));
}

void skipBlanks(QStringView s, qsizetype &i)
{
    while (i < s.size() && s[i].isSpace())
        ++i;
}

std::vector<FilterTerm> parseFilter(const QString &criteria, const Recordset &rs)
{
    std::vector<FilterTerm> terms;
    const QStringView s(criteria);
    qsizetype i = 0;
    for (;;) {
        skipBlanks(s, i);
        // Field name, plain or in brackets.
        QStringView name;
        if (i < s.size() && s[i] == u'[') {
            const qsizetype end = s.indexOf(u']', i + 1);
            if (end < 0)
                unsupported(criteria);
            name = s.mid(i + 1, end - i - 1);
            i = end + 1;
        } else {
            const qsizetype start = i;
            while (i < s.size() && (s[i].isLetterOrNumber() || s[i] == u'_'))
                ++i;
            name = s.mid(start, i - start);
        }
        if (name.isEmpty())
            unsupported(criteria);
        skipBlanks(s, i);
        if (i >= s.size() || s[i] != u'=')
            unsupported(criteria);
        ++i;
        skipBlanks(s, i);

        FilterTerm term;
        term.column = rs.requireField(name);
        const FieldType type = rs.field(term.column).type;
        term.isText = type == FieldType::Text;
        term.variant = type == FieldType::Variant;
        term.hasNumber = false;
        term.number = 0;
        QString valueText;
        bool quoted = false;
        if (i < s.size() && s[i] == u'\'') {
            quoted = true;
            ++i;
            bool closed = false;
            while (i < s.size()) {
                if (s[i] == u'\'') {
                    if (i + 1 < s.size() && s[i + 1] == u'\'') {
                        valueText += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                valueText += s[i++];
            }
            if (!closed)
                unsupported(criteria);
        } else {
            const qsizetype start = i;
            if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
                ++i;
            while (i < s.size()
                   && (s[i].isDigit() || s[i] == u'.' || s[i] == u'e' || s[i] == u'E'
                       || ((s[i] == u'-' || s[i] == u'+') && (s[i - 1] == u'e' || s[i - 1] == u'E'))))
                ++i;
            valueText = s.mid(start, i - start).toString();
            bool ok = false;
            valueText.toDouble(&ok);
            if (!ok)
                unsupported(criteria);
        }
        if (term.isText) {
            term.text = valueText;
        } else if (term.variant) {
            // A quoted value finds text cells, a number finds number cells.
            term.text = valueText;
            if (!quoted)
                term.number = valueText.toDouble(&term.hasNumber);
        } else if (type == FieldType::DateTime) {
            DateTime dt;
            if (!quoted || !parseXmlDateTime(valueText.trimmed(), dt)) {
                throw DataError(u"过滤条件中字段“%1”的值“%2”不是日期"_s.arg(rs.field(term.column).name, valueText));
            }
            term.number = dt.days();
        } else if (type == FieldType::Boolean) {
            const QString t = valueText.trimmed();
            if (t.compare(u"true"_s, Qt::CaseInsensitive) == 0)
                term.number = 1;
            else if (t.compare(u"false"_s, Qt::CaseInsensitive) == 0)
                term.number = 0;
            else {
                bool ok = false;
                const double d = t.toDouble(&ok);
                if (!ok)
                    throw DataError(
                        u"过滤条件中字段“%1”的值“%2”不是布尔值"_s.arg(rs.field(term.column).name, valueText));
                term.number = d != 0 ? 1 : 0;
            }
        } else {
            bool ok = false;
            term.number = valueText.trimmed().toDouble(&ok);
            if (!ok)
                throw DataError(u"过滤条件中字段“%1”的值“%2”不是数字"_s.arg(rs.field(term.column).name, valueText));
        }
        terms.push_back(std::move(term));

        skipBlanks(s, i);
        if (i >= s.size())
            break;
        if (s.mid(i, 3).compare(u"and"_s, Qt::CaseInsensitive) != 0 || i + 3 >= s.size() || !s[i + 3].isSpace())
            unsupported(criteria);
        i += 3;
    }
    return terms;
}

bool termMatches(const RecordsetStore &store, const FilterTerm &term, quint32 row)
{
    if (store.isNull(row, term.column))
        return false;
    if (term.variant && store.isTextCell(row, term.column) == term.hasNumber)
        return false;
    if (term.isText || (term.variant && !term.hasNumber))
        return store.text(row, term.column).compare(term.text, Qt::CaseInsensitive) == 0;
    return store.number(row, term.column) == term.number;
}

} // namespace

QString Recordset::filter() const
{
    return m_view->filterText;
}

void Recordset::setFilter(const QString &criteria)
{
    if (criteria.trimmed().isEmpty()) {
        m_view->filterText.clear();
        m_view->filtered = false;
        m_view->rows.clear();
        m_pos = 0;
        return;
    }
    const std::vector<FilterTerm> terms = parseFilter(criteria, *this);

    // Start from the smallest candidate list, then check the other terms row by row.
    // Variant columns have no index: a filter only on them walks every row.
    const RecordsetStore::Index::Range *best = nullptr;
    const RecordsetStore::Index *bestIndex = nullptr;
    std::size_t bestTerm = terms.size();
    for (std::size_t t = 0; t < terms.size(); ++t) {
        if (terms[t].variant)
            continue;
        const RecordsetStore::Index &index = m_store->index(terms[t].column);
        const quint64 key =
            terms[t].isText ? RecordsetStore::textKey(terms[t].text) : RecordsetStore::numberKey(terms[t].number);
        auto it = index.ranges.find(key);
        static const RecordsetStore::Index::Range none{0, 0};
        const RecordsetStore::Index::Range *range = it == index.ranges.end() ? &none : &it->second;
        if (!best || range->count < best->count) {
            best = range;
            bestIndex = &index;
            bestTerm = t;
        }
    }
    std::vector<quint32> &rows = m_view->rows;
    rows.clear();
    const auto consider = [&](quint32 row) {
        for (std::size_t t = 0; t < terms.size(); ++t) {
            if (!(t == bestTerm && !terms[t].isText) && !termMatches(*m_store, terms[t], row))
                return;
        }
        rows.push_back(row);
    };
    if (best) {
        for (quint32 k = 0; k < best->count; ++k)
            consider(bestIndex->rows[best->offset + k]);
    } else {
        for (qsizetype row = 0; row < m_store->rowCount(); ++row)
            consider(static_cast<quint32>(row));
    }
    if (!m_view->rank.empty()) {
        const std::vector<quint32> &rank = m_view->rank;
        std::sort(rows.begin(), rows.end(), [&](quint32 a, quint32 b) { return rank[a] < rank[b]; });
    }
    m_view->filterText = criteria;
    m_view->filtered = true;
    m_pos = 0;
}

// ---- sort -------------------------------------------------------------------

QString Recordset::sort() const
{
    return m_view->sortText;
}

void Recordset::setSort(const QString &sort)
{
    std::vector<SortKey> keys;
    const QStringList parts = sort.split(u',', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QStringList words = part.simplified().split(u' ');
        if (words.isEmpty() || words[0].isEmpty() || words.size() > 2)
            throw DataError(u"排序条件无效：%1"_s.arg(sort));
        SortKey key{requireField(words[0]), false};
        if (words.size() == 2) {
            if (words[1].compare(u"DESC"_s, Qt::CaseInsensitive) == 0)
                key.descending = true;
            else if (words[1].compare(u"ASC"_s, Qt::CaseInsensitive) != 0)
                throw DataError(u"排序条件无效：%1"_s.arg(sort));
        }
        keys.push_back(key);
    }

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
        std::stable_sort(view.sorted.begin(), view.sorted.end(), [&](quint32 a, quint32 b) {
            for (const SortKey &key : keys) {
                const bool nullA = store.isNull(a, key.column);
                const bool nullB = store.isNull(b, key.column);
                int c = 0;
                if (nullA || nullB) {
                    c = nullA == nullB ? 0 : (nullA ? -1 : 1);
                } else if (store.column(key.column).type == FieldType::Text) {
                    c = compareText(store.text(a, key.column), store.text(b, key.column));
                } else if (store.column(key.column).type == FieldType::Variant
                           && (store.isTextCell(a, key.column) || store.isTextCell(b, key.column))) {
                    // Numbers before texts.
                    const bool textA = store.isTextCell(a, key.column);
                    const bool textB = store.isTextCell(b, key.column);
                    c = textA && textB ? compareText(store.text(a, key.column), store.text(b, key.column))
                                       : (textA ? 1 : -1);
                } else {
                    const double x = store.number(a, key.column);
                    const double y = store.number(b, key.column);
                    c = x < y ? -1 : (y < x ? 1 : 0);
                }
                if (c != 0)
                    return key.descending ? c > 0 : c < 0;
            }
            return false;
        });
        view.rank.resize(n);
        for (qsizetype i = 0; i < n; ++i)
            view.rank[view.sorted[i]] = static_cast<quint32>(i);
    }
    if (view.filtered) {
        if (view.rank.empty())
            std::sort(view.rows.begin(), view.rows.end());
        else
            std::sort(view.rows.begin(), view.rows.end(),
                      [&](quint32 a, quint32 b) { return view.rank[a] < view.rank[b]; });
    }
    if (current >= 0)
        setBookmark(current);
}

RecordsetPtr Recordset::clone() const
{
    return std::make_shared<Recordset>(m_store);
}

qsizetype Recordset::storageBytes() const
{
    return m_store->bytes();
}
