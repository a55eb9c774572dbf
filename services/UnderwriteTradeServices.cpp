#include "UnderwriteTradeServices.h"

#include "BookAccess.h"
#include "EntryRules.h"
#include "ServiceError.h"
#include "ServiceParams.h"
#include "ServiceRegistry.h"
#include "Session.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

FieldDef field(const QString &name, FieldType type, int size = 0)
{
    FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    return f;
}

// One entry has every column; the list only those of its grid and the key, as lists
// run long and every column costs in the rowset text.
const QString kEntryColumns = u"L_ID, l_ztbh, d_rq, l_zqnm, vc_zqdm, vc_zqmc, l_sclb, l_cxs, l_ywlb, l_tj, l_jsfs, "
                              "en_je, en_fy, l_sl, vc_jyds, vc_bfzh, vc_memo"_s;
const QString kListColumns =
    u"L_ID, d_rq, vc_zqdm, vc_zqmc, l_sclb, l_cxs, l_ywlb, l_tj, l_jsfs, en_je, en_fy, l_sl, vc_jyds, vc_bfzh, vc_memo"_s;

const QList<SqlColumn> &itemColumns()
{
    static const QList<SqlColumn> columns = [] {
        QList<SqlColumn> c = UnderwriteTradeServices::listColumns();
        c.insert(1, {field(u"l_ztbh"_s, FieldType::Integer), SqlStorage::Plain});
        c.insert(3, {field(u"l_zqnm"_s, FieldType::Integer), SqlStorage::Plain});
        c.append({field(u"vc_creator"_s, FieldType::Text, 32), SqlStorage::Plain});
        c.append({field(u"d_created"_s, FieldType::DateTime), SqlStorage::DateTimeText});
        c.append({field(u"vc_changer"_s, FieldType::Text, 32), SqlStorage::Plain});
        c.append({field(u"d_changed"_s, FieldType::DateTime), SqlStorage::DateTimeText});
        return c;
    }();
    return columns;
}

// Fields of a saved entry as the editor sends them.
struct EntryValues
{
    qint64 book = 0;
    QDate date;
    qint64 security = 0;
    QString name;
    double fee = 0;
    double quantity = 0;
    double amount = 0;
    qint64 type = 0;
    qint64 role = 0;
    qint64 channel = 0;
    std::optional<qint64> settlement;
    QString ownAccount;
    QString counterparty;
    QString memo;
    // From the security.
    QString code;
    qint64 market = 0;
};

void check(const QString &reason)
{
    if (!reason.isEmpty())
        throw ServiceError(reason);
}

// Reads the saved fields and checks their codes.
EntryValues readEntry(const ServiceParams &p)
{
    EntryValues v;
    v.type = p.integer("ywlb");
    v.book = p.integer("ztbh");
    v.date = p.date("date");
    v.security = p.integer("zqnm");
    v.amount = p.number("je");
    v.role = p.integer("cxs");
    v.channel = p.integer("tj");
    v.fee = p.number("fy", 0);
    v.quantity = p.number("sl", 0);
    v.settlement = p.optionalInteger("jsfs");
    v.ownAccount = p.text("bfzh", u""_s);
    v.counterparty = p.text("jyds", u"-1"_s);
    v.memo = p.text("memo", u""_s);

    check(EntryRules::checkBusinessType(v.type));
    check(EntryRules::checkAmount(v.amount));
    check(EntryRules::checkRole(v.role));
    check(EntryRules::checkChannel(v.channel));
    check(EntryRules::checkSettlement(v.settlement));
    if (p.has("zqmc")) {
        // The editor doubles every apostrophe of the name; keep it as the user typed it.
        v.name = p.text("zqmc").replace(u"''"_s, u"'"_s);
    }
    return v;
}

// Checks the security, counterparty and own account against the database once the
// book's grant is known, and takes code and market from the security.
void completeEntry(const Session &session, const ServiceParams &p, EntryValues &v)
{
    QSqlQuery s = session.prepare(u"SELECT vc_zqdm, vc_zqmc, l_sclb FROM securities WHERE l_zqnm = ?"_s);
    s.bindValue(0, v.security);
    Session::exec(s);
    if (!s.next())
        throw ServiceError(u"证券内码“%1”不存在"_s.arg(v.security));
    v.code = s.value(0).toString();
    v.market = s.value(2).toLongLong();
    if (!p.has("zqmc"))
        v.name = s.value(1).toString();
    check(EntryRules::checkTexts(v.name, v.counterparty, v.ownAccount, v.memo));

    if (!EntryRules::noCounterparty(v.counterparty)) {
        QSqlQuery c = session.prepare(u"SELECT 1 FROM counterparties WHERE vc_dsbh = ?"_s);
        c.bindValue(0, v.counterparty);
        Session::exec(c);
        if (!c.next())
            throw ServiceError(u"交易对手“%1”不存在"_s.arg(v.counterparty));
    }
    if (!v.ownAccount.isEmpty()) {
        QSqlQuery a = session.prepare(u"SELECT 1 FROM own_accounts WHERE l_ztbh = ? AND vc_zh = ?"_s);
        a.bindValue(0, v.book);
        a.bindValue(1, v.ownAccount);
        Session::exec(a);
        if (!a.next())
            throw ServiceError(u"本方账号“%1”不是账套%2的账号"_s.arg(v.ownAccount).arg(v.book));
    }
}

// Binds the entry's columns from l_ztbh to vc_memo at positions 0 to 15.
void bindEntry(QSqlQuery &q, const EntryValues &v)
{
    q.bindValue(0, v.book);
    q.bindValue(1, SqlRowset::dayNumber(v.date));
    q.bindValue(2, v.security);
    q.bindValue(3, v.code);
    q.bindValue(4, v.name);
    q.bindValue(5, v.market);
    q.bindValue(6, v.role);
    q.bindValue(7, v.type);
    q.bindValue(8, v.channel);
    q.bindValue(9, v.settlement ? QVariant(*v.settlement) : QVariant(QMetaType::fromType<qlonglong>()));
    q.bindValue(10, v.amount);
    q.bindValue(11, v.fee);
    q.bindValue(12, v.quantity);
    q.bindValue(13, v.counterparty);
    q.bindValue(14, v.ownAccount);
    q.bindValue(15, v.memo);
}

RecordsetPtr keyRowset(qint64 id)
{
    FieldDef key = field(u"L_ID"_s, FieldType::Integer);
    key.key = true;
    RecordsetBuilder b({key});
    b.addRow();
    b.setInt(0, id);
    return b.build();
}

// The book of a stored entry; raises ServiceError when there is no such entry.
qint64 bookOfEntry(const Session &session, qint64 id)
{
    QSqlQuery q = session.prepare(u"SELECT l_ztbh FROM underwrite_trades WHERE L_ID = ?"_s);
    q.bindValue(0, id);
    Session::exec(q);
    if (!q.next())
        throw ServiceError(u"承分销业务条目“%1”不存在"_s.arg(id));
    return q.value(0).toLongLong();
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
    call.rows = SqlRowset::select(
        call.session,
        security ? UnderwriteTradeServices::listQuery().replace(u" ORDER BY"_s, u" AND l_zqnm = ? ORDER BY"_s)
                 : UnderwriteTradeServices::listQuery(),
        values, UnderwriteTradeServices::listColumns());
    return int(call.rows->recordCount());
}

int item(ServiceCall &call)
{
    const qint64 id = call.params.integer("id");
    BookAccess::requireRead(call.session, bookOfEntry(call.session, id));
    QSqlQuery q = call.session.prepare(u"SELECT "_s + kEntryColumns
                                       + u", vc_creator, d_created, vc_changer, d_changed "
                                         "FROM underwrite_trades WHERE L_ID = ?"_s);
    q.bindValue(0, id);
    Session::exec(q);
    call.rows = SqlRowset::read(q, itemColumns());
    return int(call.rows->recordCount());
}

int add(ServiceCall &call)
{
    EntryValues v = readEntry(call.params);
    BookAccess::requireWrite(call.session, v.book);
    completeEntry(call.session, call.params, v);
    const QString now = call.session.databaseNowText();
    QSqlQuery q = call.session.prepare(
        u"INSERT INTO underwrite_trades (l_ztbh, d_rq, l_zqnm, vc_zqdm, vc_zqmc, l_sclb, l_cxs, l_ywlb, "
        "l_tj, l_jsfs, en_je, en_fy, l_sl, vc_jyds, vc_bfzh, vc_memo, vc_creator, d_created, vc_changer, "
        "d_changed) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING L_ID"_s);
    bindEntry(q, v);
    q.bindValue(16, call.session.userName());
    q.bindValue(17, now);
    q.bindValue(18, call.session.userName());
    q.bindValue(19, now);
    Session::exec(q);
    if (!q.next())
        throw ServiceError(u"新增承分销业务条目后未能取得其编号"_s);
    const qint64 id = q.value(0).toLongLong();
    q.finish();
    call.rows = keyRowset(id);
    return int(id);
}

int edit(ServiceCall &call)
{
    const qint64 id = call.params.integer("id");
    EntryValues v = readEntry(call.params);
    const qint64 oldBook = bookOfEntry(call.session, id);
    BookAccess::requireWrite(call.session, oldBook);
    if (v.book != oldBook)
        BookAccess::requireWrite(call.session, v.book);
    completeEntry(call.session, call.params, v);
    QSqlQuery q = call.session.prepare(
        u"UPDATE underwrite_trades SET l_ztbh = ?, d_rq = ?, l_zqnm = ?, vc_zqdm = ?, vc_zqmc = ?, "
        "l_sclb = ?, l_cxs = ?, l_ywlb = ?, l_tj = ?, l_jsfs = ?, en_je = ?, en_fy = ?, l_sl = ?, "
        "vc_jyds = ?, vc_bfzh = ?, vc_memo = ?, vc_changer = ?, d_changed = ? WHERE L_ID = ?"_s);
    bindEntry(q, v);
    q.bindValue(16, call.session.userName());
    q.bindValue(17, call.session.databaseNowText());
    q.bindValue(18, id);
    Session::exec(q);
    call.rows = keyRowset(id);
    return int(id);
}

int deleteEntry(ServiceCall &call)
{
    const qint64 id = call.params.integer("id");
    BookAccess::requireDelete(call.session, bookOfEntry(call.session, id));
    QSqlQuery q = call.session.prepare(u"DELETE FROM underwrite_trades WHERE L_ID = ?"_s);
    q.bindValue(0, id);
    Session::exec(q);
    call.rows = keyRowset(id);
    return q.numRowsAffected() > 0 ? q.numRowsAffected() : 0;
}

int accountCodes(ServiceCall &call)
{
    const qint64 book = call.params.integer("FundID");
    BookAccess::requireRead(call.session, book);
    QSqlQuery q =
        call.session.prepare(u"SELECT vc_zh, vc_zhmc, l_ztbh FROM own_accounts WHERE l_ztbh = ? ORDER BY vc_zh"_s);
    q.bindValue(0, book);
    Session::exec(q);
    FieldDef zh = field(u"vc_zh"_s, FieldType::Text, 64);
    zh.key = true;
    call.rows = SqlRowset::read(q, {{zh, SqlStorage::Plain},
                                    {field(u"vc_zhmc"_s, FieldType::Text, 200), SqlStorage::Plain},
                                    {field(u"l_ztbh"_s, FieldType::Integer), SqlStorage::Plain}});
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
    FieldDef key = field(u"L_ID"_s, FieldType::Integer);
    key.key = true;
    call.rows =
        SqlRowset::read(q, {{key, SqlStorage::Plain}, {field(u"d_rq"_s, FieldType::DateTime), SqlStorage::DayNumber}});
    return int(call.rows->recordCount());
}

} // namespace

const QList<SqlColumn> &UnderwriteTradeServices::listColumns()
{
    static const QList<SqlColumn> columns = [] {
        FieldDef key = field(u"L_ID"_s, FieldType::Integer);
        key.key = true;
        return QList<SqlColumn>{
            {key, SqlStorage::Plain},
            {field(u"d_rq"_s, FieldType::DateTime), SqlStorage::DayNumber},
            {field(u"vc_zqdm"_s, FieldType::Text, 32), SqlStorage::Plain},
            {field(u"vc_zqmc"_s, FieldType::Text, 100), SqlStorage::Plain},
            {field(u"l_sclb"_s, FieldType::Integer), SqlStorage::Plain},
            {field(u"l_cxs"_s, FieldType::Integer), SqlStorage::Plain},
            {field(u"l_ywlb"_s, FieldType::Integer), SqlStorage::Plain},
            {field(u"l_tj"_s, FieldType::Integer), SqlStorage::Plain},
            {field(u"l_jsfs"_s, FieldType::Integer), SqlStorage::Plain},
            {field(u"en_je"_s, FieldType::Currency), SqlStorage::Plain},
            {field(u"en_fy"_s, FieldType::Currency), SqlStorage::Plain},
            {field(u"l_sl"_s, FieldType::Double), SqlStorage::Plain},
            {field(u"vc_jyds"_s, FieldType::Text, 32), SqlStorage::Plain},
            {field(u"vc_bfzh"_s, FieldType::Text, 64), SqlStorage::Plain},
            {field(u"vc_memo"_s, FieldType::Text, 400), SqlStorage::Plain},
        };
    }();
    return columns;
}

QString UnderwriteTradeServices::listQuery()
{
    return u"SELECT "_s + kListColumns
           + u" FROM underwrite_trades WHERE l_ztbh = ? AND d_rq >= ? AND d_rq <= ? ORDER BY d_rq, L_ID"_s;
}

void UnderwriteTradeServices::registerAll(ServiceRegistry &registry)
{
    registry.add(u"UnderwriteTrade_List"_s, list);
    registry.add(u"UnderwriteTrade_Item"_s, item);
    registry.add(u"UnderwriteTrade_Add"_s, add);
    registry.add(u"UnderwriteTrade_Edit"_s, edit);
    registry.add(u"UnderwriteTrade_Del"_s, deleteEntry);
    registry.add(u"UnderwriteTrade_AccountCode_List"_s, accountCodes);
    registry.add(u"UnderwriteTrade_IsImported"_s, isImported);
}
