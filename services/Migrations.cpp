#include "Migrations.h"

#include "ServiceError.h"
#include "Session.h"
#include "SqlDialect.h"

#include <QFileInfo>
#include <QStringList>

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
};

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
    };
    return list;
}

void run(Session &session, const QString &sql)
{
    session.execDirect(session.dialect().schemaText(sql));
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
