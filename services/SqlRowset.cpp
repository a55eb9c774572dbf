#include "SqlRowset.h"

#include "ServiceError.h"
#include "Session.h"

#include "DateTime.h"

#include <QVariant>

#include <sqlite3.h>

#include <vector>

using namespace Qt::StringLiterals;

QList<FieldDef> SqlRowset::fields(const QList<SqlColumn> &columns)
{
    QList<FieldDef> defs;
    defs.reserve(columns.size());
    for (const SqlColumn &c : columns)
        defs.append(c.field);
    return defs;
}

QDate SqlRowset::fromDayNumber(qint64 number)
{
    return QDate(int(number / 10000), int(number / 100 % 100), int(number % 100));
}

namespace {

enum class Kind { Integer, Number, Text, Bool, DayNumber, DateTimeText, DateTimeValue, Any };

std::vector<Kind> kindsOf(const QList<SqlColumn> &columns)
{
    std::vector<Kind> kinds;
    kinds.reserve(size_t(columns.size()));
    for (const SqlColumn &c : columns) {
        if (c.storage == SqlStorage::DayNumber)
            kinds.push_back(Kind::DayNumber);
        else if (c.storage == SqlStorage::DateTimeText)
            kinds.push_back(Kind::DateTimeText);
        else {
            switch (c.field.type) {
            case FieldType::Integer:
            case FieldType::BigInt: kinds.push_back(Kind::Integer); break;
            case FieldType::Double:
            case FieldType::Currency:
            case FieldType::Numeric: kinds.push_back(Kind::Number); break;
            case FieldType::Text: kinds.push_back(Kind::Text); break;
            case FieldType::Boolean: kinds.push_back(Kind::Bool); break;
            case FieldType::DateTime: kinds.push_back(Kind::DateTimeValue); break;
            case FieldType::Variant: kinds.push_back(Kind::Any); break;
            }
        }
    }
    return kinds;
}

DateTime dateTimeFromText(const QString &text)
{
    return DateTime::fromDateTime(QDateTime::fromString(text, u"yyyy-MM-dd HH:mm:ss"_s));
}

RecordsetPtr selectSqlite(sqlite3 *db, const QString &sql, const QVariantList &values, const QList<SqlColumn> &columns)
{
    auto failure = [db] { return ServiceError(u"数据库操作失败：%1"_s.arg(QString::fromUtf8(sqlite3_errmsg(db)))); };
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
        throw failure();
    // Finalised on every path.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> guard(stmt, sqlite3_finalize);
    std::vector<QByteArray> texts;
    texts.reserve(size_t(values.size()));
    for (int i = 0; i < int(values.size()); ++i) {
        const QVariant &v = values[i];
        switch (v.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::LongLong: sqlite3_bind_int64(stmt, i + 1, v.toLongLong()); break;
        case QMetaType::Double: sqlite3_bind_double(stmt, i + 1, v.toDouble()); break;
        default:
            if (v.isNull()) {
                sqlite3_bind_null(stmt, i + 1);
            } else {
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
            if (sqlite3_column_type(stmt, i) == SQLITE_NULL)
                continue;
            switch (kinds[size_t(i)]) {
            case Kind::Integer: builder.setInt(i, sqlite3_column_int64(stmt, i)); break;
            case Kind::Number: builder.setDouble(i, sqlite3_column_double(stmt, i)); break;
            case Kind::Text: {
                const auto *chars = static_cast<const QChar *>(sqlite3_column_text16(stmt, i));
                builder.setText(i, QStringView(chars, sqlite3_column_bytes16(stmt, i) / 2));
                break;
            }
            case Kind::Bool: builder.setBool(i, sqlite3_column_int64(stmt, i) != 0); break;
            case Kind::DayNumber:
                builder.setDateTime(i, DateTime::fromDate(SqlRowset::fromDayNumber(sqlite3_column_int64(stmt, i))));
                break;
            case Kind::DateTimeText:
            case Kind::DateTimeValue: {
                const auto *chars = static_cast<const QChar *>(sqlite3_column_text16(stmt, i));
                builder.setDateTime(i, dateTimeFromText(QString(chars, sqlite3_column_bytes16(stmt, i) / 2)));
                break;
            }
            case Kind::Any:
                switch (sqlite3_column_type(stmt, i)) {
                case SQLITE_INTEGER: builder.setValue(i, sqlite3_column_int64(stmt, i)); break;
                case SQLITE_FLOAT: builder.setValue(i, sqlite3_column_double(stmt, i)); break;
                default: {
                    const auto *chars = static_cast<const QChar *>(sqlite3_column_text16(stmt, i));
                    builder.setValue(i, QString(chars, sqlite3_column_bytes16(stmt, i) / 2));
                }
                }
                break;
            }
        }
    }
    if (rc != SQLITE_DONE)
        throw failure();
    return builder.build();
}

} // namespace

RecordsetPtr SqlRowset::select(const Session &session, const QString &sql, const QVariantList &values,
                               const QList<SqlColumn> &columns)
{
    if (sqlite3 *db = session.sqliteHandle())
        return selectSqlite(db, sql, values, columns);
    QSqlQuery q = session.prepare(sql);
    for (int i = 0; i < int(values.size()); ++i)
        q.bindValue(i, values[i]);
    Session::exec(q);
    return read(q, columns);
}

RecordsetPtr SqlRowset::read(QSqlQuery &query, const QList<SqlColumn> &columns)
{
    const std::vector<Kind> kinds = kindsOf(columns);
    RecordsetBuilder builder(fields(columns));
    const int count = int(kinds.size());
    while (query.next()) {
        builder.addRow();
        for (int i = 0; i < count; ++i) {
            const QVariant v = query.value(i);
            if (v.isNull())
                continue;
            switch (kinds[size_t(i)]) {
            case Kind::Integer: builder.setInt(i, v.toLongLong()); break;
            case Kind::Number: builder.setDouble(i, v.toDouble()); break;
            case Kind::Text:
                if (v.metaType().id() == QMetaType::QString)
                    builder.setText(i, *static_cast<const QString *>(v.constData()));
                else
                    builder.setText(i, v.toString());
                break;
            case Kind::Bool: builder.setBool(i, v.toBool()); break;
            case Kind::DayNumber: builder.setDateTime(i, DateTime::fromDate(fromDayNumber(v.toLongLong()))); break;
            case Kind::DateTimeText: builder.setDateTime(i, dateTimeFromText(v.toString())); break;
            case Kind::DateTimeValue:
            case Kind::Any: builder.setValue(i, v); break;
            }
        }
    }
    return builder.build();
}
