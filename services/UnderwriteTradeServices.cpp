#include "UnderwriteTradeServices.h"

#include "BookAccess.h"
#include "EntryCodes.h"
#include "EntryTable.h"
#include "RowStatement.h"
#include "ServiceError.h"
#include "ServiceParams.h"
#include "ServiceRegistry.h"
#include "Session.h"

#include <limits>
#include <optional>

using namespace Qt::StringLiterals;
using EntryTable::Cell;
using SqlRowset::column;
using SqlRowset::field;

namespace {

QString textOf(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// The editor doubles every apostrophe of the name; keep it as the user typed it.
void takeNameAsTyped(EntryTable::OwnedRow &entry)
{
    Cell &name = entry.cells[EntryTable::kName];
    if (!name.isNull() && name.text.find("''") != std::string_view::npos)
        name.text = entry.keep(textOf(name.text).replace(u"''"_s, u"'"_s).toUtf8());
}

// The entry as the editor saves it, its codes checked.
EntryTable::OwnedRow readEntry(const ServiceParams &p)
{
    EntryTable::OwnedRow entry;
    EntryTable::Attributes attributes;
    EntryTable::collect(p.root(), attributes);
    EntryTable::readClient(attributes, entry.cells, EntryTable::Voice::Parameter);
    takeNameAsTyped(entry);
    return entry;
}

// Checks the security, counterparty and own account against the database once the
// book's grant is known, and takes code, market and (when not sent) name from the
// security.
void completeEntry(const Session &session, EntryTable::OwnedRow &entry)
{
    EntryTable::Row &row = entry.cells;
    const qint64 book = row[EntryTable::kBook].integer;
    const qint64 security = row[EntryTable::kSecurity].integer;
    QSqlQuery s =
        session.prepare(u"SELECT vc_zqdm, vc_zqmc, l_sclb, l_zqlb, l_zqlbmx1 FROM securities WHERE l_zqnm = ?"_s);
    s.bindValue(0, security);
    Session::exec(s);
    if (!s.next())
        throw ServiceError(u"证券内码“%1”不存在"_s.arg(security));
    row[EntryTable::kCode] = Cell::of(entry.keep(s.value(0).toString().toUtf8()));
    row[EntryTable::kMarket] = Cell::of(s.value(2).toLongLong());
    if (EntryCodes::OffExchangeOnly(s.value(2).toString(), s.value(3).toString(), s.value(4).toString())) {
        if (const QString reason = EntryRules::checkOffExchangeChannel(row[EntryTable::kChannel].integer);
            !reason.isEmpty())
            throw ServiceError(reason, u"tj"_s);
    }
    if (row[EntryTable::kName].isNull())
        row[EntryTable::kName] = Cell::of(entry.keep(s.value(1).toString().toUtf8()));
    EntryTable::checkLengths(row);

    const QString counterparty = textOf(row[EntryTable::kCounterparty].text);
    if (!EntryRules::noCounterparty(counterparty)) {
        QSqlQuery c = session.prepare(u"SELECT 1 FROM counterparties WHERE vc_dsbh = ?"_s);
        c.bindValue(0, counterparty);
        Session::exec(c);
        if (!c.next())
            throw ServiceError(u"交易对手“%1”不存在"_s.arg(ServiceError::excerpt(counterparty)));
    }
    const QString account = textOf(row[EntryTable::kOwnAccount].text);
    if (!account.isEmpty()) {
        QSqlQuery a = session.prepare(u"SELECT 1 FROM own_accounts WHERE l_ztbh = ? AND vc_zh = ?"_s);
        a.bindValue(0, book);
        a.bindValue(1, account);
        Session::exec(a);
        if (!a.next())
            throw ServiceError(u"本方账号“%1”不是账套%2的账号"_s.arg(ServiceError::excerpt(account)).arg(book));
    }
}

RecordsetPtr keyRowset(qint64 id)
{
    RecordsetBuilder b({field(u"L_ID"_s, FieldType::Integer, 0, true)});
    b.addRow();
    b.setInt(0, id);
    return b.build();
}

ServiceError entryGone(qint64 id)
{
    return ServiceError(u"承分销业务条目“%1”不存在"_s.arg(id), ServiceError::Kind::Stale);
}

// The book of a stored entry, whichever it is (SqlDialect::storedEntryQuery); raises
// ServiceError when there is no such entry.
qint64 bookOfEntry(const Session &session, qint64 id)
{
    const auto q = session.cached(session.dialect().storedEntryQuery());
    q->bindValue(0, id);
    Session::exec(*q);
    if (!q->next())
        throw entryGone(id);
    return q->value(0).toLongLong();
}

int list(ServiceCall &call)
{
    const qint64 book = call.params.integer("fundid");
    const QDate from = call.params.date("ksrq");
    const QDate to = call.params.date("jsrq");
    const std::optional<qint64> security = call.params.optionalInteger("zqnm");
    BookAccess::requireRead(call.session, book);

    QVariantList values{book, SqlRowset::dayNumber(from), SqlRowset::dayNumber(to)};
    if (security)
        values.append(*security);
    // Lists run to a hundred thousand entries: the rows go straight into the record set.
    call.rows = SqlRowset::select(call.session, UnderwriteTradeServices::listQuery(security.has_value()), values,
                                  UnderwriteTradeServices::listColumns());
    return int(call.rows->recordCount());
}

int item(ServiceCall &call)
{
    const qint64 id = call.params.integer("id");
    BookAccess::requireRead(call.session, bookOfEntry(call.session, id));
    call.rows = SqlRowset::select(call.session, EntryTable::select(EntryTable::Selection::All, {u"L_ID = ?"_s}), {id},
                                  EntryTable::answerColumns(EntryTable::Selection::All));
    return int(call.rows->recordCount());
}

int add(ServiceCall &call)
{
    EntryTable::OwnedRow entry = readEntry(call.params);
    BookAccess::requireWrite(call.session, entry.cells[EntryTable::kBook].integer);
    completeEntry(call.session, entry);
    EntryTable::markBatch(entry.cells, std::nullopt);
    const auto insert = RowStatement::prepare(call.session, EntryTable::insertStatement(call.session.dialect(), true));
    EntryTable::bindInsert(*insert, entry.cells);
    const qint64 id = insert->stepReturningKey();
    call.rows = keyRowset(id);
    return int(id);
}

// The change a desk asked for, as a refusal names it.
enum class Change { Edit, Delete };

// Why a change of entry `id` made at `revision` (none: whatever it is now) found
// nothing to change: the entry is gone, another desk changed it since the caller read
// it, or the caller names a revision the entry never had.
ServiceError notChanged(const Session &session, qint64 id, std::optional<qint64> revision, Change change)
{
    QSqlQuery q = session.prepare(u"SELECT vc_changer, d_changed, l_revision FROM underwrite_trades WHERE L_ID = ?"_s);
    q.bindValue(0, id);
    Session::exec(q);
    if (!q.next())
        return entryGone(id);
    const bool edit = change == Change::Edit;
    const qint64 current = q.value(2).toLongLong();
    if (revision && (*revision < 0 || *revision > current)) {
        const QString text = edit ? u"承分销业务条目“%1”没有版本%2（现为版本%3），本次修改没有保存；请重新打开该条目后再修改"_s
                                  : u"承分销业务条目“%1”没有版本%2（现为版本%3），本次删除没有执行；请刷新列表后再删除"_s;
        return ServiceError(text.arg(id).arg(*revision).arg(current));
    }
    const QString text =
        edit ? u"承分销业务条目“%1”在打开后已由用户“%2”于%3修改，本次修改没有保存；请重新打开该条目后再修改"_s
             : u"承分销业务条目“%1”在列出后已由用户“%2”于%3修改，本次删除没有执行；请核对最新内容后再决定是否删除"_s;
    return ServiceError(text.arg(id).arg(ServiceError::excerpt(q.value(0).toString()), q.value(1).toString()),
                        ServiceError::Kind::Stale);
}

// Raises the refusal of a revision no entry can have (the column holds 32 bits), which
// the database would not even compare.
void requirePossibleRevision(const Session &session, qint64 id, std::optional<qint64> revision, Change change)
{
    if (revision && (*revision < 0 || *revision > std::numeric_limits<qint32>::max()))
        throw notChanged(session, id, revision, change);
}

// A change of entry `id` as one whole entry: the attributes it gives over the stored
// values of those it leaves out (set in `kept`), read and checked as a save of the
// whole is. The stored entry stays locked until the change commits, so that the
// entry checked is the one written. Raises the refusal of a change made at a revision
// (`loaded`) the entry no longer has.
EntryTable::OwnedRow readChange(const Session &session, const ServiceParams &p, qint64 id,
                                std::optional<qint64> loaded, EntryTable::Kept &kept, EntryTable::Placement &before)
{
    EntryTable::OwnedRow entry;
    EntryTable::Attributes attributes;
    EntryTable::collect(p.root(), attributes);
    {
        const auto q = session.cached(EntryTable::storedStatement(session.dialect()));
        q->bindValue(0, id);
        Session::exec(*q);
        if (!q->next())
            throw entryGone(id);
        before = EntryTable::keepLeftOut(*q, session.dialect(), attributes, kept, entry);
    }
    // Another desk changed it since it was loaded: say so, rather than what its
    // values would make of this change.
    if (loaded && *loaded != before.revision)
        throw notChanged(session, id, loaded, Change::Edit);
    EntryTable::readClient(attributes, entry.cells, EntryTable::Voice::Parameter);
    if (!kept[EntryTable::kName]) {
        takeNameAsTyped(entry);
    } else if (entry.cells[EntryTable::kSecurity].integer != before.security) {
        // A stored name is kept only with the security it names.
        kept[EntryTable::kName] = false;
        entry.cells[EntryTable::kName] = Cell();
    }
    return entry;
}

int edit(ServiceCall &call)
{
    const qint64 id = call.params.integer("id");
    // The revision the editor loaded: a change made since by another desk is not
    // overwritten. Older clients send none.
    const std::optional<qint64> loaded = call.params.optionalInteger("revision");
    const qint64 storedBook = bookOfEntry(call.session, id);
    BookAccess::requireWrite(call.session, storedBook);
    requirePossibleRevision(call.session, id, loaded, Change::Edit);
    EntryTable::Kept kept;
    EntryTable::Placement before;
    EntryTable::OwnedRow entry = readChange(call.session, call.params, id, loaded, kept, before);
    // The entry may have moved to another book before it was locked.
    if (before.book != storedBook)
        BookAccess::requireWrite(call.session, before.book);
    const qint64 book = entry.cells[EntryTable::kBook].integer;
    if (book != before.book)
        BookAccess::requireWrite(call.session, book);
    completeEntry(call.session, entry);
    const auto update = RowStatement::prepare(
        call.session, EntryTable::updateStatement(call.session.dialect(), loaded.has_value(), kept));
    EntryTable::bindUpdate(*update, entry.cells, kept, id, loaded);
    // Another desk may have removed or changed it meanwhile.
    if (update->step() == 0)
        throw notChanged(call.session, id, loaded, Change::Edit);
    call.rows = keyRowset(id);
    return int(id);
}

int deleteEntry(ServiceCall &call)
{
    const qint64 id = call.params.integer("id");
    // The revision the list showed: an entry another desk changed since is not
    // removed unseen. Older clients send none.
    const std::optional<qint64> listed = call.params.optionalInteger("revision");
    BookAccess::requireDelete(call.session, bookOfEntry(call.session, id));
    requirePossibleRevision(call.session, id, listed, Change::Delete);
    const auto remove = RowStatement::prepare(
        call.session, listed ? u"DELETE FROM underwrite_trades WHERE L_ID = ? AND l_revision = ?"_s
                             : u"DELETE FROM underwrite_trades WHERE L_ID = ?"_s);
    remove->bindInt(0, id);
    if (listed)
        remove->bindInt(1, *listed);
    // Another desk may have removed or changed it meanwhile.
    const qint64 removed = remove->step();
    if (removed == 0)
        throw notChanged(call.session, id, listed, Change::Delete);
    call.rows = keyRowset(id);
    return int(removed);
}

int accountCodes(ServiceCall &call)
{
    const qint64 book = call.params.integer("FundID");
    BookAccess::requireRead(call.session, book);
    const auto q =
        call.session.cached(u"SELECT vc_zh, vc_zhmc, l_ztbh FROM own_accounts WHERE l_ztbh = ? ORDER BY vc_zh"_s);
    q->bindValue(0, book);
    Session::exec(*q);
    call.rows =
        SqlRowset::read(*q, {column(u"vc_zh"_s, FieldType::Text, 64, true), column(u"vc_zhmc"_s, FieldType::Text, 200),
                             column(u"l_ztbh"_s, FieldType::Integer)});
    return int(call.rows->recordCount());
}

int isImported(ServiceCall &call)
{
    const qint64 book = call.params.integer("ztbh");
    const QDate date = call.params.date("date");
    BookAccess::requireRead(call.session, book);
    QSqlQuery q =
        call.session.prepare(u"SELECT L_ID, d_rq FROM underwrite_trades WHERE l_ztbh = ? AND d_rq = ? ORDER BY L_ID"_s);
    q.bindValue(0, book);
    q.bindValue(1, SqlRowset::dayNumber(date));
    Session::exec(q);
    call.rows = SqlRowset::read(q, {column(u"L_ID"_s, FieldType::Integer, 0, true),
                                    {field(u"d_rq"_s, FieldType::DateTime), SqlStorage::DayNumber}});
    return int(call.rows->recordCount());
}

} // namespace

const QList<SqlColumn> &UnderwriteTradeServices::listColumns()
{
    return EntryTable::answerColumns(EntryTable::Selection::Listed);
}

QString UnderwriteTradeServices::listQuery(bool bySecurity)
{
    QStringList conditions{u"l_ztbh = ?"_s, u"d_rq >= ?"_s, u"d_rq <= ?"_s};
    if (bySecurity)
        conditions.append(u"l_zqnm = ?"_s);
    return EntryTable::select(EntryTable::Selection::Listed, conditions, u"d_rq, L_ID"_s);
}

void UnderwriteTradeServices::registerAll(ServiceRegistry &registry)
{
    using Access = Session::Access;
    registry.add(u"UnderwriteTrade_List"_s, list);
    registry.add(u"UnderwriteTrade_Item"_s, item);
    registry.add(u"UnderwriteTrade_Add"_s, add, Access::Write);
    registry.add(u"UnderwriteTrade_Edit"_s, edit, Access::Write);
    registry.add(u"UnderwriteTrade_Del"_s, deleteEntry, Access::Write);
    registry.add(u"UnderwriteTrade_AccountCode_List"_s, accountCodes);
    registry.add(u"UnderwriteTrade_IsImported"_s, isImported);
}
