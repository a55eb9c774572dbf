#include "DemoData.h"
#include "Migrations.h"
#include "ServiceError.h"
#include "ServiceRegistry.h"
#include "Session.h"

#include "RowsetXml.h"

#include "ServiceFixture.h"

#include <QSqlQuery>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

qint64 scalar(const Session &s, const QString &sql)
{
    QSqlQuery q = s.prepare(sql);
    Session::exec(q);
    return q.next() ? q.value(0).toLongLong() : -1;
}

} // namespace

TEST(MigrationsTest, aNewDatabaseGetsEveryStepOnceAndIsLeftAloneAfterwards)
{
    QTemporaryDir dir;
    const DatabaseUrl url = DatabaseUrl::sqlite(dir.filePath(u"sub/new.sqlite"_s));
    {
        Session s(url, u"admin"_s, Session::Open::Create);
        EXPECT_EQ(Migrations::currentVersion(s), Migrations::latestVersion());
        EXPECT_EQ(scalar(s, u"SELECT COUNT(*) FROM schema_migrations"_s), Migrations::latestVersion());
        EXPECT_EQ(scalar(s, u"SELECT COUNT(*) FROM markets"_s), 4);
    }
    Session again(url, u"admin"_s);
    EXPECT_EQ(Migrations::apply(again), 0);
    EXPECT_EQ(scalar(again, u"SELECT COUNT(*) FROM markets"_s), 4);
}

TEST(MigrationsTest, aFileThatIsNoDatabaseIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"bad.sqlite"_s);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    try {
        Session s(DatabaseUrl::sqlite(path), u"admin"_s, Session::Open::Create);
        ADD_FAILURE() << "opened";
    } catch (const ServiceError &e) {
        EXPECT_EQ(e.message(), u"数据库操作失败：文件不是数据库，或已损坏（file is not a database）"_s);
    }
}

TEST(DemoDataTest, loadsTheDemoOnceAndAgainHarmlessly)
{
    QTemporaryDir dir;
    Session s(DatabaseUrl::sqlite(dir.filePath(u"demo.sqlite"_s)), u"someone"_s, Session::Open::Create);
    const DemoData::Counts first = DemoData::load(s, u"someone"_s);
    EXPECT_GE(first.securities, 2000);
    EXPECT_GE(first.counterparties, 50);
    EXPECT_GT(first.entries, 0);
    const qint64 entries = scalar(s, u"SELECT COUNT(*) FROM underwrite_trades"_s);
    EXPECT_EQ(entries, first.entries);

    const DemoData::Counts second = DemoData::load(s, u"someone"_s);
    EXPECT_EQ(second.entries, 0);
    EXPECT_EQ(scalar(s, u"SELECT COUNT(*) FROM underwrite_trades"_s), entries);
    EXPECT_EQ(scalar(s, u"SELECT COUNT(*) FROM securities"_s), first.securities);

    EXPECT_EQ(scalar(s, u"SELECT COUNT(*) FROM account_books WHERE l_ztbh IN (1001, 1002, 1003)"_s), 3);
    EXPECT_EQ(
        scalar(
            s,
            u"SELECT COUNT(*) FROM own_accounts WHERE l_ztbh = 1001 AND vc_zh IN ('B881001001', '08991001002', 'A1001003')"_s),
        3);
    for (int market : {1, 2, 3, 52})
        EXPECT_GT(scalar(s, u"SELECT COUNT(*) FROM securities WHERE l_sclb = %1"_s.arg(market)), 0) << market;
    EXPECT_EQ(scalar(s, u"SELECT COUNT(*) FROM securities WHERE l_sclb = 52 AND l_zqlb = 2 AND l_zqlbmx1 = 4"_s), 1);
    for (int length : {6, 7, 9})
        EXPECT_GT(scalar(s, u"SELECT COUNT(*) FROM securities WHERE length(vc_isin) = %1"_s.arg(length)), 0) << length;
    for (int type = 4100; type <= 4107; ++type)
        EXPECT_GE(scalar(s, u"SELECT COUNT(*) FROM underwrite_trades WHERE l_ywlb = %1"_s.arg(type)), 100) << type;

    struct Grant
    {
        QString user;
        int book;
        qint64 grant; // -1: no entry
    };
    for (const Grant &g : {Grant{u"admin"_s, 1001, 3}, Grant{u"admin"_s, 1003, 3}, Grant{u"clerk"_s, 1001, 1},
                           Grant{u"clerk"_s, 1002, 1}, Grant{u"clerk"_s, 1003, -1}, Grant{u"auditor"_s, 1002, 0},
                           Grant{u"someone"_s, 1003, 3}}) {
        QSqlQuery q = s.prepare(u"SELECT l_grant FROM book_grants WHERE vc_user = ? AND l_ztbh = ?"_s);
        q.bindValue(0, g.user);
        q.bindValue(1, g.book);
        Session::exec(q);
        EXPECT_EQ(q.next() ? q.value(0).toLongLong() : -1, g.grant) << g.user.toStdString() << g.book;
    }

    // Entries lie in the 90 days up to the database date, and the list service shows them.
    const QDate today = s.databaseNow().date();
    const QString params = uR"(<Param fundid="1001" ksrq="%1" jsrq="%2" zqnm=""/>)"_s.arg(
        today.addDays(-89).toString(u"yyyy-MM-dd"_s), today.toString(u"yyyy-MM-dd"_s));
    RecordsetPtr rows;
    QString error;
    const int n = ServiceRegistry::standard().run(s, u"UnderwriteTrade_List"_s, params, rows, error);
    EXPECT_EQ(error, QString());
    EXPECT_EQ(n, scalar(s, u"SELECT COUNT(*) FROM underwrite_trades WHERE l_ztbh = 1001"_s));
}

TEST(DemoDataTest, isTheSameOnEveryLoad)
{
    QTemporaryDir dir;
    auto fingerprint = [&](const QString &name) {
        Session s(DatabaseUrl::sqlite(dir.filePath(name)), u"admin"_s, Session::Open::Create);
        DemoData::load(s, u"admin"_s);
        QSqlQuery q = s.prepare(
            u"SELECT l_ztbh, d_rq, l_zqnm, l_ywlb, l_tj, en_je, vc_jyds, vc_bfzh FROM underwrite_trades ORDER BY L_ID"_s);
        Session::exec(q);
        QStringList rows;
        while (q.next()) {
            QStringList r;
            for (int i = 0; i < 8; ++i)
                r.append(q.value(i).toString());
            rows.append(r.join(u'|'));
        }
        return rows;
    };
    const QStringList a = fingerprint(u"a.sqlite"_s);
    EXPECT_EQ(a, fingerprint(u"b.sqlite"_s));
    EXPECT_FALSE(a.isEmpty());
}

TEST(DemoDataTest, namesNoRealInstitution)
{
    // Firms a demo name could be mistaken for: fund companies, banks, brokers, issuers.
    const QStringList real = {u"华夏"_s, u"中信"_s, u"招商"_s,     u"平安"_s,   u"国泰"_s,   u"民生"_s, u"光大"_s,
                              u"广发"_s, u"浦发"_s, u"兴业"_s,     u"海通"_s,   u"申万"_s,   u"中金"_s, u"南方"_s,
                              u"博时"_s, u"嘉实"_s, u"天弘"_s,     u"华泰"_s,   u"易方达"_s, u"工商"_s, u"建设"_s,
                              u"农业"_s, u"交通"_s, u"中国银行"_s, u"汇添富"_s, u"富国"_s,   u"鹏华"_s, u"长江"_s,
                              u"东方"_s, u"国信"_s, u"银河"_s,     u"宁德"_s,   u"茅台"_s,   u"万科"_s};
    QTemporaryDir dir;
    Session s(DatabaseUrl::sqlite(dir.filePath(u"demo.sqlite"_s)), u"admin"_s, Session::Open::Create);
    DemoData::load(s, u"admin"_s);
    QStringList names;
    for (const QString &sql : {u"SELECT vc_ztmc FROM account_books"_s, u"SELECT vc_zqmc FROM securities"_s,
                               u"SELECT vc_name FROM counterparties"_s, u"SELECT vc_zhmc FROM own_accounts"_s,
                               u"SELECT DISTINCT vc_zqmc FROM underwrite_trades"_s}) {
        QSqlQuery q = s.prepare(sql);
        Session::exec(q);
        while (q.next())
            names.append(q.value(0).toString());
    }
    EXPECT_GT(names.size(), 3000);
    QStringList found;
    for (const QString &name : names) {
        for (const QString &firm : real) {
            if (name.contains(firm))
                found.append(name);
        }
    }
    EXPECT_EQ(found, QStringList());
}
