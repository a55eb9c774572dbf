#pragma once

#include "ServicesGlobal.h"

#include "Recordset.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlQuery>
#include <QVariantList>

class Session;

// How a column is kept in the database when it differs from its field type.
enum class SqlStorage {
    Plain,        // as the field type says
    DayNumber,    // a date as the integer yyyymmdd
    DateTimeText, // a date and time as "yyyy-MM-dd hh:mm:ss"
    Money,        // an amount of at most four decimals: on SQLite an integer count of
                  // 1/10000, on PostgreSQL NUMERIC(19,4)
};

struct SqlColumn
{
    FieldDef field;
    SqlStorage storage = SqlStorage::Plain;
};

namespace SqlRowset {

// A field of an answer; a key field with `key`.
SERVICES_EXPORT FieldDef field(const QString &name, FieldType type, int size = 0, bool key = false);
// The same as a column stored as its type says.
SERVICES_EXPORT SqlColumn column(const QString &name, FieldType type, int size = 0, bool key = false);

// Reads every row of an executed forward-only query into a record set whose fields
// are `columns`, the query's columns in the same order.
SERVICES_EXPORT RecordsetPtr read(QSqlQuery &query, const QList<SqlColumn> &columns);

// Runs `sql` with `values` bound in order and reads its rows as `read` does. The rows
// are taken one by one from the database's own interface (SQLite's statement,
// libpq's single-row mode), for long lists.
SERVICES_EXPORT RecordsetPtr select(const Session &session, const QString &sql, const QVariantList &values,
                                    const QList<SqlColumn> &columns);

SERVICES_EXPORT QList<FieldDef> fields(const QList<SqlColumn> &columns);

// The yyyymmdd number of a date, and back.
inline int dayNumber(QDate date)
{
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    return year * 10000 + month * 100 + day;
}
SERVICES_EXPORT QDate fromDayNumber(qint64 number);

// A date and time as the change columns store it, "yyyy-MM-dd HH:mm:ss", in local
// time; invalid when the text is not one.
SERVICES_EXPORT QDateTime fromStampText(QStringView text);

} // namespace SqlRowset
