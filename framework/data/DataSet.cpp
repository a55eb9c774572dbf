/*
 * Lets views read and move through a shared record set, adding begin and end flags and change
 * signals on top of its cursor. The position itself lives in the record set, so a Field looks up
 * the current row whenever it is asked and keeps nothing but its column and display format. Moves
 * of the cursor are announced through notifyCurrent, changes of rows, order or fields through
 * notifyData, and both stay silent while controls are disabled. Opening, replacing or closing the
 * record set rebuilds the Field objects, so a Field pointer must not be kept across setRecordset.
 */
#include "DataSet.h"

#include "DataError.h"
#include "DisplayFormat.h"
#include "Variant.h"

using namespace Qt::StringLiterals;

// ---- Field ------------------------------------------------------------------

Field::Field(DataSet *dataSet, int column)
    : m_dataSet(dataSet)
    , m_column(column)
{
}

const QString &Field::fieldName() const
{
    // Needs an open data set. That holds for the Fields a DataSet makes itself, since
    // rebuildFields drops them when the record set goes.
    return m_dataSet->recordset()->field(m_column).name;
}

FieldType Field::dataType() const
{
    return m_dataSet->recordset()->field(m_column).type;
}

bool Field::isNumeric() const
{
    return isNumericType(dataType());
}

void Field::setDisplayFormat(const QString &format)
{
    m_displayFormat = format;
}

QVariant Field::value() const
{
    // Only a closed or empty set gives Null for want of a row. With eof() or bof() raised by a
    // move, the cursor still rests on a record and that record's value is returned.
    if (m_dataSet->isEmpty())
        return QVariant();
    const Recordset &rs = *m_dataSet->recordset();
    return rs.valueAt(rs.bookmark(), m_column);
}

bool Field::isNull() const
{
    if (m_dataSet->isEmpty())
        return true;
    const Recordset &rs = *m_dataSet->recordset();
    return rs.isNullAt(rs.bookmark(), m_column);
}

QString Field::asString() const
{
    if (m_dataSet->isEmpty())
        return QString();
    return asStringAt(m_dataSet->recordset()->bookmark());
}

int Field::asInteger() const
{
    const QVariant v = value();
    return Variant::isNull(v) ? 0 : Variant::toInt(v);
}

double Field::asFloat() const
{
    const QVariant v = value();
    return Variant::isNull(v) ? 0 : Variant::toDouble(v);
}

QString Field::displayText() const
{
    if (m_dataSet->isEmpty())
        return QString();
    return displayTextAt(m_dataSet->recordset()->bookmark());
}

QString Field::asStringAt(Bookmark row) const
{
    const Recordset &rs = *m_dataSet->recordset();
    if (rs.isNullAt(row, m_column))
        return QString();
    // The cell's type decides, not the column's: a Variant column can hold text in one row and a
    // number in the next.
    switch (rs.cellTypeAt(row, m_column)) {
    case FieldType::Text: return rs.textAt(row, m_column).toString();
    case FieldType::Integer:
    case FieldType::BigInt:
    case FieldType::Currency:
    case FieldType::Numeric: return rs.decimalAt(row, m_column).toString(); // a double drops digits past 2^53
    case FieldType::Double: return DisplayFormat::generalText(rs.numberAt(row, m_column));
    case FieldType::DateTime: return DisplayFormat::dateTimeText(rs.numberAt(row, m_column));
    case FieldType::Boolean: return rs.numberAt(row, m_column) != 0 ? u"True"_s : u"False"_s;
    case FieldType::Variant: break;
    }
    return QString();
}

QString Field::displayTextAt(Bookmark row) const
{
    const Recordset &rs = *m_dataSet->recordset();
    // The format governs numeric cells only. Null, text, date and Boolean cells end in asStringAt
    // below, as does every cell when no format is set.
    if (!m_displayFormat.isEmpty() && !rs.isNullAt(row, m_column)) {
        switch (rs.cellTypeAt(row, m_column)) {
        case FieldType::Currency:
        case FieldType::Numeric:
        case FieldType::Integer:
        case FieldType::BigInt:
            // Every digit: a sixteen-digit amount is not rounded to fifteen.
            return DisplayFormat::formatDecimal(m_displayFormat, rs.decimalAt(row, m_column));
        case FieldType::Double: return DisplayFormat::formatFloat(m_displayFormat, rs.numberAt(row, m_column));
        default: break;
        }
    }
    return asStringAt(row);
}

// ---- DataSet ----------------------------------------------------------------

DataSet::DataSet(QObject *parent)
    : QObject(parent)
{
}

DataSet::~DataSet() = default;

// The new record set is stored and positioned first because the flags and the fields are derived
// from it. The signal goes last, so that views reading back during it find the new Fields.
void DataSet::setRecordset(RecordsetPtr recordset)
{
    m_recordset = std::move(recordset);
    if (m_recordset && m_recordset->recordCount() > 0)
        m_recordset->moveFirst();
    m_bof = true;
    m_eof = isEmpty();
    rebuildFields();
    notifyData();
}

void DataSet::close()
{
    setRecordset(nullptr);
}

void DataSet::rebuildFields()
{
    m_fields.clear();
    if (!m_recordset)
        return;
    for (int c = 0; c < m_recordset->fieldCount(); ++c) {
        // A hidden column gets no Field, so an index into m_fields is not a column number: with
        // column 0 hidden, field(0) stands for column 1. Use Field::column() to get back to the
        // record set.
        if (!m_recordset->field(c).hidden)
            m_fields.push_back(std::make_unique<Field>(this, c));
    }
}

const FieldDef *DataSet::findFieldDef(QStringView name) const
{
    if (!m_recordset)
        return nullptr;
    const int c = m_recordset->fieldIndex(name);
    return c < 0 ? nullptr : &m_recordset->field(c);
}

int DataSet::fieldCount() const
{
    return static_cast<int>(m_fields.size());
}

Field *DataSet::field(int index) const
{
    // vector::at throws std::out_of_range for a bad index; a negative one becomes a huge unsigned
    // value and fails the same way.
    return m_fields.at(index).get();
}

Field *DataSet::findField(QStringView name) const
{
    // Without a record set m_fields is empty, so the loop body can rely on m_recordset. If two
    // visible columns share a name, the leftmost wins.
    for (const auto &f : m_fields) {
        if (m_recordset->field(f->column()).name.compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    }
    return nullptr;
}

Field *DataSet::fieldByName(QStringView name) const
{
    Field *f = findField(name);
    if (!f)
        throw DataError(u"字段“%1”不存在"_s.arg(DataError::excerpt(name)));
    return f;
}

bool DataSet::isEmpty() const
{
    return !m_recordset || m_recordset->recordCount() == 0;
}

qsizetype DataSet::recordCount() const
{
    return m_recordset ? m_recordset->recordCount() : 0;
}

qsizetype DataSet::recNo() const
{
    return isEmpty() ? 0 : m_recordset->absolutePosition();
}

void DataSet::setRecNo(qsizetype recNo)
{
    if (isEmpty())
        return;
    // The clamp needs a lower bound no greater than the upper one, which the empty check above
    // guarantees.
    const qsizetype target = std::clamp<qsizetype>(recNo, 1, recordCount());
    // Staying put is silent only when no flag is raised. On record 10 of 10 with m_eof set,
    // setRecNo(10) still goes on, to clear the flag and notify.
    if (target == m_recordset->absolutePosition() && !m_eof && !m_bof)
        return;
    m_recordset->setAbsolutePosition(target);
    m_bof = false;
    m_eof = false;
    notifyCurrent();
}

void DataSet::first()
{
    if (!m_recordset)
        return;
    m_recordset->moveFirst();
    m_bof = true;
    m_eof = isEmpty();
    notifyCurrent();
}

void DataSet::last()
{
    if (!m_recordset)
        return;
    m_recordset->moveLast();
    // The end flag is up as soon as last() returns, whereas next() raises it only on the call
    // after the last record is reached.
    m_eof = true;
    m_bof = isEmpty();
    notifyCurrent();
}

void DataSet::next()
{
    if (isEmpty()) {
        m_eof = true;
        return;
    }
    // On the last record the cursor stays and only the flag changes, so no signal goes out. With
    // three records, first() and two calls of next() reach record 3, and the third call makes
    // eof() true, which ends a loop that runs until eof().
    if (m_recordset->absolutePosition() >= recordCount()) {
        m_eof = true;
        return;
    }
    m_recordset->moveNext();
    m_bof = false;
    m_eof = false;
    notifyCurrent();
}

void DataSet::prior()
{
    if (isEmpty()) {
        m_bof = true;
        return;
    }
    // The mirror of next(): on record 1 only the flag is raised, without a signal.
    if (m_recordset->absolutePosition() <= 1) {
        m_bof = true;
        return;
    }
    m_recordset->movePrevious();
    m_bof = false;
    m_eof = false;
    notifyCurrent();
}

void DataSet::moveBy(qsizetype count)
{
    if (isEmpty())
        return;
    const qsizetype target = recNo() + count;
    // The flag is raised after setRecNo because that call can clear both flags. From record 8 of
    // 10, moveBy(5) aims at 13, lands on record 10 and then sets m_eof.
    if (target > recordCount()) {
        setRecNo(recordCount());
        m_eof = true;
    } else if (target < 1) {
        setRecNo(1);
        m_bof = true;
    } else {
        setRecNo(target);
    }
}

bool DataSet::eof() const
{
    return m_eof || isEmpty();
}

bool DataSet::bof() const
{
    return m_bof || isEmpty();
}

Bookmark DataSet::bookmark() const
{
    // -1 stands for having no current record.
    if (isEmpty())
        return -1;
    return m_recordset->bookmark();
}

bool DataSet::bookmarkValid(Bookmark bookmark) const
{
    return m_recordset && m_recordset->containsBookmark(bookmark);
}

void DataSet::gotoBookmark(Bookmark bookmark)
{
    if (!m_recordset)
        throw DataError(u"数据集未打开"_s);
    m_recordset->setBookmark(bookmark);
    m_bof = false;
    m_eof = false;
    notifyCurrent();
}

namespace {

struct LocateKey
{
    int column;
    FieldType type;
    bool null;
    QString text;
    double number = 0;
    Decimal exact;      // Integer, BigInt, Currency and Numeric columns compare exactly
    bool usable = true; // false: the value cannot equal anything in this column
};

bool comparesExactly(FieldType type)
{
    return type == FieldType::Integer || type == FieldType::BigInt || type == FieldType::Currency
           || type == FieldType::Numeric;
}

} // namespace

bool DataSet::locate(const QString &keyFields, const QVariant &values, bool caseInsensitive)
{
    if (!m_recordset)
        return false;
    QString names = keyFields;
    names.replace(u';', u',');
    const QStringList fields = names.split(u',', Qt::SkipEmptyParts);
    if (fields.isEmpty())
        return false;
    QVariantList list;
    // A single key field takes its value bare or as a list of one. Several fields need a real
    // list: one plain number for "a;b" turns into an empty list and raises the error below.
    if (fields.size() == 1)
        list << (Variant::isArray(values) && values.toList().size() == 1 ? values.toList().first() : values);
    else
        list = values.toList();
    if (list.size() != fields.size())
        throw DataError(u"定位的值与字段数不一致：%1"_s.arg(keyFields));

    std::vector<LocateKey> keys;
    // The values are converted once, before the scan, into the form their column is compared in.
    // An unknown field raises even if an earlier value could not be converted, because unusable
    // keys are looked at only after this loop.
    for (qsizetype i = 0; i < fields.size(); ++i) {
        LocateKey key;
        key.column = m_recordset->requireField(fields[i].trimmed());
        key.type = m_recordset->field(key.column).type;
        key.null = Variant::isNull(list[i]);
        if (!key.null) {
            if (key.type == FieldType::Text) {
                key.text = Variant::toText(list[i]);
            } else if (key.type == FieldType::Variant) {
                // Matches a text cell by its text, any other cell by its number.
                key.text = Variant::toText(list[i]);
                try {
                    key.number = Variant::toDouble(list[i]);
                } catch (const DataError &) {
                    // The text can still match text cells, so the key is barred from numeric
                    // comparison only.
                    key.usable = false;
                }
            } else if (comparesExactly(key.type)) {
                try {
                    key.exact = Variant::toDecimal(list[i]);
                } catch (const DataError &) {
                    key.usable = false;
                }
            } else {
                try {
                    key.number = key.type == FieldType::Boolean ? (Variant::toBool(list[i]) ? 1 : 0)
                                                                : Variant::toDouble(list[i]);
                } catch (const DataError &) {
                    key.usable = false;
                }
            }
        }
        keys.push_back(key);
    }
    // All keys must match, so one impossible value settles the search: "abc" sought in an Integer
    // column answers false without reading a row.
    for (const LocateKey &key : keys) {
        if (!key.usable && key.type != FieldType::Variant)
            return false;
    }
    const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const Recordset &rs = *m_recordset;
    const qsizetype count = rs.recordCount();
    // The scan starts at the first record, not at the current one, so repeating the same call
    // finds the same record again.
    for (qsizetype i = 0; i < count; ++i) {
        const Bookmark row = rs.rowAt(i);
        bool match = true;
        for (const LocateKey &key : keys) {
            const bool isNull = rs.isNullAt(row, key.column);
            // Null equals only Null here: a Null key skips filled cells, and a Null cell fails any
            // other key, before a typed read is tried.
            if (key.null || isNull)
                match = key.null && isNull;
            else if (key.type == FieldType::Text)
                match = rs.textAt(row, key.column).compare(key.text, cs) == 0;
            else if (key.type == FieldType::Variant)
                match = rs.cellTypeAt(row, key.column) == FieldType::Text
                            ? rs.textAt(row, key.column).compare(key.text, cs) == 0
                            : key.usable && rs.numberAt(row, key.column) == key.number;
            else if (comparesExactly(key.type))
                match = rs.decimalAt(row, key.column) == key.exact;
            else
                match = rs.numberAt(row, key.column) == key.number;
            if (!match)
                break;
        }
        if (match) {
            // i counts from 0 in the current order, while record positions count from 1.
            m_recordset->setAbsolutePosition(i + 1);
            m_bof = false;
            m_eof = false;
            notifyCurrent();
            return true;
        }
    }
    return false;
}

QString DataSet::sort() const
{
    return m_recordset ? m_recordset->sort() : QString();
}

void DataSet::setSort(const QString &sort)
{
    if (!m_recordset)
        throw DataError(u"数据集未打开"_s);
    // The flags are left as they are, unlike in setFilter.
    m_recordset->setSort(sort);
    notifyData();
}

QString DataSet::filter() const
{
    return m_recordset ? m_recordset->filter() : QString();
}

void DataSet::setFilter(const QString &criteria)
{
    if (!m_recordset)
        throw DataError(u"数据集未打开"_s);
    // If the criteria raise DataError, the flags keep their state and no signal is sent. Otherwise
    // the flags end up as after first().
    m_recordset->setFilter(criteria);
    m_bof = true;
    m_eof = isEmpty();
    notifyData();
}

void DataSet::disableControls()
{
    ++m_disableCount;
}

void DataSet::enableControls()
{
    // An unmatched call is ignored, so the count cannot go below zero and a later disableControls
    // still takes effect.
    if (m_disableCount == 0)
        return;
    if (--m_disableCount > 0)
        return;
    // Sent even if nothing happened in between, since suppressed notifications are not recorded.
    // It also stands in for any currentChanged that was held back.
    emit dataChanged();
}

void DataSet::notifyData()
{
    if (m_disableCount == 0)
        emit dataChanged();
}

void DataSet::notifyCurrent()
{
    if (m_disableCount == 0)
        emit currentChanged();
}
