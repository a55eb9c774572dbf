#include "Migrations.h"

#include "ServiceError.h"
#include "Session.h"
#include "SqlDialect.h"

#include "Decimal.h"
#include "ValueParser.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct Migration
{
    int version;
    QString name;
    QStringList statements;
    // Statements that differ by database, run after the others.
    QStringList (*dialectStatements)(const SqlDialect &dialect) = nullptr;
    // What the statements cannot say, run after them in the same transaction.
    void (*change)(Session &) = nullptr;
    // On SQLite the step runs with the foreign keys off (as a table is rebuilt) and
    // checks them before it commits.
    bool rebuildsTable = false;
};

void exactMoney(Session &session);

// Change columns that every table carries: who created the row and when, who
// changed it last and when.
const QString kAudit = u"vc_creator VARCHAR(32) NOT NULL, d_created VARCHAR(19) NOT NULL, "
                       "vc_changer VARCHAR(32) NOT NULL, d_changed VARCHAR(19) NOT NULL"_s;

const std::vector<Migration> &migrations()
{
    static const std::vector<Migration> list = {
        {1,
         u"users, books and grants"_s,
         {u"CREATE TABLE users (vc_code VARCHAR(32) PRIMARY KEY, vc_name VARCHAR(64) NOT NULL, "_s + kAudit + u")"_s,
          // l_lx: 1 fund book, 2 management book.
          u"CREATE TABLE account_books (l_ztbh INTEGER PRIMARY KEY, vc_ztmc VARCHAR(100) NOT NULL, "
          "l_lx INTEGER NOT NULL, "_s
              + kAudit + u")"_s,
          // l_grant: bit 1 write, bit 2 delete; a row at all lets the user read the book.
          u"CREATE TABLE book_grants (vc_user VARCHAR(32) NOT NULL REFERENCES users (vc_code), "
          "l_ztbh INTEGER NOT NULL REFERENCES account_books (l_ztbh), l_grant INTEGER NOT NULL, "_s
              + kAudit + u", PRIMARY KEY (vc_user, l_ztbh))"_s}},
        {2,
         u"markets, securities, counterparties, own accounts"_s,
         {u"CREATE TABLE markets (l_sclb INTEGER PRIMARY KEY, vc_name VARCHAR(32) NOT NULL)"_s,
          u"INSERT INTO markets (l_sclb, vc_name) VALUES (1, '上海')"_s,
          u"INSERT INTO markets (l_sclb, vc_name) VALUES (2, '深圳')"_s,
          u"INSERT INTO markets (l_sclb, vc_name) VALUES (3, '国内银行间')"_s,
          u"INSERT INTO markets (l_sclb, vc_name) VALUES (52, '北交所')"_s,
          // vc_isin holds the code users write; for exchange securities their trading code.
          u"CREATE TABLE securities (l_zqnm INTEGER PRIMARY KEY, vc_zqdm VARCHAR(32) NOT NULL, "
          "vc_zqmc VARCHAR(100) NOT NULL, l_sclb INTEGER NOT NULL REFERENCES markets (l_sclb), "
          "l_zqlb INTEGER NOT NULL, l_zqlbmx1 INTEGER, vc_isin VARCHAR(32) NOT NULL, vc_scbm VARCHAR(16), "_s
              + kAudit + u")"_s,
          u"CREATE INDEX securities_isin ON securities (vc_isin, l_sclb)"_s,
          // l_lb: 1 counterparty, 2 investment client, 3 beneficiary, 4 issuer, 5 nominee holder.
          u"CREATE TABLE counterparties (vc_dsbh VARCHAR(32) PRIMARY KEY, vc_name VARCHAR(200) NOT NULL, "
          "l_lb INTEGER NOT NULL, "_s
              + kAudit + u")"_s,
          u"CREATE INDEX counterparties_name ON counterparties (vc_name)"_s,
          u"CREATE TABLE own_accounts (l_ztbh INTEGER NOT NULL REFERENCES account_books (l_ztbh), "
          "vc_zh VARCHAR(64) NOT NULL, vc_zhmc VARCHAR(200) NOT NULL, "_s
              + kAudit + u", PRIMARY KEY (l_ztbh, vc_zh))"_s}},
        {3,
         u"underwrite entries"_s,
         {// d_rq: the business date as the number yyyymmdd.
          u"CREATE TABLE underwrite_trades (L_ID {ID}, "
          "l_ztbh INTEGER NOT NULL REFERENCES account_books (l_ztbh), d_rq INTEGER NOT NULL, "
          "l_zqnm INTEGER NOT NULL REFERENCES securities (l_zqnm), vc_zqdm VARCHAR(32) NOT NULL, "
          "vc_zqmc VARCHAR(100) NOT NULL, l_sclb INTEGER NOT NULL, l_cxs INTEGER NOT NULL, "
          "l_ywlb INTEGER NOT NULL, l_tj INTEGER NOT NULL, l_jsfs INTEGER, en_je {MONEY} NOT NULL, "
          "en_fy {MONEY} NOT NULL, l_sl {REAL} NOT NULL, vc_jyds VARCHAR(32) NOT NULL, "
          "vc_bfzh VARCHAR(64) NOT NULL, vc_memo VARCHAR(400) NOT NULL, "_s
              + kAudit + u")"_s,
          u"CREATE INDEX underwrite_trades_book_date ON underwrite_trades (l_ztbh, d_rq)"_s,
          u"CREATE TABLE settings (vc_key VARCHAR(64) PRIMARY KEY, vc_value VARCHAR(400))"_s}},
        {4,
         u"import batches"_s,
         {// vc_hash: SHA-256 of the request; vc_file: the file name the client gave, if any;
          // l_first, l_last: the keys between which the batch's entries lie, so that they are
          // found by the key rather than through an index that every imported row would
          // have to fill.
          u"CREATE TABLE import_batches (L_ID {ID}, "
          "l_ztbh INTEGER NOT NULL REFERENCES account_books (l_ztbh), vc_user VARCHAR(32) NOT NULL, "
          "d_imported VARCHAR(19) NOT NULL, l_count INTEGER NOT NULL, vc_file VARCHAR(1000), "
          "vc_hash VARCHAR(64) NOT NULL, l_first INTEGER, l_last INTEGER, vc_revoker VARCHAR(32), "
          "d_revoked VARCHAR(19))"_s,
          u"CREATE INDEX import_batches_book ON import_batches (l_ztbh)"_s,
          // l_batch: the batch that imported the entry (the import writes the batch first, in
          // the same transaction, and batches are never removed: a foreign key would only
          // cost a look-up per imported row); l_revision: changes since it was written.
          u"ALTER TABLE underwrite_trades ADD COLUMN l_batch INTEGER"_s,
          u"ALTER TABLE underwrite_trades ADD COLUMN l_revision INTEGER NOT NULL DEFAULT 0"_s}},
        {5,
         u"count of the changes of the securities"_s,
         {// One row: the screens compare it to know whether the securities they hold are current.
          u"CREATE TABLE securities_version (l_version INTEGER NOT NULL)"_s,
          u"INSERT INTO securities_version (l_version) VALUES (0)"_s},
         [](const SqlDialect &dialect) {
             return dialect.changeCounterTriggers(u"securities"_s, u"securities_version"_s);
         }},
        {6, u"amounts, fees and quantities kept exactly"_s, {}, nullptr, exactMoney, true},
    };
    return list;
}

void run(Session &session, const QString &sql)
{
    session.execDirect(session.dialect().schemaText(sql));
}

// The money columns of the entries, in the order of their rebuilt definitions.
struct MoneyColumn
{
    const char16_t *name;
    const char16_t *label;
    const char16_t *oldType; // as step 3 made it on SQLite
};
constexpr std::array<MoneyColumn, 3> kMoneyColumns = {
    MoneyColumn{u"en_je", u"金额", u"NUMERIC(19,4)"},
    MoneyColumn{u"en_fy", u"费用", u"NUMERIC(19,4)"},
    MoneyColumn{u"l_sl", u"数量", u"REAL"},
};

// The exact value of a stored money value: a number the database kept as such (a
// binary floating-point value by the shortest decimal that reads back as it), or a
// NUMERIC's text.
std::optional<Decimal> storedDecimal(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong: return Decimal::fromInteger(v.toLongLong());
    case QMetaType::Double: return Decimal::fromDouble(v.toDouble());
    case QMetaType::QString: {
        Decimal d;
        if (ValueParser::parseDecimal(v.toString(), d) == ValueParser::Status::Ok)
            return d;
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

struct EntryMoney
{
    qint64 key;
    std::array<qint64, 3> units;
};

// Every entry's money in ten-thousandths. A value with more than four decimals (an
// older program stored the quantity as it came) or beyond a 64-bit count of them
// cannot be kept exactly: the step is refused and names them, and the database stays as it was.
std::vector<EntryMoney> readEntryMoney(Session &session)
{
    QSqlQuery q = session.prepare(u"SELECT L_ID, en_je, en_fy, l_sl FROM underwrite_trades ORDER BY L_ID"_s);
    Session::exec(q);
    std::vector<EntryMoney> entries;
    QStringList refused;
    while (q.next()) {
        EntryMoney entry{q.value(0).toLongLong(), {}};
        for (size_t c = 0; c < kMoneyColumns.size(); ++c) {
            const QVariant v = q.value(int(c) + 1);
            const std::optional<Decimal> d = storedDecimal(v);
            const std::optional<qint64> units =
                d && d->exponent() >= -4 ? d->toCurrencyUnits() : std::optional<qint64>();
            if (units) {
                entry.units[c] = *units;
            } else if (refused.size() < 10) {
                refused.append(u"条目%1的%2“%3”"_s.arg(entry.key).arg(QString::fromUtf16(kMoneyColumns[c].label),
                                                         ServiceError::excerpt(v.toString())));
            } else {
                refused.append(u"……"_s);
                break;
            }
        }
        if (refused.size() > 10)
            break;
        entries.push_back(entry);
    }
    if (!refused.isEmpty())
        throw ServiceError(u"承分销业务的金额、费用和数量最多保留四位小数，以下数值无法原样保存，请先在旧版程序中改正："_s
                           + refused.join(u"、"_s));
    return entries;
}

QVariant firstValue(Session &session, const QString &sql)
{
    QSqlQuery q = session.prepare(sql);
    Session::exec(q);
    return q.next() ? q.value(0) : QVariant();
}

// SQLite keeps the column types a table was made with: the table is made again with
// integer columns of ten-thousandths, its rows, indexes, triggers and key sequence
// kept.
void rebuildWithExactMoney(Session &session, const std::vector<EntryMoney> &entries)
{
    QString table = firstValue(session, u"SELECT sql FROM sqlite_master WHERE type = 'table' "
                                        "AND name = 'underwrite_trades'"_s)
                        .toString();
    const QString exact = session.dialect().schemaText(u"{EXACT_MONEY}"_s);
    for (const MoneyColumn &c : kMoneyColumns) {
        const QString name = QString::fromUtf16(c.name);
        const QString before = name + u' ' + QString::fromUtf16(c.oldType) + u" NOT NULL"_s;
        if (table.count(before) != 1)
            throw ServiceError(u"承分销业务表的结构与预期不同：没有列定义“%1”"_s.arg(before));
        table.replace(before, name + u' ' + exact + u" NOT NULL"_s);
    }
    const QString head = u"CREATE TABLE underwrite_trades ("_s;
    if (!table.startsWith(head))
        throw ServiceError(u"承分销业务表的结构与预期不同"_s);
    table.replace(0, head.size(), u"CREATE TABLE underwrite_trades_exact ("_s);

    // What goes with the table, made again afterwards in the order it was made.
    QStringList dependents;
    QSqlQuery objects = session.prepare(u"SELECT sql FROM sqlite_master WHERE tbl_name = 'underwrite_trades' "
                                        "AND type IN ('index', 'trigger') AND sql IS NOT NULL ORDER BY rowid"_s);
    Session::exec(objects);
    while (objects.next())
        dependents.append(objects.value(0).toString());
    QStringList views;
    QStringList viewNames;
    QSqlQuery v = session.prepare(u"SELECT name, sql FROM sqlite_master WHERE type = 'view' ORDER BY rowid"_s);
    Session::exec(v);
    while (v.next()) {
        viewNames.append(v.value(0).toString());
        views.append(v.value(1).toString());
    }
    const QVariant sequence = firstValue(session, u"SELECT seq FROM sqlite_sequence WHERE name = 'underwrite_trades'"_s);

    for (qsizetype i = viewNames.size() - 1; i >= 0; --i)
        session.execDirect(u"DROP VIEW \"%1\""_s.arg(QString(viewNames[i]).replace(u'"', u"\"\""_s)));
    session.execDirect(table);
    session.execDirect(u"INSERT INTO underwrite_trades_exact SELECT * FROM underwrite_trades"_s);
    QSqlQuery update =
        session.prepare(u"UPDATE underwrite_trades_exact SET en_je = ?, en_fy = ?, l_sl = ? WHERE L_ID = ?"_s);
    for (const EntryMoney &e : entries) {
        for (int c = 0; c < 3; ++c)
            update.bindValue(c, e.units[size_t(c)]);
        update.bindValue(3, e.key);
        Session::exec(update);
    }
    session.execDirect(u"DROP TABLE underwrite_trades"_s);
    session.execDirect(u"ALTER TABLE underwrite_trades_exact RENAME TO underwrite_trades"_s);
    for (const QString &sql : std::as_const(dependents))
        session.execDirect(sql);
    for (const QString &sql : std::as_const(views))
        session.execDirect(sql);
    // Keys of removed entries are never given again.
    session.execDirect(u"DELETE FROM sqlite_sequence WHERE name = 'underwrite_trades'"_s);
    QSqlQuery seq = session.prepare(u"INSERT INTO sqlite_sequence (name, seq) SELECT 'underwrite_trades', "
                                    "MAX(COALESCE(MAX(L_ID), 0), ?) FROM underwrite_trades"_s);
    seq.bindValue(0, sequence.isValid() ? sequence.toLongLong() : qint64(0));
    Session::exec(seq);

    QSqlQuery check = session.prepare(u"PRAGMA foreign_key_check"_s);
    Session::exec(check);
    if (check.next())
        throw ServiceError(u"重建承分销业务表后外键不一致：%1"_s.arg(check.value(0).toString()));
}

void exactMoney(Session &session)
{
    const std::vector<EntryMoney> entries = readEntryMoney(session);
    if (session.dialect().kind() == DatabaseUrl::Kind::Sqlite) {
        rebuildWithExactMoney(session, entries);
        return;
    }
    // PostgreSQL kept amounts and fees in NUMERIC already; the quantity follows, each
    // value by the shortest decimal that reads back as the stored one.
    session.execDirect(u"SET LOCAL extra_float_digits = 1"_s);
    session.execDirect(session.dialect().schemaText(
        u"ALTER TABLE underwrite_trades ALTER COLUMN l_sl TYPE {EXACT_MONEY} USING l_sl::text::numeric"_s));
}

} // namespace

int Migrations::latestVersion()
{
    return migrations().back().version;
}

int Migrations::currentVersion(const Session &session)
{
    QSqlQuery q = session.prepare(u"SELECT MAX(l_version) FROM schema_migrations"_s);
    Session::exec(q);
    return q.next() ? q.value(0).toInt() : 0;
}

int Migrations::apply(Session &session)
{
    if (!session.database().tables().contains(u"schema_migrations"_s)) {
        session.begin(Session::Access::Write);
        try {
            run(session, u"CREATE TABLE schema_migrations (l_version INTEGER PRIMARY KEY, "
                         "vc_name VARCHAR(100) NOT NULL, d_applied VARCHAR(19) NOT NULL)"_s);
            session.commit();
        } catch (...) {
            session.rollback();
            // Another desk may have created it meanwhile.
            if (!session.database().tables().contains(u"schema_migrations"_s))
                throw;
        }
    }

    const int current = currentVersion(session);
    if (current > latestVersion())
        throw ServiceError(u"数据库结构版本%1比本程序所知的版本%2新，请升级程序"_s.arg(current).arg(latestVersion()));
    if (current < latestVersion() && session.readOnly())
        throw ServiceError(u"数据库文件“%1”是只读的（%2），它的数据结构是版本%3，本程序需要版本%4，无法在只读的文件上升级；"
                           "请用本程序在能写入的位置打开一次，升级后再使用"_s.arg(QFileInfo(session.url().path).absoluteFilePath(),
                                                                               session.readOnlyReason())
                               .arg(current)
                               .arg(latestVersion()));

    int applied = 0;
    for (const Migration &m : migrations()) {
        if (m.version <= current)
            continue;
        const bool keysOff = m.rebuildsTable && session.dialect().kind() == DatabaseUrl::Kind::Sqlite;
        // Outside a transaction: SQLite ignores the setting inside one.
        if (keysOff)
            session.execDirect(u"PRAGMA foreign_keys = OFF"_s);
        const auto keysOn = qScopeGuard([&] {
            if (!keysOff)
                return;
            try {
                session.execDirect(u"PRAGMA foreign_keys = ON"_s);
            } catch (const ServiceError &) {
                // The connection is failing anyway; its next statement says why.
            }
        });
        session.begin(Session::Access::Write);
        try {
            // Another desk may have applied it while this one waited for the lock.
            if (currentVersion(session) >= m.version) {
                session.commit();
                continue;
            }
            for (const QString &statement : m.statements)
                run(session, statement);
            if (m.dialectStatements) {
                for (const QString &statement : m.dialectStatements(session.dialect()))
                    session.execDirect(statement);
            }
            if (m.change)
                m.change(session);
            QSqlQuery q =
                session.prepare(u"INSERT INTO schema_migrations (l_version, vc_name, d_applied) VALUES (?, ?, ?)"_s);
            q.bindValue(0, m.version);
            q.bindValue(1, m.name);
            q.bindValue(2, session.databaseNowText());
            Session::exec(q);
            session.commit();
        } catch (const ServiceError &e) {
            session.rollback();
            throw ServiceError(u"数据库结构升级到版本%1失败：%2"_s.arg(m.version).arg(e.message()));
        }
        ++applied;
    }
    return applied;
}
