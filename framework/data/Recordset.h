#pragma once

#include "FrameworkDataGlobal.h"
#include "DateTime.h"
#include "Decimal.h"
#include "FieldDef.h"
#include "ValueParser.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <memory>
#include <string_view>
#include <vector>

class Recordset;
class RecordsetStore;
using RecordsetPtr = std::shared_ptr<Recordset>;

// A bookmark names a row of the store; it survives filters, sorts and clones.
using Bookmark = qint64;

// Fills a record set row by row. Values are typed once here; a value that does not
// suit its column raises DataError naming the column.
class FRAMEWORKDATA_EXPORT RecordsetBuilder
{
public:
    explicit RecordsetBuilder(QList<FieldDef> fields);
    ~RecordsetBuilder();
    RecordsetBuilder(const RecordsetBuilder &) = delete;
    RecordsetBuilder &operator=(const RecordsetBuilder &) = delete;

    int fieldCount() const;
    const FieldDef &field(int column) const;

    void reserve(qsizetype rows);
    // Appends a row of Nulls; the set* calls fill the last row.
    void addRow();
    void setNull(int column);
    void setInt(int column, qint64 value);             // Integer, BigInt (also Double, Currency, Numeric)
    void setDouble(int column, double value);          // Double, Currency, Numeric
    void setDecimal(int column, const Decimal &value); // Numeric, Currency (also the others)
    void setCurrencyUnits(int column, qint64 units);   // Currency, in units of 1/10000
    void setText(int column, QStringView value);       // Text
    void setDateTime(int column, DateTime value);
    void setBool(int column, bool value);
    // Converts a variant to the column's type; Null sets Null.
    void setValue(int column, const QVariant &value);
    // Parses a text in the rowset XML form of the column's type ("2635.23",
    // "2001-09-01T00:00:00", "True"/"1", see ValueParser); raises DataError when it
    // does not parse or the column's type cannot hold the value.
    void setFromXmlText(int column, QStringView text);
    // The same on UTF-8 text (a Text column takes it as it is), answering instead of
    // raising: Ok when the value is set, Invalid or OutOfRange (see ValueParser) when
    // it is not.
    ValueParser::Status setFromText(int column, std::string_view text);

    qsizetype rowCount() const;
    // The record set, positioned on its first row. The builder is empty afterwards.
    RecordsetPtr build();

private:
    // The value of a text in the rowset form of a column of that (not Text) type.
    template <typename Text>
    ValueParser::Status setParsed(int column, FieldType type, Text text);

    std::shared_ptr<RecordsetStore> m_store;
};

// What a service answers: typed columns over shared rows, a cursor, a filter and a
// sort of its own. Clones share the rows and have their own cursor,
// filter and sort.
class FRAMEWORKDATA_EXPORT Recordset
{
public:
    explicit Recordset(std::shared_ptr<RecordsetStore> store);
    ~Recordset();

    // A record set with no rows and the given fields.
    static RecordsetPtr empty(const QList<FieldDef> &fields);

    int fieldCount() const;
    const FieldDef &field(int column) const;
    QList<FieldDef> fields() const;
    // Column of that name, ignoring case; -1 when there is none.
    int fieldIndex(QStringView name) const;
    // The same, raising DataError when there is none.
    int requireField(QStringView name) const;

    // Cursor over the rows of the current filter in the current sort order.
    qsizetype recordCount() const;
    bool bof() const;
    bool eof() const;
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    void move(qsizetype count);
    // 1-based position of the current row; 0 when at BOF or EOF or empty.
    qsizetype absolutePosition() const;
    // Moves to the 1-based position; outside 1..recordCount raises DataError.
    void setAbsolutePosition(qsizetype position);

    Bookmark bookmark() const; // raises DataError at BOF or EOF
    // Moves to the row of the bookmark; a row outside the current filter raises DataError.
    void setBookmark(Bookmark bookmark);
    bool containsBookmark(Bookmark bookmark) const;

    // Value of a column in the current row; raises DataError at BOF or EOF.
    QVariant value(int column) const;
    QVariant value(QStringView name) const;
    bool isNull(int column) const;

    // Direct access to any visible row, 0-based in the current order.
    Bookmark rowAt(qsizetype index) const;
    QVariant valueAt(Bookmark row, int column) const;
    bool isNullAt(Bookmark row, int column) const;
    // The type of one value: the column's, or a Variant column's cell's own.
    FieldType cellTypeAt(Bookmark row, int column) const;
    QStringView textAt(Bookmark row, int column) const; // text cells only; empty otherwise
    double numberAt(Bookmark row, int column) const;    // numeric and date columns; 0 for Null
    // Every digit of an Integer, BigInt, Currency or Numeric value (a Double gives its
    // shortest decimal); 0 for Null and other types.
    Decimal decimalAt(Bookmark row, int column) const;

    // Criteria: `field=value` terms joined by "and"; a field is a name or a name in
    // brackets ("[Field Space Text]"); a value is a number, a text in single quotes with
    // doubled quotes inside, or a date in hashes (#2003-04-04#). Text matches ignore
    // case; numbers compare exactly in the column's own type. An empty text clears the
    // filter. Anything else raises DataError; the filter is then unchanged. The cursor
    // goes to the first row.
    QString filter() const;
    void setFilter(const QString &criteria);

    // "f ASC, [g h] DESC" (ASC may be omitted); Null is the smallest value, texts go by
    // code point, numbers by their exact value. An empty text restores the natural
    // order. An unknown field raises DataError. The cursor stays on its row.
    QString sort() const;
    void setSort(const QString &sort);

    // A new cursor over the same rows: no filter, natural order, on its first row.
    RecordsetPtr clone() const;

    // Memory held by the rows, shared by all clones.
    qsizetype storageBytes() const;

    const RecordsetStore &store() const { return *m_store; }

private:
    struct View;
    void checkCurrent() const;

    std::shared_ptr<RecordsetStore> m_store;
    std::unique_ptr<View> m_view;
    qsizetype m_pos = 0; // 0-based index into the view; -1 BOF, count EOF
};

// A record set travels in a variant as "an object".
Q_DECLARE_METATYPE(RecordsetPtr)
