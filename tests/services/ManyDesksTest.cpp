// Several desks at once on one book, each a process of its own (desk_worker): imports,
// adds, changes and deletes, and in every round all of them saving a change of one
// entry that each loaded before any saved. Whatever each desk says it did must be in
// the database, exactly; of each round's changes of the shared entry one is made and
// the others are refused as changed meanwhile; no call fails otherwise.
#include "ServiceFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The totals below follow from these three: 4 desks times 6 rounds times 250 items make 6000
// imported rows. The workers get rounds and items as arguments, so both sides count alike.
constexpr int kDesks = 4;
constexpr int kRounds = 6;
constexpr int kItems = 250;

// What one desk claims to have done, collected from its output and later held against the
// database.
struct Report
{
    // Identifiers of the import batches, one for each round.
    QStringList batches;
    // Memos of the entries the desk added singly and left in place.
    QStringList alive;
    int sharedMade = 0;
    int sharedRefused = 0;
    int ops = 0;
    // Lines of no known kind; the test requires this list to be empty.
    QStringList failures;
};

// Sorts the lines by their first word. "shared 2 4" gives sharedMade 2 and sharedRefused 4, and a
// text that is no number becomes 0, which the sums checked later expose. An unknown word lands in
// failures, so an unexpected message from a worker fails the test instead of being dropped.
Report readReport(const QString &output)
{
    Report r;
    for (const QString &line : output.split(u'\n', Qt::SkipEmptyParts)) {
        const QString word = line.section(u' ', 0, 0);
        const QString rest = line.section(u' ', 1);
        if (word == u"batch"_s)
            r.batches.append(rest);
        else if (word == u"alive"_s)
            r.alive.append(rest);
        else if (word == u"shared"_s) {
            r.sharedMade = rest.section(u' ', 0, 0).toInt();
            r.sharedRefused = rest.section(u' ', 1, 1).toInt();
        } else if (word == u"ops"_s)
            r.ops = rest.toInt();
        else if (word != u"ready"_s && word != u"loaded"_s)
            r.failures.append(line);
    }
    return r;
}

} // namespace

class ManyDesks : public BackendFixture
{
protected:
    // The same name serves as role, user and creator of rows. The check of vc_changer cuts off its
    // first four letters to get the number, so the prefix must keep that length.
    QString deskName(int desk) const { return u"desk%1"_s.arg(desk); }

    // Every value of one column of a plain SELECT of the test's own, in order.
    QStringList column(const QString &select)
    {
        QSqlQuery q = owner().prepare(select);
        Session::exec(q);
        QStringList values;
        while (q.next())
            values.append(q.value(0).toString());
        return values;
    }
};

TEST_P(ManyDesks, noWriteIsLostAndNoChangeOverwritesAnother)
{
    for (int desk = 1; desk <= kDesks; ++desk) {
        const QString name = deskName(desk);
        if (backend() == Backend::Postgres)
            addRole(name);
        exec({u"INSERT INTO users VALUES ('%1', '柜台%1', 't', 't', 't', 't')"_s.arg(name),
              u"INSERT INTO book_grants VALUES ('%1', 1001, 3, 't', 't', 't', 't')"_s.arg(name)});
    }
    // Made by the fixture's user and not by a desk, so it appears in no desk's list of rows;
    // expectedRows starts at 1 to count it.
    const qint64 shared = addEntry(
        uR"(<Param ywlb="4100" ztbh="1001" date="2024-06-03" zqnm="1" zqmc="x" fy="0" sl="0" je="1" cxs="1" tj="3" jsfs="" bfzh="" jyds="-1" memo="共用"/>)"_s);

    QElapsedTimer clock;
    clock.start();
    // Held by pointer because a QProcess can be neither copied nor moved. If an ASSERT leaves the
    // test early, their destructors end the workers still running.
    std::vector<std::unique_ptr<QProcess>> desks;
    for (int desk = 1; desk <= kDesks; ++desk) {
        auto p = std::make_unique<QProcess>();
        // On PostgreSQL each desk is the role it signs in as; on SQLite it names itself.
        const QString user = backend() == Backend::Postgres ? u"-"_s : deskName(desk);
        // The worker takes its arguments by position: database, user, desk number, rounds, items,
        // shared entry.
        p->start(QCoreApplication::applicationDirPath() + u"/desk_worker"_s,
                 {urlOf(deskName(desk)), user, QString::number(desk), QString::number(kRounds), QString::number(kItems),
                  QString::number(shared)});
        ASSERT_TRUE(p->waitForStarted()) << p->errorString().toStdString();
        desks.push_back(std::move(p));
    }
    // No desk gets its go before each has reported ready. The wait also ends when a process stops,
    // so a worker that dies shows its error output here instead of hanging the test.
    for (auto &p : desks) {
        while (!p->canReadLine() && p->state() == QProcess::Running)
            p->waitForReadyRead(1000);
        ASSERT_EQ(p->readLine(), QByteArray("ready\n")) << p->readAllStandardError().toStdString();
    }
    for (auto &p : desks)
        p->write("go\n");
    // No desk is told to save until each has loaded, so within a round they all hold the same
    // revision. The next line read from a worker must be "loaded", hence it may print its results
    // only after the last round's.
    for (int round = 0; round < kRounds; ++round) {
        for (auto &p : desks) {
            while (!p->canReadLine() && p->state() == QProcess::Running)
                p->waitForReadyRead(1000);
            ASSERT_EQ(p->readLine(), QByteArray("loaded\n")) << "round " << round;
        }
        for (auto &p : desks)
            p->write("save\n");
    }
    std::vector<Report> reports;
    for (auto &p : desks) {
        // Up to five minutes for each worker; what is left in its output is the report.
        ASSERT_TRUE(p->waitForFinished(300000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        reports.push_back(readReport(QString::fromUtf8(p->readAllStandardOutput())));
    }
    const qint64 elapsed = clock.elapsed();

    int ops = 0;
    int made = 0;
    int refused = 0;
    qsizetype lost = 0;
    qsizetype expectedRows = 1;
    for (int desk = 1; desk <= kDesks; ++desk) {
        // Desks count from 1, the reports from 0.
        const Report &r = reports[size_t(desk - 1)];
        const QString name = deskName(desk);
        EXPECT_EQ(r.failures, QStringList()) << name.toStdString();
        EXPECT_EQ(r.batches.size(), kRounds) << name.toStdString();
        ops += r.ops;
        made += r.sharedMade;
        refused += r.sharedRefused;
        EXPECT_EQ(r.sharedMade + r.sharedRefused, kRounds) << name.toStdString();
        // With 6 rounds this is 36 + 3 = 39 service calls for each desk.
        EXPECT_EQ(r.ops, kRounds * 6 + kRounds / 2) << name.toStdString();

        // What the desk wrote and left, and nothing else.
        QStringList expected = r.alive;
        for (qsizetype round = 0; round < r.batches.size(); ++round) {
            for (int k = 0; k < kItems; ++k)
                expected.append(u"d%1-i%2-%3"_s.arg(desk).arg(round).arg(k));
        }
        QStringList found = column(u"SELECT vc_memo FROM underwrite_trades WHERE vc_creator = '%1'"_s.arg(name));
        // Sorted, the lists compare without regard to order but with duplicates, so a row written
        // twice fails as surely as a missing one. The binary search below needs the sorted found
        // too.
        expected.sort();
        found.sort();
        EXPECT_EQ(found, expected) << name.toStdString();
        for (const QString &memo : std::as_const(expected))
            lost += !std::binary_search(found.cbegin(), found.cend(), memo);
        expectedRows += expected.size();

        QStringList batches =
            column(u"SELECT L_ID FROM import_batches WHERE vc_user = '%1' AND l_count = %2"_s.arg(name).arg(kItems));
        QStringList reported = r.batches;
        batches.sort();
        reported.sort();
        EXPECT_EQ(batches, reported) << name.toStdString();
    }
    // Counts the whole table, which also catches rows under a creator that is none of the desks.
    EXPECT_EQ(countRows(u"underwrite_trades"_s), expectedRows);
    EXPECT_EQ(lost, 0);
    // Every change of the shared entry counted once: none overwrote another unseen.
    EXPECT_EQ(scalar(u"SELECT l_revision FROM underwrite_trades WHERE L_ID = %1"_s.arg(shared)).toInt(), made);
    // One winner in each of 6 rounds makes 6 changes, and the other three desks make 18 refusals.
    EXPECT_EQ(made, kRounds);
    EXPECT_EQ(refused, kRounds * (kDesks - 1));
    const QString memo = scalar(u"SELECT vc_memo FROM underwrite_trades WHERE L_ID = %1"_s.arg(shared)).toString();
    const QString changer =
        scalar(u"SELECT vc_changer FROM underwrite_trades WHERE L_ID = %1"_s.arg(shared)).toString();
    // Memo and changer must come from the same save: if desk3 changed the entry last, the memo
    // starts with d3-s.
    EXPECT_TRUE(memo.startsWith(u"d"_s + changer.mid(4) + u"-s"_s))
        << memo.toStdString() << " " << changer.toStdString();

    const QString summary = u"%1: %2 desks, %3 service calls, %4 rows, shared entry changed %5 times and %6 changes "
                            "refused, %7 writes lost, %8 ms"_s.arg(QString::fromStdString(BackendName({GetParam(), 0})))
                                .arg(kDesks)
                                .arg(ops)
                                .arg(expectedRows)
                                .arg(made)
                                .arg(refused)
                                .arg(lost)
                                .arg(elapsed);
    std::printf("%s\n", summary.toUtf8().constData());
    // Puts the summary into the test report as well as on the console.
    RecordProperty("summary", summary.toStdString());
}

INSTANTIATE_ON_BOTH_BACKENDS(ManyDesks);
