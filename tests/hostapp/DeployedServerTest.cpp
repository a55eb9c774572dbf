// A team's server set up as docs/deployment.md says, with passwords checked by the
// server (scram-sha-256): the owner makes the schema with bwctl init-db, the password
// from BW_DATABASE_PASSWORD; desk roles then run their own SQL with psql, and the
// server keeps them to their books, the database's stamps and the history.
#include "BwctlRun.h"
#include "TemporaryPostgres.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kOwnerSecret = u"Own-9f3-secret"_s;
const QString kClerkSecret = u"Clk-4e8-secret"_s;

QString psqlPath()
{
    const QString found = QStandardPaths::findExecutable(u"psql"_s);
    if (!found.isEmpty())
        return found;
    const QStringList versions = QDir(u"/usr/lib/postgresql"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return versions.isEmpty() ? QString() : u"/usr/lib/postgresql/%1/bin/psql"_s.arg(versions.last());
}

class DeployedServer : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server = new TemporaryPostgres;
        setUpError = server->start(u"scratch"_s);
        if (!setUpError.isEmpty())
            return;
        // Step 1, as the server's superuser; members of bw_password sign in with a
        // password only (the test server's pg_hba.conf).
        setUpError = server->exec(u"SET log_statement = 'none';"
                                  "CREATE ROLE bw_owner LOGIN PASSWORD '%1' IN ROLE bw_password;"
                                  "CREATE ROLE clerk LOGIN PASSWORD '%2' IN ROLE bw_password;"
                                  "RESET log_statement;"
                                  "CREATE DATABASE underwrite OWNER bw_owner;"
                                  "REVOKE ALL ON DATABASE underwrite FROM PUBLIC;"
                                  "CREATE ROLE bw_desk NOLOGIN;"
                                  "GRANT CONNECT ON DATABASE underwrite TO bw_desk;"
                                  "GRANT bw_desk TO clerk;"_s.arg(kOwnerSecret, kClerkSecret));
        if (!setUpError.isEmpty())
            return;
        // Step 2: the owner makes the schema and the demo, the password in the variable.
        initDb = bwctl({u"init-db"_s, u"--demo"_s},
                       {{u"BW_DATABASE"_s, url(u"bw_owner"_s)}, {u"BW_DATABASE_PASSWORD"_s, kOwnerSecret}});
        if (initDb.exitCode != 0) {
            setUpError = u"init-db: "_s + initDb.err;
            return;
        }
        // Step 3: the desks' grants (scripts/desk-grants.sql), as the owner.
        QFile script(folder.filePath(u"desk-grants.sql"_s));
        if (!script.open(QIODevice::WriteOnly) || script.write(TemporaryPostgres::deskGrants().toUtf8()) < 0) {
            setUpError = u"cannot write the grants"_s;
            return;
        }
        script.close();
        const Outcome grants = psql(u"bw_owner"_s, kOwnerSecret, {u"-f"_s, script.fileName()});
        if (grants.exitCode != 0)
            setUpError = u"desk-grants.sql: "_s + grants.err;
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        // test.sh installs the server, so a missing one is a fault of the set-up.
        ASSERT_EQ(setUpError, QString()) << "no PostgreSQL server to test against";
    }

    static QString url(const QString &role) { return server->url(role, u"underwrite"_s); }

    static Outcome psql(const QString &role, const QString &password, const QStringList &args)
    {
        return bwctl(QStringList{u"-X"_s, u"-q"_s, u"-A"_s, u"-t"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s, url(role)} + args,
                     {{u"PGPASSWORD"_s, password}}, psqlPath());
    }
    // One statement of a desk's own: its output, or the server's refusal.
    static QString asClerk(const QString &sql)
    {
        const Outcome run = psql(u"clerk"_s, kClerkSecret, {u"-c"_s, sql});
        return run.exitCode == 0 ? run.out.trimmed() : run.err.trimmed();
    }
    static QString asOwner(const QString &sql)
    {
        const Outcome run = psql(u"bw_owner"_s, kOwnerSecret, {u"-c"_s, sql});
        return run.exitCode == 0 ? run.out.trimmed() : run.err.trimmed();
    }

    static inline TemporaryPostgres *server = nullptr;
    static inline QTemporaryDir folder;
    static inline QString setUpError;
    static inline Outcome initDb;
};

} // namespace

TEST_F(DeployedServer, initDbTakesThePasswordFromTheVariableAndWithoutItTheServerRefuses)
{
    EXPECT_TRUE(initDb.out.startsWith(u"数据库 postgresql://bw_owner@127.0.0.1:%1/underwrite 的结构版本为 "_s.arg(
        server->port())))
        << initDb.out.toStdString();
    EXPECT_FALSE(QString(initDb.out + initDb.err).contains(kOwnerSecret));
    const Outcome without = bwctl({u"init-db"_s}, {{u"BW_DATABASE"_s, url(u"bw_owner"_s)}});
    EXPECT_EQ(without.exitCode, 1);
    EXPECT_TRUE(without.err.contains(u"no password supplied"_s)) << without.err.toStdString();
    // The ini file's password, as the other commands take it: a bwctl of its own beside one.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = dir.filePath(u"bwctl"_s);
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + u"/bwctl"_s, program));
    QFile ini(dir.filePath(u"bwhost.ini"_s));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(u"[Database]\nURL=%1\nPassword=%2\n"_s.arg(url(u"bw_owner"_s), kOwnerSecret).toUtf8());
    ini.close();
    const Outcome fromIni = bwctl({u"init-db"_s}, {}, program);
    EXPECT_EQ(fromIni.exitCode, 0) << fromIni.err.toStdString();
    EXPECT_TRUE(fromIni.out.contains(u"的结构版本为 "_s)) << fromIni.out.toStdString();
    const Outcome wrong = bwctl({u"init-db"_s},
                                {{u"BW_DATABASE"_s, url(u"bw_owner"_s)}, {u"BW_DATABASE_PASSWORD"_s, u"wrong"_s}});
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_TRUE(wrong.err.contains(u"password authentication failed"_s)) << wrong.err.toStdString();
}

TEST_F(DeployedServer, aDeskRolesOwnSqlSeesAndChangesNothingInAnotherBook)
{
    const QString before = asOwner(u"SELECT COUNT(*) FROM underwrite_trades WHERE l_ztbh = 1003"_s);
    ASSERT_EQ(before, u"800"_s);
    // The clerk writes in 1001 and 1002 and has no grant on 1003.
    EXPECT_EQ(asClerk(u"SELECT COUNT(*) FROM underwrite_trades WHERE l_ztbh = 1003"_s), u"0"_s);
    EXPECT_EQ(asClerk(u"SELECT COUNT(*) FROM underwrite_trades"_s), u"1600"_s);
    EXPECT_EQ(asClerk(u"WITH c AS (UPDATE underwrite_trades SET vc_memo = '改' WHERE l_ztbh = 1003 RETURNING 1) "
                      "SELECT COUNT(*) FROM c"_s),
              u"0"_s);
    EXPECT_EQ(asClerk(u"WITH c AS (DELETE FROM underwrite_trades WHERE l_ztbh = 1003 RETURNING 1) "
                      "SELECT COUNT(*) FROM c"_s),
              u"0"_s);
    // Bit 2 is the delete grant, which the clerk lacks in its own books too.
    EXPECT_EQ(asClerk(u"WITH c AS (DELETE FROM underwrite_trades WHERE l_ztbh = 1001 RETURNING 1) "
                      "SELECT COUNT(*) FROM c"_s),
              u"0"_s);
    // Moving an entry of its own book into 1003, or adding one there, is refused.
    EXPECT_TRUE(asClerk(u"UPDATE underwrite_trades SET l_ztbh = 1003 WHERE L_ID = (SELECT MIN(L_ID) FROM "
                        "underwrite_trades WHERE l_ztbh = 1001)"_s)
                    .contains(u"new row violates row-level security policy"_s));
    EXPECT_TRUE(asClerk(u"INSERT INTO underwrite_trades (l_ztbh, d_rq, l_zqnm, vc_zqdm, vc_zqmc, l_sclb, l_cxs, "
                        "l_ywlb, l_tj, en_je, en_fy, l_sl, vc_jyds, vc_bfzh, vc_memo) VALUES (1003, 20240305, 1, "
                        "'600000', 'x', 1, 1, 4100, 3, 1, 0, 0, '-1', '', '')"_s)
                    .contains(u"new row violates row-level security policy"_s));
    EXPECT_EQ(asClerk(u"SELECT COUNT(*) FROM import_batches WHERE l_ztbh = 1003"_s), u"0"_s);
    EXPECT_EQ(asClerk(u"SELECT COUNT(*) FROM entry_history WHERE l_ztbh = 1003"_s), u"0"_s);
    EXPECT_EQ(asOwner(u"SELECT COUNT(*) FROM underwrite_trades WHERE l_ztbh = 1003"_s), before);
    EXPECT_EQ(asOwner(u"SELECT COUNT(*) FROM underwrite_trades WHERE l_ztbh = 1001"_s), u"800"_s);
}

TEST_F(DeployedServer, aDeskRoleCannotForgeTheStampsOrTheHistory)
{
    const QString id = asOwner(u"SELECT MAX(L_ID) FROM underwrite_trades WHERE l_ztbh = 1002"_s);
    const QString denied = u"permission denied for table"_s;
    for (const QString &forged :
         {u"UPDATE underwrite_trades SET vc_changer = 'admin' WHERE L_ID = %1"_s,
          u"UPDATE underwrite_trades SET l_revision = 0 WHERE L_ID = %1"_s,
          u"UPDATE underwrite_trades SET d_changed = '2000-01-01 00:00:00' WHERE L_ID = %1"_s,
          u"INSERT INTO underwrite_trades (l_ztbh, d_rq, l_zqnm, vc_zqdm, vc_zqmc, l_sclb, l_cxs, l_ywlb, l_tj, en_je, "
          "en_fy, l_sl, vc_jyds, vc_bfzh, vc_memo, vc_creator) VALUES (1002, 20240305, 1, '600000', 'x', 1, 1, 4100, "
          "3, 1, 0, 0, '-1', '', '', 'admin')"_s,
          u"UPDATE import_batches SET vc_user = 'admin'"_s,
          u"INSERT INTO entry_history (l_entry, l_ztbh, d_time, vc_user, l_action) VALUES (%1, 1002, "
          "'2000-01-01 00:00:00', 'admin', 3)"_s,
          u"UPDATE entry_history SET vc_user = 'admin' WHERE l_entry = %1"_s,
          u"DELETE FROM entry_history WHERE l_entry = %1"_s, u"TRUNCATE entry_history"_s}) {
        const QString answer = asClerk(forged.contains(u"%1"_s) ? forged.arg(id) : forged);
        EXPECT_TRUE(answer.contains(denied)) << forged.toStdString() << ": " << answer.toStdString();
    }
    // Not even the owner changes the history.
    EXPECT_TRUE(asOwner(u"DELETE FROM entry_history"_s).contains(u"修改记录不能修改或删除"_s));

    // A change of the clerk's own: the server stamps it and writes its history.
    const QString revision = asOwner(u"SELECT l_revision FROM underwrite_trades WHERE L_ID = %1"_s.arg(id));
    EXPECT_EQ(asClerk(u"UPDATE underwrite_trades SET vc_memo = '手改' WHERE L_ID = %1"_s.arg(id)), QString());
    EXPECT_EQ(asOwner(u"SELECT vc_changer || ' ' || (l_revision - %1) FROM underwrite_trades WHERE L_ID = %2"_s.arg(
                  revision, id)),
              u"clerk 1"_s);
    EXPECT_EQ(asOwner(u"SELECT vc_user || ' ' || l_action || ' ' || vc_new FROM entry_history WHERE l_entry = %1 "
                      "ORDER BY L_ID DESC LIMIT 1"_s.arg(id)),
              u"clerk 2 { \"vc_memo\" : \"手改\" }"_s);
    // The history of the clerk's books is the clerk's to read: the demo's insert, this change.
    EXPECT_EQ(asClerk(u"SELECT string_agg(l_action::text, ' ' ORDER BY L_ID) FROM entry_history WHERE l_entry = %1"_s
                          .arg(id)),
              u"1 2"_s);
}
