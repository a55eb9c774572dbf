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
#include <QHash>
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

// A stored value as the answer gives it: numbers exact and without trailing zeros
// (money from SQLite's ten-thousandths when `moneyInUnits`), a business date as
// yyyy-MM-dd, the rest as stored.
QString valueText(const EntryTable::Column &column, const QJsonValue &stored, bool moneyInUnits)
{
    if (!stored.isString())
        return QString();
    const QString text = stored.toString();
    if (column.storage == SqlStorage::DayNumber) {
        bool ok = false;
        const QDate date = SqlRowset::fromDayNumber(text.toLongLong(&ok));
        return ok && date.isValid() ? date.toString(u"yyyy-MM-dd"_s) : text;
    }
    if (column.storage == SqlStorage::Money || column.type == FieldType::Double) {
        Decimal value;
        if (ValueParser::parseDecimal(QStringView(text), value) == ValueParser::Status::Ok) {
            if (moneyInUnits && column.storage == SqlStorage::Money) {
                if (const std::optional<qint64> units = value.toInt64())
                    return Decimal::fromCurrencyUnits(*units).toString();
                return text;
            }
            return value.toString();
        }
    }
    return text;
}

bool isInsert(qint64 action)
{
    return action == 1 || action == 4;
}

// The fields the history records: what the client and the security give an entry.
QList<int> recordedFields()
{
    QList<int> fields;
    for (int i = 0; i < EntryTable::kColumnCount; ++i) {
        if (EntryTable::kColumns[i].source == EntryTable::Client || EntryTable::kColumns[i].source == EntryTable::Security)
            fields.append(i);
    }
    return fields;
}

QString nameOf(int column)
{
    const EntryTable::Column &c = EntryTable::kColumns[column];
    return QString::fromLatin1(c.name.data(), qsizetype(c.name.size()));
}

// What each entry of the answer stored when it was written, as the history keeps its
// values (an insert records none of its own): its values now, or those its delete
// kept, with every later change taken back, newest first.
QHash<qint64, QJsonObject> insertedValues(const Session &session, const QString &entries, const QVariantList &values)
{
    QHash<qint64, QJsonObject> states;
    const QList<int> fields = recordedFields();
    QStringList texts;
    for (int i : fields)
        texts.append(u"CAST(%1 AS TEXT)"_s.arg(nameOf(i)));
    QSqlQuery now = session.prepare(u"SELECT L_ID, %1 FROM underwrite_trades WHERE L_ID IN (%2)"_s.arg(
        texts.join(u", "_s), entries));
    for (int i = 0; i < int(values.size()); ++i)
        now.bindValue(i, values[i]);
    Session::exec(now);
    while (now.next()) {
        QJsonObject state;
        for (int k = 0; k < int(fields.size()); ++k)
            state.insert(nameOf(fields[k]), now.isNull(k + 1) ? QJsonValue() : QJsonValue(now.value(k + 1).toString()));
        states.insert(now.value(0).toLongLong(), state);
    }
    // In every book the user reads: an entry may have moved to another since.
    QSqlQuery later = session.prepare(
        u"SELECT l_entry, vc_old FROM entry_history WHERE l_action NOT IN (1, 4) AND l_ztbh IN "
        "(SELECT l_ztbh FROM book_grants WHERE vc_user = ?) AND l_entry IN (%1) ORDER BY L_ID DESC"_s.arg(entries));
    later.bindValue(0, session.userName());
    for (int i = 0; i < int(values.size()); ++i)
        later.bindValue(i + 1, values[i]);
    Session::exec(later);
    while (later.next()) {
        QJsonObject &state = states[later.value(0).toLongLong()];
        const QJsonObject old = objectOf(later.value(1));
        for (auto it = old.begin(); it != old.end(); ++it)
            state.insert(it.key(), it.value());
    }
    return states;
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
    // The entries of the answer, for the values of their inserts.
    const QString entries = u"SELECT l_entry FROM entry_history WHERE l_ztbh = ?"_s
                            + (entry ? u" AND l_entry = ?"_s : QString());
    const QHash<qint64, QJsonObject> inserted =
        insertedValues(call.session, entries, entry ? QVariantList{book, *entry} : QVariantList{book});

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
    const bool moneyInUnits = call.session.dialect().kind() == DatabaseUrl::Kind::Sqlite;
    int events = 0;
    while (q.next()) {
        ++events;
        const QJsonObject before = objectOf(q.value(7));
        const QJsonObject after = isInsert(q.value(5).toLongLong()) && q.isNull(8)
                                      ? inserted.value(q.value(1).toLongLong())
                                      : objectOf(q.value(8));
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
            const QString old = valueText(c, before.value(name), moneyInUnits);
            const QString now = valueText(c, after.value(name), moneyInUnits);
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
