/*
 * Turns the rows of a SQL answer into a record set whose fields the caller lists. select picks one
 * of three routes: libpq's text results for PostgreSQL, the sqlite3 statement behind a cached
 * query for SQLite, and otherwise a query bound and run through Qt and handed to read. The routes
 * share kindsOf, which settles once per answer how a column is converted, and the small setters,
 * which skip a value that does not fit. A field nobody sets stays Null, so a database Null is
 * simply passed over. Columns are matched by position and not by name, so the list must follow the
 * order of the SELECT.
 */
#include "SqlRowset.h"

#include "ServiceError.h"
#include "Session.h"

#include "DataError.h"
#include "DateTime.h"

#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlResult>
#include <QVariant>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <charconv>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

FieldDef SqlRowset::field(const QString &name, FieldType type, int size, bool key)
{
    FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    f.key = key;
    return f;
}

SqlColumn SqlRowset::column(const QString &name, FieldType type, int size, bool key)
{
    return SqlColumn{field(name, type, size, key), SqlStorage::Plain};
}

QList<FieldDef> SqlRowset::fields(const QList<SqlColumn> &columns)
{
    QList<FieldDef> defs;
    defs.reserve(columns.size());
    for (const SqlColumn &c : columns)
        defs.append(c.field);
    return defs;
}

// 20240315 splits into 20240315 / 10000 = 2024, 20240315 / 100 % 100 = 3 and 20240315 % 100 = 15.
// A number that is no date, such as 0 or 20240231, gives an invalid QDate, which the caller has to
// test for.
QDate SqlRowset::fromDayNumber(qint64 number)
{
    return QDate(int(number / 10000), int(number / 100 % 100), int(number % 100));
}

QDateTime SqlRowset::fromStampText(QStringView text)
{
    // The stored form is read by hand: Qt's parser of a format costs tens of
    // microseconds a value. Any other text is left to it, to be refused as before.
    static constexpr char16_t kShape[] = u"dddd-dd-dd dd:dd:dd";
    // The length is tested first, so that the loop cannot index past the end of the text; the loop
    // then stops at the first character off the shape.
    bool plain = text.size() == 19;
    // QChar::isDigit also accepts the digits of other scripts, for which subtracting u'0' below
    // would give a wrong number; the test below 0x80 keeps to ASCII.
    for (qsizetype i = 0; plain && i < 19; ++i)
        plain = kShape[i] == u'd' ? text[i].isDigit() && text[i].unicode() < 0x80 : text[i] == QChar(kShape[i]);
    if (plain) {
        // For "2024-03-15 09:30:00", number(5, 2) reads '0' and '3': 0 * 10 + 0 = 0, then 0 * 10 +
        // 3 = 3.
        const auto number = [text](qsizetype at, qsizetype length) {
            int n = 0;
            for (qsizetype i = at; i < at + length; ++i)
                n = n * 10 + (text[i].unicode() - u'0');
            return n;
        };
        const QDate date(number(0, 4), number(5, 2), number(8, 2));
        const QTime time(number(11, 2), number(14, 2), number(17, 2));
        // The shape alone lets "2024-13-45" or "25:00:00" through; the range of each part is
        // checked here.
        if (date.isValid() && time.isValid()) {
            const QDateTime value(date, time);
            if (value.isValid())
                return value;
        }
    }
    return QDateTime::fromString(text.toString(), u"yyyy-MM-dd HH:mm:ss"_s);
}

namespace {

// How a value is to be converted, merged from the column's field type and its storage, so that the
// row loops switch on a single value.
enum class Kind { Integer, Number, Money, Text, Bool, DayNumber, DateTimeText, DateTimeValue, Any };

// How the money columns (SqlStorage::Money) come: ten-thousandths on SQLite, a
// NUMERIC's text elsewhere.
enum class Money { Units, Decimal };

// A storage other than Plain decides alone, and the field type counts just for the rest: a
// Currency field is Kind::Money when stored as SqlStorage::Money but Kind::Number when Plain. The
// result runs parallel to `columns`.
std::vector<Kind> kindsOf(const QList<SqlColumn> &columns)
{
    std::vector<Kind> kinds;
    kinds.reserve(size_t(columns.size()));
    for (const SqlColumn &c : columns) {
        if (c.storage == SqlStorage::DayNumber)
            kinds.push_back(Kind::DayNumber);
        else if (c.storage == SqlStorage::DateTimeText)
            kinds.push_back(Kind::DateTimeText);
        else if (c.storage == SqlStorage::Money)
            kinds.push_back(Kind::Money);
        else {
            // Each column must add exactly one kind: the loops take their column count from this
            // list and index it by column, so a type without a case here would shift the columns
            // after it.
            switch (c.field.type) {
            case FieldType::Integer:
            case FieldType::BigInt: kinds.push_back(Kind::Integer); break;
            case FieldType::Double:
            case FieldType::Numeric: kinds.push_back(Kind::Number); break;
            case FieldType::Currency: kinds.push_back(Kind::Number); break;
            case FieldType::Text: kinds.push_back(Kind::Text); break;
            case FieldType::Boolean: kinds.push_back(Kind::Bool); break;
            case FieldType::DateTime: kinds.push_back(Kind::DateTimeValue); break;
            case FieldType::Variant: kinds.push_back(Kind::Any); break;
            }
        }
    }
    return kinds;
}

// What an older database or another client stored need not fit: a value the record
// set cannot hold is left Null, so that the rest of the list still shows.

void setNumber(RecordsetBuilder &builder, int column, double value)
{
    // PostgreSQL's "NaN" and "Infinity" parse as doubles and so can get this far.
    if (!std::isfinite(value))
        return;
    try {
        builder.setDouble(column, value);
    } catch (const DataError &) {
        // Beyond what the field's type holds.
    }
}

void setMoney(RecordsetBuilder &builder, int column, qint64 units)
{
    // The value is in ten-thousandths already and is passed on unscaled: 12.5 comes as 125000.
    builder.setCurrencyUnits(column, units);
}

// A NUMERIC's text; one a Currency field cannot hold (beyond ±922,337,203,685,477.5807)
// stays Null.
template <typename Text>
void setMoneyText(RecordsetBuilder &builder, int column, Text text)
{
    Decimal value;
    if (ValueParser::parseDecimal(text, value) != ValueParser::Status::Ok)
        return;
    // The units are turned back and compared, so that an amount they cannot express exactly stays
    // Null rather than being shown changed: 1.23456 would be 12345.6 units.
    if (const std::optional<qint64> units = value.toCurrencyUnits();
        units && Decimal::fromCurrencyUnits(*units) == value)
        builder.setCurrencyUnits(column, *units);
}

void setDay(RecordsetBuilder &builder, int column, qint64 number)
{
    const QDate date = SqlRowset::fromDayNumber(number);
    if (date.isValid())
        builder.setDateTime(column, DateTime::fromDate(date));
}

void setDateTimeText(RecordsetBuilder &builder, int column, const QString &text)
{
    const QDateTime value = SqlRowset::fromStampText(text);
    if (value.isValid())
        builder.setDateTime(column, DateTime::fromDateTime(value));
}

// SQLite's own statement of a query Qt prepared; null when there is none.
sqlite3_stmt *sqliteStatement(const QSqlQuery &query)
{
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    // Qt's drivers give out their native handle in a QVariant, each of its own type. The type name
    // is checked before the cast, since another driver's handle read as a statement would be a
    // wild pointer. The statement still belongs to Qt's result and must not be finalized by the
    // caller.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt *const *>(handle.constData());
}

// Binds the values, steps the statement to its end and copies the rows as they come. Qt is not
// told of this run, so its query must not be used to fetch these rows. The statement has to come
// in reset, as SQLite refuses to bind to one that is in the middle of a run.
RecordsetPtr selectSqlite(sqlite3 *db, sqlite3_stmt *stmt, const QVariantList &values, const QList<SqlColumn> &columns)
{
    // A throw builds the error while the statement still stands where it failed; the guard below
    // resets it afterwards, as the stack unwinds.
    auto failure = [db] { return Session::sqliteFailure(db); };
    // Left reset on every path, with no value of ours bound, for the statement's next use.
    const auto reset = qScopeGuard([stmt] {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    });
    std::vector<QByteArray> texts;
    texts.reserve(size_t(values.size()));
    // SQLite numbers parameters from 1, so values[0] goes to parameter 1.
    for (int i = 0; i < int(values.size()); ++i) {
        const QVariant &v = values[i];
        switch (v.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::LongLong: sqlite3_bind_int64(stmt, i + 1, v.toLongLong()); break;
        case QMetaType::Double: sqlite3_bind_double(stmt, i + 1, v.toDouble()); break;
        // Types other than the integers and the double go as their text, and a null of such a type
        // as a database Null.
        default:
            if (v.isNull()) {
                sqlite3_bind_null(stmt, i + 1);
            } else {
                // SQLITE_STATIC makes SQLite keep the pointer without copying the bytes, so
                // `texts` has to hold them until the last step.
                texts.push_back(v.toString().toUtf8());
                sqlite3_bind_text(stmt, i + 1, texts.back().constData(), int(texts.back().size()), SQLITE_STATIC);
            }
        }
    }

    const std::vector<Kind> kinds = kindsOf(columns);
    const int count = int(kinds.size());
    RecordsetBuilder builder(SqlRowset::fields(columns));
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        builder.addRow();
        for (int i = 0; i < count; ++i) {
            if (kinds[size_t(i)] == Kind::Text) {
                // The stored UTF-8 decoded straight into the record set's text: SQLite's
                // own UTF-16 form would be converted and allocated per value. Only a
                // Null (or a failed allocation) gives no text.
                const auto *utf8 = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
                if (!utf8) {
                    if (sqlite3_column_type(stmt, i) != SQLITE_NULL)
                        throw failure();
                    continue;
                }
                // The length is asked for after the text: sqlite3_column_text may convert the
                // value, and the byte count then belongs to the UTF-8 form. With the length given,
                // a zero byte inside the text does not cut it short.
                builder.setFromText(i, std::string_view(utf8, size_t(sqlite3_column_bytes(stmt, i))));
                continue;
            }
            // The type is read before any value function, because SQLite leaves it undefined once
            // a value has been converted.
            if (sqlite3_column_type(stmt, i) == SQLITE_NULL)
                continue;
            switch (kinds[size_t(i)]) {
            case Kind::Integer: builder.setInt(i, sqlite3_column_int64(stmt, i)); break;
            case Kind::Number: setNumber(builder, i, sqlite3_column_double(stmt, i)); break;
            case Kind::Money:
                // Anything but the integer of ten-thousandths is no amount of ours.
                if (sqlite3_column_type(stmt, i) == SQLITE_INTEGER)
                    setMoney(builder, i, sqlite3_column_int64(stmt, i));
                break;
            // Text is dealt with before the switch and does not get here.
            case Kind::Text: break;
            case Kind::Bool: builder.setBool(i, sqlite3_column_int64(stmt, i) != 0); break;
            case Kind::DayNumber: setDay(builder, i, sqlite3_column_int64(stmt, i)); break;
            case Kind::DateTimeText:
            case Kind::DateTimeValue: {
                // The UTF-16 form is in the machine's byte order, as QChar needs it. Its size
                // comes in bytes, so a stamp of 19 characters reports 38 and is halved.
                const auto *chars = static_cast<const QChar *>(sqlite3_column_text16(stmt, i));
                setDateTimeText(builder, i, QString(chars, sqlite3_column_bytes16(stmt, i) / 2));
                break;
            }
            case Kind::Any:
                switch (sqlite3_column_type(stmt, i)) {
                case SQLITE_INTEGER: builder.setValue(i, sqlite3_column_int64(stmt, i)); break;
                case SQLITE_FLOAT:
                    // An infinite value leaves the field Null, as setNumber does for number
                    // columns.
                    if (std::isfinite(sqlite3_column_double(stmt, i)))
                        builder.setValue(i, sqlite3_column_double(stmt, i));
                    break;
                default: {
                    const auto *chars = static_cast<const QChar *>(sqlite3_column_text16(stmt, i));
                    builder.setValue(i, QString(chars, sqlite3_column_bytes16(stmt, i) / 2));
                }
                }
                break;
            }
        }
    }
    // The loop ends on any code but SQLITE_ROW, and just SQLITE_DONE means that the rows are
    // complete. On another code, such as SQLITE_BUSY, the rows read so far are dropped with the
    // builder.
    if (rc != SQLITE_DONE)
        throw failure();
    return builder.build();
}

// Qt's placeholders as libpq's: the n-th "?" outside quotes becomes "$n".
QByteArray postgresPlaceholders(const QString &sql)
{
    // "a = ? AND b = '?' AND c = ?" becomes "a = $1 AND b = '?' AND c = $2". Going byte by byte is
    // enough, since the bytes of a longer UTF-8 character are all 0x80 or above and cannot be
    // taken for a quote or a question mark.
    QByteArray out;
    out.reserve(sql.size() + 16);
    const QByteArray utf8 = sql.toUtf8();
    int n = 0;
    bool quoted = false;
    for (const char c : utf8) {
        // A doubled quote inside a literal flips the flag twice and leaves it as it was, so in
        // 'it''s ?' the question mark still counts as quoted.
        if (c == '\'')
            quoted = !quoted;
        if (c == '?' && !quoted)
            out += '$' + QByteArray::number(++n);
        else
            out += c;
    }
    return out;
}

// The whole text has to be the number: "12" gives 12, while "", "12abc" and, for an integer,
// "12.00" give nothing, and the caller then leaves the field Null. std::from_chars does not depend
// on the locale.
template <typename Number>
std::optional<Number> parsed(const char *text, int length)
{
    Number value{};
    const auto [end, error] = std::from_chars(text, text + length, value);
    if (error != std::errc() || end != text + length)
        return std::nullopt;
    return value;
}

// The rows of a PostgreSQL SELECT in libpq's text form, one row at a time: neither libpq
// nor Qt holds the whole answer beside the record set.
RecordsetPtr selectPostgres(PGconn *connection, const QString &sql, const QVariantList &values,
                            const QList<SqlColumn> &columns)
{
    // `params` holds bare pointers into `texts`, which must therefore live until the query is
    // sent. A null value adds a null pointer to `params` and nothing to `texts`, so that the
    // positions still match the placeholders.
    std::vector<QByteArray> texts;
    std::vector<const char *> params;
    texts.reserve(size_t(values.size()));
    for (const QVariant &v : values) {
        if (v.isNull()) {
            params.push_back(nullptr);
            continue;
        }
        // Seventeen significant digits bring a double back unchanged: 0.1 is sent as
        // 0.10000000000000001.
        texts.push_back(v.metaType().id() == QMetaType::Double ? QByteArray::number(v.toDouble(), 'g', 17)
                                                                : v.toString().toUtf8());
        params.push_back(texts.back().constData());
    }
    const QByteArray text = postgresPlaceholders(sql);
    // A query of Qt's read in single-row mode and left before its end keeps the
    // connection busy until its rows are taken: they are no one's now.
    while (PGresult *left = PQgetResult(connection))
        PQclear(left);
    // With a result, the reason and the SQLSTATE are taken from it. When sending itself failed
    // there is none: the connection gives the reason and the state stays empty.
    auto failure = [](const PGresult *result, PGconn *c) {
        const QString reason = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(c)).trimmed();
        const QString state = result ? QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QString();
        return Session::postgresFailure(c, state, reason);
    };
    // No parameter types are given, so the server infers them from the statement. The 0 at the end
    // asks for the answer in text form, which the conversions below rely on.
    if (!PQsendQueryParams(connection, text.constData(), int(params.size()), nullptr, params.data(), nullptr, nullptr,
                           0))
        throw failure(nullptr, connection);
    // This must follow the send directly, before the first PQgetResult; later libpq refuses it and
    // gathers the whole answer.
    PQsetSingleRowMode(connection);
    // Every result is taken, also after a failure, so that the connection is ready again.
    std::unique_ptr<ServiceError> failed;
    // Also covers an exception from the builder halfway through the rows: with results still
    // waiting, the connection would not take its next command.
    const auto drain = qScopeGuard([connection] {
        while (PGresult *rest = PQgetResult(connection))
            PQclear(rest);
    });

    const std::vector<Kind> kinds = kindsOf(columns);
    const int count = int(kinds.size());
    RecordsetBuilder builder(SqlRowset::fields(columns));
    while (PGresult *result = PQgetResult(connection)) {
        const auto clear = qScopeGuard([result] { PQclear(result); });
        const ExecStatusType status = PQresultStatus(result);
        // In single-row mode a row comes as a PGRES_SINGLE_TUPLE result of its own, and an empty
        // PGRES_TUPLES_OK closes the list: three rows make four results.
        if (status == PGRES_TUPLES_OK)
            continue;
        // The server can fail after it has delivered rows. The first failure is kept, later rows
        // are skipped, and the error is thrown once the results are used up, so no partial list is
        // returned.
        if (status != PGRES_SINGLE_TUPLE) {
            if (!failed)
                failed = std::make_unique<ServiceError>(failure(result, connection));
            continue;
        }
        if (failed)
            continue;
        builder.addRow();
        for (int i = 0; i < count; ++i) {
            // The row index is 0 throughout, as a result holds a single row here.
            if (PQgetisnull(result, 0, i))
                continue;
            const char *value = PQgetvalue(result, 0, i);
            const int length = PQgetlength(result, 0, i);
            switch (kinds[size_t(i)]) {
            case Kind::Integer:
                if (const auto n = parsed<qint64>(value, length))
                    builder.setInt(i, *n);
                break;
            case Kind::Number:
                if (const auto n = parsed<double>(value, length))
                    setNumber(builder, i, *n);
                break;
            case Kind::Money: setMoneyText(builder, i, std::string_view(value, size_t(length))); break;
            case Kind::Text: builder.setFromText(i, std::string_view(value, size_t(length))); break;
            // PostgreSQL writes a boolean in text form as "t" or "f".
            case Kind::Bool: builder.setBool(i, length > 0 && value[0] == 't'); break;
            case Kind::DayNumber:
                if (const auto n = parsed<qint64>(value, length))
                    setDay(builder, i, *n);
                break;
            case Kind::DateTimeText:
            case Kind::DateTimeValue: setDateTimeText(builder, i, QString::fromUtf8(value, length)); break;
            case Kind::Any: builder.setValue(i, QString::fromUtf8(value, length)); break;
            }
        }
    }
    if (failed)
        throw *failed;
    return builder.build();
}

} // namespace

RecordsetPtr SqlRowset::select(const Session &session, const QString &sql, const QVariantList &values,
                               const QList<SqlColumn> &columns)
{
    // This route goes by the SQL text alone and takes no query from the session's cache.
    if (PGconn *connection = session.postgresHandle())
        return selectPostgres(connection, sql, values, columns);
    // The lease lasts until the rows have been read, so nobody else can be given this statement
    // while selectSqlite is stepping it.
    const auto q = session.cached(sql);
    if (sqlite3 *db = session.sqliteHandle()) {
        if (sqlite3_stmt *stmt = sqliteStatement(*q))
            return selectSqlite(db, stmt, values, columns);
    }
    // Reached when the session has no native handle to offer. Qt counts the placeholders from 0,
    // unlike SQLite's own interface.
    for (int i = 0; i < int(values.size()); ++i)
        q->bindValue(i, values[i]);
    Session::exec(*q);
    return read(*q, columns);
}

// The query must be executed but not yet advanced: reading begins with next(), so a row already
// stepped to would be missing.
RecordsetPtr SqlRowset::read(QSqlQuery &query, const QList<SqlColumn> &columns)
{
    const std::vector<Kind> kinds = kindsOf(columns);
    RecordsetBuilder builder(fields(columns));
    const int count = int(kinds.size());
    const Money money =
        query.driver() && query.driver()->dbmsType() == QSqlDriver::SQLite ? Money::Units : Money::Decimal;
    while (query.next()) {
        builder.addRow();
        for (int i = 0; i < count; ++i) {
            const QVariant v = query.value(i);
            if (v.isNull())
                continue;
            switch (kinds[size_t(i)]) {
            case Kind::Integer: builder.setInt(i, v.toLongLong()); break;
            case Kind::Number: setNumber(builder, i, v.toDouble()); break;
            case Kind::Money:
                if (money == Money::Units) {
                    // As in selectSqlite, an integer alone counts as an amount in units; a
                    // fraction or text found in the column stays Null.
                    if (v.metaType().id() == QMetaType::LongLong || v.metaType().id() == QMetaType::Int)
                        setMoney(builder, i, v.toLongLong());
                } else if (v.metaType().id() == QMetaType::QString) {
                    // The type test just before makes this cast valid. A value that comes as
                    // another type, such as a double, stays Null, since its exact decimals may
                    // already be lost.
                    setMoneyText(builder, i, QStringView(*static_cast<const QString *>(v.constData())));
                }
                break;
            case Kind::Text:
                if (v.metaType().id() == QMetaType::QString)
                    builder.setText(i, *static_cast<const QString *>(v.constData()));
                else
                    builder.setText(i, v.toString());
                break;
            case Kind::Bool: builder.setBool(i, v.toBool()); break;
            case Kind::DayNumber: setDay(builder, i, v.toLongLong()); break;
            case Kind::DateTimeText: setDateTimeText(builder, i, v.toString()); break;
            case Kind::DateTimeValue:
            case Kind::Any: builder.setValue(i, v); break;
            }
        }
    }
    return builder.build();
}
