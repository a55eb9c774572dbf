#include "services/SqlRowset.h"

#include "framework/data/DateTime.h"

#include <QVariant>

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

RecordsetPtr SqlRowset::read(QSqlQuery &query, const QList<SqlColumn> &columns)
{
    enum class Kind { Integer, Number, Text, Bool, DayNumber, DateTimeText, DateTimeValue };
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
            }
        }
    }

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
            case Kind::DayNumber:
                builder.setDateTime(i, DateTime::fromDate(fromDayNumber(v.toLongLong())));
                break;
            case Kind::DateTimeText:
                builder.setDateTime(
                    i, DateTime::fromDateTime(QDateTime::fromString(v.toString(), u"yyyy-MM-dd HH:mm:ss"_s)));
                break;
            case Kind::DateTimeValue: builder.setValue(i, v); break;
            }
        }
    }
    return builder.build();
}
