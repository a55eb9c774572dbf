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

// The fields of an entry that its history records, as its step wrote them.
const QStringList kHistoryFields = {u"l_ztbh"_s, u"d_rq"_s,  u"l_zqnm"_s, u"vc_zqdm"_s, u"vc_zqmc"_s, u"l_sclb"_s,
                                    u"l_cxs"_s,  u"l_ywlb"_s, u"l_tj"_s,   u"l_jsfs"_s,  u"en_je"_s,   u"en_fy"_s,
                                    u"l_sl"_s,   u"vc_jyds"_s, u"vc_bfzh"_s, u"vc_memo"_s};

// A JSON object of the fields of row `row`, each value as its text (Null stays null),
// in the form of `build` ("json_object" on SQLite, "json_build_object" on PostgreSQL).
QString fieldsObject(const QString &build, const QString &row, bool sqlite)
{
    QStringList pairs;
    for (const QString &f : kHistoryFields)
        pairs.append(sqlite ? u"'%1', CAST(%2.%1 AS TEXT)"_s.arg(f, row) : u"'%1', %2.%1::text"_s.arg(f, row));
    return build + u"("_s + pairs.join(u", "_s) + u")"_s;
}

// The fields whose value differs between rows `before` and `after`, as (f, o, n)
// with o and n the raw values (SQLite) or their texts (PostgreSQL).
QString changedFields(const QString &before, const QString &after, bool sqlite)
{
    QStringList rows;
    for (const QString &f : kHistoryFields) {
        if (sqlite)
            rows.append(u"SELECT '%1' AS f, %2.%1 AS o, %3.%1 AS n"_s.arg(f, before, after));
        else
            rows.append(u"('%1', %2.%1::text, %3.%1::text)"_s.arg(f, before, after));
    }
    if (sqlite)
        return u"("_s + rows.join(u" UNION ALL "_s) + u") WHERE o IS NOT n"_s;
    return u"(VALUES "_s + rows.join(u", "_s) + u") AS v (f, o, n) WHERE o IS DISTINCT FROM n"_s;
}

// The history's step on SQLite: the session registers bw_user() (who is signed in) and bw_now()
// (the time of its transaction) on its connection; the statements give the change
// columns those values and the triggers refuse any other, so a plain sqlite3 shell,
// which has neither function, can read but not write entries or batches.
QStringList sqliteStampsAndHistory()
{
    const QString stamps = u"承分销业务条目的创建人、修改人、时间和版本由数据库记录，不能另行指定"_s;
    const QString batchStamps = u"导入批次的导入人、撤销人和时间由数据库记录，导入完成后不能修改"_s;
    const QString kept = u"修改记录不能修改或删除"_s;
    const QString hasDelete = u"EXISTS (SELECT 1 FROM book_grants g WHERE g.vc_user = bw_user() "
                              "AND g.l_ztbh = OLD.l_ztbh AND (g.l_grant & 2) <> 0)"_s;
    return {
        u"CREATE TRIGGER underwrite_trades_stamp_new BEFORE INSERT ON underwrite_trades "
        "WHEN NEW.vc_creator IS NOT bw_user() OR NEW.d_created IS NOT bw_now() OR NEW.vc_changer IS NOT bw_user() "
        "OR NEW.d_changed IS NOT bw_now() OR NEW.l_revision IS NOT 0 "
        "BEGIN SELECT RAISE(ABORT, '%1'); END"_s.arg(stamps),
        u"CREATE TRIGGER underwrite_trades_stamp_change BEFORE UPDATE ON underwrite_trades "
        "WHEN NEW.L_ID IS NOT OLD.L_ID OR NEW.vc_creator IS NOT OLD.vc_creator OR NEW.d_created IS NOT OLD.d_created "
        "OR NEW.vc_changer IS NOT bw_user() OR NEW.d_changed IS NOT bw_now() "
        "OR NEW.l_revision IS NOT OLD.l_revision + 1 OR NEW.l_batch IS NOT OLD.l_batch "
        "BEGIN SELECT RAISE(ABORT, '%1'); END"_s.arg(stamps),
        u"CREATE TRIGGER underwrite_trades_history_new AFTER INSERT ON underwrite_trades BEGIN "
        "INSERT INTO entry_history (l_entry, l_ztbh, d_time, vc_user, l_action, l_batch) VALUES "
        "(NEW.L_ID, NEW.l_ztbh, NEW.d_created, NEW.vc_creator, CASE WHEN NEW.l_batch IS NULL THEN 1 ELSE 4 END, "
        "NEW.l_batch); END"_s,
        u"CREATE TRIGGER underwrite_trades_history_change AFTER UPDATE ON underwrite_trades BEGIN "
        "INSERT INTO entry_history (l_entry, l_ztbh, d_time, vc_user, l_action, l_batch, vc_old, vc_new) SELECT "
        "NEW.L_ID, NEW.l_ztbh, NEW.d_changed, NEW.vc_changer, 2, NEW.l_batch, "
        "(SELECT json_group_object(f, CAST(o AS TEXT)) FROM "_s
            + changedFields(u"OLD"_s, u"NEW"_s, true) + u"), (SELECT json_group_object(f, CAST(n AS TEXT)) FROM "_s
            + changedFields(u"OLD"_s, u"NEW"_s, true) + u"); END"_s,
        // A delete of an entry whose batch is being revoked is the revoke's.
        u"CREATE TRIGGER underwrite_trades_history_remove AFTER DELETE ON underwrite_trades BEGIN "
        "INSERT INTO entry_history (l_entry, l_ztbh, d_time, vc_user, l_action, l_batch, vc_old) VALUES "
        "(OLD.L_ID, OLD.l_ztbh, bw_now(), bw_user(), CASE WHEN EXISTS (SELECT 1 FROM import_batches b "
        "WHERE b.L_ID = OLD.l_batch AND b.vc_revoker IS NOT NULL) THEN 5 ELSE 3 END, OLD.l_batch, "_s
            + fieldsObject(u"json_object"_s, u"OLD"_s, true) + u"); END"_s,
        u"CREATE TRIGGER entry_history_kept_change BEFORE UPDATE ON entry_history "
        "BEGIN SELECT RAISE(ABORT, '%1'); END"_s.arg(kept),
        u"CREATE TRIGGER entry_history_kept_remove BEFORE DELETE ON entry_history "
        "BEGIN SELECT RAISE(ABORT, '%1'); END"_s.arg(kept),
        u"CREATE TRIGGER import_batches_stamp_new BEFORE INSERT ON import_batches "
        "WHEN NEW.vc_user IS NOT bw_user() OR NEW.d_imported IS NOT bw_now() OR NEW.vc_revoker IS NOT NULL "
        "OR NEW.d_revoked IS NOT NULL BEGIN SELECT RAISE(ABORT, '%1'); END"_s.arg(batchStamps),
        // The import notes its count, key range and digest once; a revoke is noted
        // once, by a user with the delete grant.
        u"CREATE TRIGGER import_batches_stamp_change BEFORE UPDATE ON import_batches "
        "WHEN NEW.L_ID IS NOT OLD.L_ID OR NEW.l_ztbh IS NOT OLD.l_ztbh OR NEW.vc_user IS NOT OLD.vc_user "
        "OR NEW.d_imported IS NOT OLD.d_imported OR NEW.vc_file IS NOT OLD.vc_file "
        "OR (OLD.l_last IS NOT NULL AND (NEW.l_count IS NOT OLD.l_count OR NEW.l_first IS NOT OLD.l_first "
        "OR NEW.l_last IS NOT OLD.l_last OR NEW.vc_hash IS NOT OLD.vc_hash)) "
        "OR (OLD.vc_revoker IS NOT NULL AND (NEW.vc_revoker IS NOT OLD.vc_revoker OR NEW.d_revoked IS NOT OLD.d_revoked)) "
        "OR (OLD.vc_revoker IS NULL AND NEW.vc_revoker IS NULL AND NEW.d_revoked IS NOT NULL) "
        "OR (OLD.vc_revoker IS NULL AND NEW.vc_revoker IS NOT NULL AND (NEW.vc_revoker IS NOT bw_user() "
        "OR NEW.d_revoked IS NOT bw_now() OR NOT "_s
            + hasDelete + u")) BEGIN SELECT RAISE(ABORT, '%1'); END"_s.arg(batchStamps),
    };
}

// The history's step on PostgreSQL: the change columns are the server's (defaults and triggers
// from session_user and the transaction's time); each entry's history is written by
// statement triggers of the owner's (SECURITY DEFINER), which desks may read but not
// write; rows are read, written and deleted only as book_grants allows the role the
// server authenticated, with the services' bits (1 write, 2 delete).
QStringList postgresStampsAndHistory()
{
    const QString now = u"to_char(LOCALTIMESTAMP, 'YYYY-MM-DD HH24:MI:SS')"_s;
    const auto grant = [](const QString &table, const QString &bits) {
        const QString condition = bits.isEmpty() ? QString() : u" AND (g.l_grant & %1) <> 0"_s.arg(bits);
        return u"EXISTS (SELECT 1 FROM book_grants g WHERE g.vc_user = session_user AND g.l_ztbh = %1.l_ztbh%2)"_s.arg(
            table, condition);
    };
    QStringList s = {
        u"ALTER TABLE underwrite_trades ALTER COLUMN vc_creator SET DEFAULT session_user, "
        "ALTER COLUMN d_created SET DEFAULT %1, ALTER COLUMN vc_changer SET DEFAULT session_user, "
        "ALTER COLUMN d_changed SET DEFAULT %1"_s.arg(now),
        u"ALTER TABLE import_batches ALTER COLUMN vc_user SET DEFAULT session_user, "
        "ALTER COLUMN d_imported SET DEFAULT %1"_s.arg(now),
        u"ALTER TABLE counterparties ALTER COLUMN vc_creator SET DEFAULT session_user, "
        "ALTER COLUMN d_created SET DEFAULT %1, ALTER COLUMN vc_changer SET DEFAULT session_user, "
        "ALTER COLUMN d_changed SET DEFAULT %1"_s.arg(now),
        // Who and when for the tables with the four change columns.
        u"CREATE FUNCTION bw_row_stamps() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "IF TG_OP = 'INSERT' THEN NEW.vc_creator := session_user; NEW.d_created := %1; "
        "ELSE NEW.vc_creator := OLD.vc_creator; NEW.d_created := OLD.d_created; END IF; "
        "NEW.vc_changer := session_user; NEW.d_changed := %1; RETURN NEW; END $$"_s.arg(now),
        u"CREATE FUNCTION bw_entry_stamps() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "IF TG_OP = 'INSERT' THEN NEW.vc_creator := session_user; NEW.d_created := %1; NEW.l_revision := 0; "
        "ELSE NEW.l_id := OLD.l_id; NEW.vc_creator := OLD.vc_creator; NEW.d_created := OLD.d_created; "
        "NEW.l_batch := OLD.l_batch; NEW.l_revision := OLD.l_revision + 1; END IF; "
        "NEW.vc_changer := session_user; NEW.d_changed := %1; RETURN NEW; END $$"_s.arg(now),
        // The defaults give an insert its stamps: the function runs only for a row
        // that names others, so that a bulk import pays a comparison per row.
        u"CREATE TRIGGER underwrite_trades_stamp_new BEFORE INSERT ON underwrite_trades FOR EACH ROW "
        "WHEN (NEW.vc_creator IS DISTINCT FROM session_user::text OR NEW.d_created IS DISTINCT FROM %1 "
        "OR NEW.vc_changer IS DISTINCT FROM session_user::text OR NEW.d_changed IS DISTINCT FROM %1 "
        "OR NEW.l_revision IS DISTINCT FROM 0) EXECUTE FUNCTION bw_entry_stamps()"_s.arg(now),
        u"CREATE TRIGGER underwrite_trades_stamp_change BEFORE UPDATE ON underwrite_trades FOR EACH ROW "
        "EXECUTE FUNCTION bw_entry_stamps()"_s,
        u"CREATE TRIGGER counterparties_stamps BEFORE INSERT OR UPDATE ON counterparties FOR EACH ROW "
        "EXECUTE FUNCTION bw_row_stamps()"_s,
        u"CREATE FUNCTION bw_batch_stamps() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "IF TG_OP = 'INSERT' THEN NEW.vc_user := session_user; NEW.d_imported := %1; NEW.vc_revoker := NULL; "
        "NEW.d_revoked := NULL; RETURN NEW; END IF; "
        "NEW.l_id := OLD.l_id; NEW.l_ztbh := OLD.l_ztbh; NEW.vc_user := OLD.vc_user; "
        "NEW.d_imported := OLD.d_imported; NEW.vc_file := OLD.vc_file; "
        "IF OLD.l_last IS NOT NULL THEN NEW.l_count := OLD.l_count; NEW.l_first := OLD.l_first; "
        "NEW.l_last := OLD.l_last; NEW.vc_hash := OLD.vc_hash; END IF; "
        "IF OLD.vc_revoker IS NOT NULL THEN NEW.vc_revoker := OLD.vc_revoker; NEW.d_revoked := OLD.d_revoked; "
        "ELSIF NEW.vc_revoker IS NOT NULL THEN "
        "IF NOT EXISTS (SELECT 1 FROM book_grants g WHERE g.vc_user = session_user AND g.l_ztbh = OLD.l_ztbh "
        "AND (g.l_grant & 2) <> 0) THEN "
        "RAISE EXCEPTION '用户“%”没有账套%的删除权限', session_user, OLD.l_ztbh; END IF; "
        "NEW.vc_revoker := session_user; NEW.d_revoked := %1; "
        "ELSE NEW.d_revoked := NULL; END IF; RETURN NEW; END $$"_s.arg(now),
        u"CREATE TRIGGER import_batches_stamps BEFORE INSERT OR UPDATE ON import_batches FOR EACH ROW "
        "EXECUTE FUNCTION bw_batch_stamps()"_s,
        // The history, one set-based statement per write however many rows it wrote.
        u"CREATE FUNCTION bw_entry_history() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER "
        "SET search_path = public, pg_temp AS $$ BEGIN "
        "IF TG_OP = 'INSERT' THEN "
        // Only the import that opened a batch, while it is open, stamps entries with it.
        "IF EXISTS (SELECT 1 FROM new_rows n LEFT JOIN import_batches b ON b.l_id = n.l_batch "
        "WHERE n.l_batch IS NOT NULL AND (b.l_id IS NULL OR b.l_last IS NOT NULL OR b.l_ztbh <> n.l_ztbh "
        "OR b.vc_user <> session_user::text)) THEN "
        "RAISE EXCEPTION '承分销业务条目只能由导入它们的导入批次标记'; END IF; "
        "INSERT INTO entry_history (l_entry, l_ztbh, d_time, vc_user, l_action, l_batch) "
        "SELECT n.l_id, n.l_ztbh, n.d_created, n.vc_creator, CASE WHEN n.l_batch IS NULL THEN 1 ELSE 4 END, "
        "n.l_batch FROM new_rows n ORDER BY n.l_id; "
        "ELSIF TG_OP = 'UPDATE' THEN "
        "INSERT INTO entry_history (l_entry, l_ztbh, d_time, vc_user, l_action, l_batch, vc_old, vc_new) "
        "SELECT n.l_id, n.l_ztbh, n.d_changed, n.vc_changer, 2, n.l_batch, c.o, c.n "
        "FROM new_rows n JOIN old_rows r ON r.l_id = n.l_id CROSS JOIN LATERAL "
        "(SELECT json_object_agg(f, o)::text AS o, json_object_agg(f, n)::text AS n FROM "_s
            + changedFields(u"r"_s, u"n"_s, false)
            + u") c ORDER BY n.l_id; "
              "ELSE "
              "INSERT INTO entry_history (l_entry, l_ztbh, d_time, vc_user, l_action, l_batch, vc_old) "
              "SELECT r.l_id, r.l_ztbh, "_s
            + now
            + u", session_user, CASE WHEN b.vc_revoker IS NOT NULL THEN 5 ELSE 3 END, r.l_batch, "_s
            + fieldsObject(u"json_build_object"_s, u"r"_s, false)
            + u"::text FROM old_rows r LEFT JOIN import_batches b ON b.l_id = r.l_batch ORDER BY r.l_id; "
              "END IF; RETURN NULL; END $$"_s,
        u"REVOKE ALL ON FUNCTION bw_entry_history() FROM PUBLIC"_s,
        u"CREATE TRIGGER underwrite_trades_history_new AFTER INSERT ON underwrite_trades "
        "REFERENCING NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION bw_entry_history()"_s,
        u"CREATE TRIGGER underwrite_trades_history_change AFTER UPDATE ON underwrite_trades "
        "REFERENCING OLD TABLE AS old_rows NEW TABLE AS new_rows FOR EACH STATEMENT "
        "EXECUTE FUNCTION bw_entry_history()"_s,
        u"CREATE TRIGGER underwrite_trades_history_remove AFTER DELETE ON underwrite_trades "
        "REFERENCING OLD TABLE AS old_rows FOR EACH STATEMENT EXECUTE FUNCTION bw_entry_history()"_s,
        u"CREATE FUNCTION bw_history_kept() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "RAISE EXCEPTION '修改记录不能修改或删除'; END $$"_s,
        u"CREATE TRIGGER entry_history_kept BEFORE UPDATE OR DELETE ON entry_history FOR EACH ROW "
        "EXECUTE FUNCTION bw_history_kept()"_s,
        u"CREATE TRIGGER entry_history_kept_truncate BEFORE TRUNCATE ON entry_history FOR EACH STATEMENT "
        "EXECUTE FUNCTION bw_history_kept()"_s,
        // The book and security of an entry whichever book it is in, for the services'
        // refusals.
        u"CREATE FUNCTION bw_stored_entry(entry bigint) RETURNS TABLE (l_ztbh integer, l_zqnm integer) "
        "LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS "
        "$$ SELECT t.l_ztbh, t.l_zqnm FROM underwrite_trades t WHERE t.l_id = entry $$"_s,
    };
    for (const QString &table :
         {u"underwrite_trades"_s, u"import_batches"_s, u"entry_history"_s, u"counterparties"_s})
        s.append(u"ALTER TABLE %1 ENABLE ROW LEVEL SECURITY"_s.arg(table));
    s += {
        u"CREATE POLICY entries_read ON underwrite_trades FOR SELECT USING (%1)"_s.arg(
            grant(u"underwrite_trades"_s, QString())),
        u"CREATE POLICY entries_add ON underwrite_trades FOR INSERT WITH CHECK (%1)"_s.arg(
            grant(u"underwrite_trades"_s, u"1"_s)),
        u"CREATE POLICY entries_change ON underwrite_trades FOR UPDATE USING (%1) WITH CHECK (%1)"_s.arg(
            grant(u"underwrite_trades"_s, u"1"_s)),
        u"CREATE POLICY entries_remove ON underwrite_trades FOR DELETE USING (%1)"_s.arg(
            grant(u"underwrite_trades"_s, u"2"_s)),
        u"CREATE POLICY batches_read ON import_batches FOR SELECT USING (%1)"_s.arg(
            grant(u"import_batches"_s, QString())),
        u"CREATE POLICY batches_add ON import_batches FOR INSERT WITH CHECK (%1)"_s.arg(
            grant(u"import_batches"_s, u"1"_s)),
        // The import notes its count (write), a revoke its revoker (delete, which the
        // trigger checks).
        u"CREATE POLICY batches_note ON import_batches FOR UPDATE USING (%1) WITH CHECK (%1)"_s.arg(
            grant(u"import_batches"_s, u"3"_s)),
        u"CREATE POLICY history_read ON entry_history FOR SELECT USING (%1)"_s.arg(
            grant(u"entry_history"_s, QString())),
        // Counterparties belong to no book: everyone reads them, a role with the write
        // grant on some book adds one; changing or removing them is the owner's.
        u"CREATE POLICY parties_read ON counterparties FOR SELECT USING (true)"_s,
        u"CREATE POLICY parties_add ON counterparties FOR INSERT WITH CHECK (EXISTS (SELECT 1 FROM book_grants g "
        "WHERE g.vc_user = session_user AND (g.l_grant & 1) <> 0))"_s,
    };
    return s;
}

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
        {6,
         u"change stamps, history and row security by the database"_s,
         {// l_action: 1 saved new, 2 changed, 3 deleted, 4 imported, 5 deleted by the revoke of
          // its batch; vc_old, vc_new: JSON objects of the fields the event changed, each
          // value the text of the stored value (null for Null); a delete has every old
          // value. An insert has none: what it stored is the entry's own until its first
          // change, which keeps each old value (a full sheet's import would otherwise
          // write its rows twice). d_time and vc_user as the entry's stamps.
          u"CREATE TABLE entry_history (L_ID {KEY}, l_entry INTEGER NOT NULL, l_ztbh INTEGER NOT NULL, "
          "d_time VARCHAR(19) NOT NULL, vc_user VARCHAR(32) NOT NULL, l_action INTEGER NOT NULL, "
          "l_batch INTEGER, vc_old TEXT, vc_new TEXT)"_s,
          // A book's history and an entry's; one index only: a second costs an import of a
          // full sheet more than the rest of the history does.
          u"CREATE INDEX entry_history_book ON entry_history (l_ztbh, l_entry)"_s},
         [](const SqlDialect &dialect) {
             return dialect.kind() == DatabaseUrl::Kind::Sqlite ? sqliteStampsAndHistory() : postgresStampsAndHistory();
         }},
        {7, u"amounts, fees and quantities kept exactly"_s, {}, nullptr, exactMoney, true},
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

int Migrations::versionNamed(const QString &name)
{
    for (const Migration &m : migrations()) {
        if (m.name == name)
            return m.version;
    }
    return 0;
}

int Migrations::currentVersion(const Session &session)
{
    QSqlQuery q = session.prepare(u"SELECT MAX(l_version) FROM schema_migrations"_s);
    Session::exec(q);
    return q.next() ? q.value(0).toInt() : 0;
}

int Migrations::apply(Session &session, int upTo)
{
    if (upTo <= 0)
        upTo = latestVersion();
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
        if (m.version <= current || m.version > upTo)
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
