#include "EntryHistory.h"

#include "BookAccess.h"
#include "EntryTable.h"
#include "ServiceError.h"
#include "ServiceParams.h"
#include "ServiceRegistry.h"
#include "Session.h"
#include "SqlRowset.h"

#include "DateTime.h"
#include "Decimal.h"
#include "ValueParser.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;
using SqlRowset::field;

namespace {

enum Field { Event, Entry, Book, Time, User, Action, Batch, Name, Label, Old, New };

QJsonObject objectOf(const QVariant &stored)
{
    if (stored.isNull())
        return {};
    return QJsonDocument::fromJson(stored.toString().toUtf8()).object();
}

// A stored value as the answer gives it: numbers exact and without trailing zeros,
// a business date as yyyy-MM-dd, the rest as stored.
QString valueText(const EntryTable::Column &column, const QJsonValue &stored)
{
    if (!stored.isString())
        return QString();
    const QString text = stored.toString();
    if (column.storage == SqlStorage::DayNumber) {
        bool ok = false;
        const QDate date = SqlRowset::fromDayNumber(text.toLongLong(&ok));
        return ok && date.isValid() ? date.toString(u"yyyy-MM-dd"_s) : text;
    }
    if (column.type == FieldType::Currency || column.type == FieldType::Double) {
        Decimal value;
        if (ValueParser::parseDecimal(QStringView(text), value) == ValueParser::Status::Ok)
            return value.toString();
    }
    return text;
}

int history(ServiceCall &call)
{
    const qint64 book = call.params.integer("ztbh");
    const std::optional<qint64> entry = call.params.optionalInteger("id");
    const bool from = !call.params.text("ksrq", QString()).trimmed().isEmpty();
    const bool to = !call.params.text("jsrq", QString()).trimmed().isEmpty();
    BookAccess::requireRead(call.session, book);

    QString sql = u"SELECT L_ID, l_entry, l_ztbh, d_time, vc_user, l_action, l_batch, vc_old, vc_new "
                  "FROM entry_history WHERE l_ztbh = ?"_s;
    QVariantList values{book};
    if (entry) {
        sql += u" AND l_entry = ?"_s;
        values.append(*entry);
    }
    // The stored times are "yyyy-MM-dd hh:mm:ss": the days compare as texts.
    if (from) {
        sql += u" AND d_time >= ?"_s;
        values.append(call.params.date("ksrq").toString(u"yyyy-MM-dd"_s));
    }
    if (to) {
        sql += u" AND d_time < ?"_s;
        values.append(call.params.date("jsrq").addDays(1).toString(u"yyyy-MM-dd"_s));
    }
    sql += u" ORDER BY L_ID"_s;
    QSqlQuery q = call.session.prepare(sql);
    for (int i = 0; i < int(values.size()); ++i)
        q.bindValue(i, values[i]);
    Session::exec(q);

    RecordsetBuilder b({field(u"l_event"_s, FieldType::Integer), field(u"l_entry"_s, FieldType::Integer),
                        field(u"l_ztbh"_s, FieldType::Integer), field(u"d_time"_s, FieldType::DateTime),
                        field(u"vc_user"_s, FieldType::Text, 32), field(u"l_action"_s, FieldType::Integer),
                        field(u"l_batch"_s, FieldType::Integer), field(u"vc_field"_s, FieldType::Text, 32),
                        field(u"vc_label"_s, FieldType::Text, 32), field(u"vc_old"_s, FieldType::Text, 400),
                        field(u"vc_new"_s, FieldType::Text, 400)});
    int events = 0;
    while (q.next()) {
        ++events;
        const QJsonObject before = objectOf(q.value(7));
        const QJsonObject after = objectOf(q.value(8));
        const QDateTime time = SqlRowset::fromStampText(q.value(3).toString());
        const auto event = [&] {
            b.addRow();
            for (int column : {Event, Entry, Book, Action})
                b.setInt(column, q.value(column == Action ? 5 : column).toLongLong());
            if (time.isValid())
                b.setDateTime(Time, DateTime::fromDateTime(time));
            b.setText(User, q.value(4).toString());
            if (!q.isNull(6))
                b.setInt(Batch, q.value(6).toLongLong());
        };
        bool any = false;
        for (int i = 0; i < EntryTable::kColumnCount; ++i) {
            const EntryTable::Column &c = EntryTable::kColumns[i];
            const QString name = QString::fromLatin1(c.name.data(), qsizetype(c.name.size()));
            if (!before.contains(name) && !after.contains(name))
                continue;
            const QString old = valueText(c, before.value(name));
            const QString now = valueText(c, after.value(name));
            // An insert or delete names every field; those it leaves Null say nothing.
            if (old.isEmpty() && now.isEmpty() && (before.isEmpty() || after.isEmpty()))
                continue;
            event();
            any = true;
            b.setText(Name, name);
            b.setText(Label, EntryTable::label(i));
            b.setText(Old, old);
            b.setText(New, now);
        }
        if (!any)
            event();
    }
    call.rows = b.build();
    return events;
}

} // namespace

void EntryHistory::registerAll(ServiceRegistry &registry)
{
    registry.add(u"UnderwriteTrade_History"_s, history);
}
