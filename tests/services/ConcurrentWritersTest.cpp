#include "ServiceFixture.h"

#include "ServiceError.h"
#include "ServiceRegistry.h"

#include <QElapsedTimer>

#include <sqlite3.h>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

QString importOf(int items, const QString &memo)
{
    QString text = u"<Param ztbh=\"1001\" >"_s;
    for (int i = 0; i < items; ++i)
        text +=
            uR"(<Item date="20240305" zqnm="1" zqdm="600000" zqmc="岚屿银行" sclb="1" cxs="1" ywlb="4100" tj="3" jsfs="1" je="%1" fy="0" sl="0" jyds="-1" bfzh="" memo="%2"/>)"_s
                .arg(i + 1)
                .arg(memo);
    return text + u"</Param>"_s;
}

const QString kAdd =
    uR"(<Param ywlb="4100" ztbh="1001" date="2024-03-05" zqnm="1" zqmc="x" fy="0" sl="0" je="1" cxs="1" tj="3" jsfs="" bfzh="" jyds="-1" memo=""/>)"_s;

} // namespace

class ConcurrentWriters : public ServiceFixture
{};

TEST_F(ConcurrentWriters, twoImportsStartedTogetherBothLand)
{
    constexpr int kItems = 4000;
    constexpr int kRounds = 3;
    for (int round = 0; round < kRounds; ++round) {
        std::atomic<int> ready{0};
        struct Outcome
        {
            int code = 0;
            QString error;
        } outcomes[2];
        auto desk = [&](int n) {
            // Each desk its own connection, on its own thread.
            Session own(DatabaseUrl::sqlite(databaseFile()), u"admin"_s);
            const QString text = importOf(kItems, u"desk%1"_s.arg(n));
            ++ready;
            while (ready < 2)
                std::this_thread::yield();
            RecordsetPtr rows;
            outcomes[n].code =
                ServiceRegistry::standard().run(own, u"UnderwriteTrade_Import"_s, text, rows, outcomes[n].error);
        };
        std::thread a(desk, 0);
        std::thread b(desk, 1);
        a.join();
        b.join();
        for (const Outcome &o : outcomes) {
            EXPECT_EQ(o.error, QString()) << "round " << round;
            EXPECT_EQ(o.code, kItems) << "round " << round;
        }
    }
    EXPECT_EQ(countRows(u"underwrite_trades"_s), 2 * kItems * kRounds);
    EXPECT_EQ(countRows(u"import_batches"_s), 2 * kRounds);
}

TEST_F(ConcurrentWriters, onlyAWaitLongerThanTheTimeoutSaysTheDatabaseIsBusy)
{
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(databaseFile().toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    session().setBusyTimeout(300);
    QElapsedTimer waited;
    waited.start();
    const Answer refused = call(u"UnderwriteTrade_Add"_s, kAdd);
    EXPECT_GE(waited.elapsed(), 250);
    EXPECT_EQ(refused.code, -1);
    EXPECT_EQ(refused.error, u"数据库正忙，请稍后重试"_s);
    EXPECT_EQ(call(u"UnderwriteTrade_Import"_s, importOf(2, u"x"_s)).error, u"数据库正忙，请稍后重试"_s);
    // Readers go on while a writer holds the lock.
    const Answer list =
        call(u"UnderwriteTrade_List"_s, uR"(<Param fundid="1001" ksrq="2024-03-01" jsrq="2024-03-31" zqnm=""/>)"_s);
    EXPECT_EQ(list.error, QString());

    // A writer that lets go within the timeout is waited for. The clock starts before
    // the other writer's: however late this thread gets to the change, it cannot end
    // before the lock is let go.
    session().setBusyTimeout(10000);
    waited.restart();
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    const Answer added = call(u"UnderwriteTrade_Add"_s, kAdd);
    const qint64 elapsed = waited.elapsed();
    release.join();
    sqlite3_close(other);
    EXPECT_EQ(added.error, QString());
    EXPECT_GT(added.code, 0);
    EXPECT_GE(elapsed, 300);
    EXPECT_EQ(countRows(u"underwrite_trades"_s), 1);
}

// The same on PostgreSQL: a change waits for another connection's lock up to the
// timeout, then says the database is busy; other refusals say what they are.
using PostgresWriters = BackendFixture;

TEST_P(PostgresWriters, aLockHeldLongerThanTheTimeoutSaysTheDatabaseIsBusy)
{
    const qint64 id = addEntry(kAdd);
    const QString edit = QString(kAdd).replace(u"<Param "_s, u"<Param id=\"%1\" "_s.arg(id));
    Session &other = owner();
    other.begin();
    other.execDirect(u"UPDATE underwrite_trades SET vc_memo = '另一处' WHERE L_ID = %1"_s.arg(id));

    session().setBusyTimeout(300);
    QElapsedTimer waited;
    waited.start();
    const Answer refused = call(u"UnderwriteTrade_Edit"_s, edit);
    EXPECT_GE(waited.elapsed(), 250);
    EXPECT_EQ(refused.error, u"数据库正忙，请稍后重试"_s);
    EXPECT_EQ(call(u"UnderwriteTrade_Del"_s, u"<Param id=\"%1\" />"_s.arg(id)).error, u"数据库正忙，请稍后重试"_s);

    // Let go within the timeout, and the change is waited for (by a desk on a thread
    // of its own: a connection stays on the thread that opened it). The lock is held
    // until the desk's change waits for it, and a while longer: signing in may take
    // any time on a loaded machine.
    QString error;
    qint64 elapsed = 0;
    std::thread desk([&] {
        Session own(DatabaseUrl::parse(urlOf(u"admin"_s)), u"admin"_s);
        RecordsetPtr rows;
        QElapsedTimer clock;
        clock.start();
        ServiceRegistry::standard().run(own, u"UnderwriteTrade_Edit"_s, edit, rows, error);
        elapsed = clock.elapsed();
    });
    QElapsedTimer untilBlocked;
    untilBlocked.start();
    bool blocked = false;
    while (!(blocked = scalar(u"SELECT COUNT(*) FROM pg_locks WHERE NOT granted"_s).toInt() > 0)
           && untilBlocked.elapsed() < 60000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    other.commit();
    desk.join();
    EXPECT_TRUE(blocked) << "the desk's change never waited for the lock";
    EXPECT_EQ(error, QString());
    EXPECT_GE(elapsed, 300);
    // The other connection's change counts as one too: the database counts them.
    EXPECT_EQ(scalar(u"SELECT l_revision FROM underwrite_trades WHERE L_ID = %1"_s.arg(id)).toInt(), 2);
}

TEST_P(PostgresWriters, aRefusalOfTheServerIsNotTakenForABusyDatabase)
{
    // A role outside the desks' group: its statements are refused (SQLSTATE 42501).
    asOwner(u"DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'nogrants') THEN "
            "CREATE ROLE nogrants LOGIN; END IF; END $$"_s);
    QString error;
    try {
        Session nogrants(DatabaseUrl::parse(urlOf(u"nogrants"_s)), QString());
    } catch (const ServiceError &e) {
        error = e.message();
    }
    EXPECT_TRUE(error.startsWith(u"数据库操作失败："_s)) << error.toStdString();
    EXPECT_TRUE(error.contains(u"permission denied"_s)) << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, PostgresWriters, ::testing::Values(Backend::Postgres), BackendName);
