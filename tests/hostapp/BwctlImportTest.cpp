// bwctl import, run as a separate process on demo databases in a temporary folder:
// the check of every row, the import of a full sheet in one transaction, and an import
// killed on its way, which must leave nothing behind.
#include "TestWorkbook.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <map>

using namespace Qt::StringLiterals;

void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

constexpr int kFullSheetRows = 65534;
constexpr int kMinutes = 60000;

struct Outcome
{
    int exitCode = -1;
    QString out;
    QString err;
};

QString bwctlPath()
{
    return QCoreApplication::applicationDirPath() + u"/bwctl"_s;
}

Outcome bwctl(const QStringList &args)
{
    QProcess process;
    process.start(bwctlPath(), args);
    process.closeWriteChannel();
    Outcome run;
    if (!process.waitForFinished(10 * kMinutes) || process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "bwctl did not finish: " << process.errorString().toStdString();
        return run;
    }
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// A row of the demo data's book 1001 that passes every check.
TestRow entry(const std::map<int, QVariant> &changes = {})
{
    TestRow r = {QDate(2019, 5, 6),
                 QVariant(),
                 u"600000"_s,
                 u"岚屿科技"_s,
                 u"上海"_s,
                 u"主承销商"_s,
                 u"承销缴款"_s,
                 u"网下"_s,
                 u"券款对付"_s,
                 2500.0,
                 0.0,
                 100.0,
                 u"岚屿证券股份有限公司"_s,
                 u"B881001001"_s,
                 u"命令行导入"_s};
    for (const auto &[column, value] : changes)
        r[column] = value;
    return r;
}

// The full sheet: 65,534 data rows under the title, one item each, over 700 securities.
const QString &fullSheet()
{
    static QTemporaryDir dir;
    static const QString file = [] {
        const QString path = dir.filePath(u"full.xlsx"_s);
        static const QStringList types = {u"承销缴款"_s, u"分销卖出"_s, u"确认承销收益"_s, u"承销转入"_s};
        const bool written = WriteTestWorkbook(path, kFullSheetRows + 1, [](int r) -> TestRow {
            if (r == 0)
                return ImportTitleRow();
            const int i = r - 1;
            return entry({{0, QDate(2019, 1, 1).addDays(i % 365)},
                          {2, QString::number(600000 + i % 700)},
                          {6, types[i % types.size()]},
                          {9, 1000.0 + i * 0.25},
                          {10, double(i % 50)},
                          {12, i % 2 ? QVariant(u"岚屿证券股份有限公司"_s) : QVariant()},
                          {14, u"整表导入%1"_s.arg(i)}});
        });
        return written ? path : QString();
    }();
    return file;
}

class BwctlImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_database = m_dir.filePath(u"book.sqlite"_s);
        const Outcome init = bwctl({u"init-db"_s, u"--demo"_s, u"--database"_s, url(), u"--user"_s, u"admin"_s});
        ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
    }

    QString url() const { return u"sqlite:"_s + m_database; }

    QStringList importArgs(const QString &file, const QStringList &more = {}) const
    {
        return QStringList{u"import"_s, u"--book"_s, u"1001"_s, file} + more
               + QStringList{u"--database"_s, url(), u"--user"_s, u"admin"_s};
    }

    QString workbook(const QList<TestRow> &rows)
    {
        QList<TestRow> sheet{ImportTitleRow()};
        sheet += rows;
        const QString file = m_dir.filePath(u"import%1.xlsx"_s.arg(++m_files));
        EXPECT_TRUE(WriteTestWorkbook(file, sheet));
        return file;
    }

    // One value of a query on the database, read with a connection of the test's own.
    QVariant scalar(const QString &sql) const
    {
        QVariant value;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"check"_s);
            db.setDatabaseName(m_database);
            if (!db.open()) {
                ADD_FAILURE() << db.lastError().text().toStdString();
            } else {
                QSqlQuery q(db);
                if (q.exec(sql) && q.next())
                    value = q.value(0);
                else
                    ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
            }
        }
        QSqlDatabase::removeDatabase(u"check"_s);
        return value;
    }

    int entries(const QString &where = u"1 = 1"_s) const
    {
        return scalar(u"SELECT COUNT(*) FROM underwrite_trades WHERE l_ztbh = 1001 AND "_s + where).toInt();
    }

    QTemporaryDir m_dir;
    QString m_database;
    int m_files = 0;
};

TEST_F(BwctlImport, checkListsEveryBadRowWithItsTextAndSendsNothing)
{
    const QString file = workbook({
        entry(),
        entry({{6, u"承销"_s}}),
        entry(),
        entry({{3, QVariant()}}),
        entry({{2, u"810001"_s}, {3, u"北交定转01"_s}, {4, u"北交所"_s}, {7, u"上交所"_s}}),
        entry({{9, u"abc"_s}}),
        entry(),
        entry({{0, u"坏日期"_s}}),
        entry(),
    });
    const int before = entries();
    const Outcome check = bwctl(importArgs(file, {u"--check"_s}));
    EXPECT_EQ(check.exitCode, 1) << check.err.toStdString();
    EXPECT_EQ(check.out, u"第3行[类型]列不正确，请先检查[类型]列内容\n"
                         "第4行[证券名称]列为空，请检查[证券名称]\n"
                         "第6行[途径]列不正确，北交所目前只支持网下分销\n"
                         "第7行：无法将String类型的值“abc”转换为浮点数\n"
                         "第9行[发生日期]列不正确，请检查[发生日期]列内容\n"_s);
    EXPECT_TRUE(check.err.contains(u"检查完成：5行有错误"_s)) << check.err.toStdString();
    EXPECT_EQ(entries(), before);

    const Outcome good = bwctl(importArgs(workbook({entry(), entry()}), {u"--check"_s}));
    EXPECT_EQ(good.exitCode, 0) << good.err.toStdString();
    EXPECT_EQ(good.out, QString());
    EXPECT_EQ(entries(), before);
}

TEST_F(BwctlImport, importStopsAtTheFirstBadRowAsTheScreenDoes)
{
    const int before = entries();
    const Outcome run =
        bwctl(importArgs(workbook({entry(), entry({{5, u"承销商"_s}}), entry({{6, u"承销"_s}})}), {u"--yes"_s}));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, QString());
    EXPECT_TRUE(run.err.contains(u"导入承分销数据：第3行[承分销]列不正确，请检查[承分销]列内容\n"_s))
        << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(u"第4行"_s));
    EXPECT_EQ(entries(), before);
}

TEST_F(BwctlImport, alreadyImportedDayNeedsYes)
{
    // Entries of the account date, today.
    const QDate today = QDate::currentDate();
    const QString file = workbook({entry({{0, today}})});
    const Outcome first = bwctl(importArgs(file, {u"--yes"_s}));
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_EQ(first.out, u"已导入1条承分销数据\n"_s);
    // The batch record names the file the entries came from.
    EXPECT_EQ(scalar(u"SELECT vc_file FROM import_batches ORDER BY L_ID DESC"_s).toString(),
              QFileInfo(file).fileName());
    const int before = entries();

    const Outcome refused = bwctl(importArgs(file));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(u"当前日期已经存在承分销数据，确认是否导入？"_s)) << refused.err.toStdString();
    EXPECT_EQ(entries(), before);

    const Outcome again = bwctl(importArgs(file, {u"--yes"_s}));
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(entries(), before + 1);
}

TEST_F(BwctlImport, refusesWhatItCannotRun)
{
    const Outcome noBook = bwctl({u"import"_s, workbook({entry()}), u"--database"_s, url()});
    EXPECT_EQ(noBook.exitCode, 1);
    EXPECT_TRUE(noBook.err.contains(u"缺少账套（--book N）"_s)) << noBook.err.toStdString();
    const Outcome missing = bwctl(importArgs(m_dir.filePath(u"nowhere.xlsx"_s), {u"--yes"_s}));
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(u"nowhere.xlsx"_s)) << missing.err.toStdString();
}

TEST_F(BwctlImport, fullSheetLandsInOneTransaction)
{
    ASSERT_FALSE(fullSheet().isEmpty());
    const int before = entries();
    const Outcome run = bwctl(importArgs(fullSheet(), {u"--yes"_s}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, u"已导入65534条承分销数据\n"_s);
    EXPECT_EQ(entries(), before + kFullSheetRows);
    const QString imported = u"vc_memo LIKE '整表导入%'"_s;
    EXPECT_EQ(entries(imported), kFullSheetRows);
    // Written at one moment by one call: one transaction.
    EXPECT_EQ(scalar(u"SELECT COUNT(DISTINCT d_created) FROM underwrite_trades WHERE "_s + imported).toInt(), 1);
    EXPECT_EQ(entries(imported + u" AND vc_jyds = '100001'"_s), kFullSheetRows / 2);
}

TEST_F(BwctlImport, importKilledHalfwayLeavesNoneOfItsRows)
{
    ASSERT_FALSE(fullSheet().isEmpty());
    const int before = entries();
    const QString wal = m_database + u"-wal"_s;
    const qint64 walBefore = QFileInfo(wal).size();

    QProcess process;
    process.start(bwctlPath(), importArgs(fullSheet(), {u"--yes"_s}));
    ASSERT_TRUE(process.waitForStarted());
    // Wait until the request is sent, then until the service's transaction has written
    // pages of its own, and kill it there.
    QByteArray err;
    QElapsedTimer clock;
    clock.start();
    while (!err.contains("导入承分销数据开始") && process.state() == QProcess::Running
           && clock.elapsed() < 10 * kMinutes) {
        process.waitForReadyRead(100);
        err += process.readAllStandardError();
    }
    ASSERT_TRUE(err.contains("导入承分销数据开始")) << err.toStdString();
    while (QFileInfo(wal).size() <= walBefore && process.state() == QProcess::Running)
        QThread::usleep(200);
    ASSERT_EQ(process.state(), QProcess::Running) << "the import ended before it could be killed";
    process.kill(); // SIGKILL
    ASSERT_TRUE(process.waitForFinished(kMinutes));
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
    EXPECT_GT(QFileInfo(wal).size(), walBefore) << "the transaction had been writing";

    EXPECT_EQ(entries(), before);
    EXPECT_EQ(entries(u"vc_memo LIKE '整表导入%'"_s), 0);
    EXPECT_EQ(scalar(u"PRAGMA integrity_check"_s).toString(), u"ok"_s);
}

} // namespace
