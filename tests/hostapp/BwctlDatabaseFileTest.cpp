// bwctl on a database file it cannot write, as root too: under another user (a file or
// a folder without write permission) and on a read-only mount; and on a disk that
// fills up during an import (a small tmpfs). The mounts are made in a mount namespace
// of the run's own, so they end with it. A case skips with the reason where this
// machine does not let the test do that.
#include "BwctlRun.h"
#include "CaseName.h"
#include "TestWorkbook.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The range runs from 1900 to 2099, so the fixture can take the row count of this one request as
// its baseline.
const QString kList = uR"(<Param fundid="1001" ksrq="1900-01-01" jsrq="2099-12-31" zqnm=""/>)"_s;
const QString kAdd =
    uR"(<Param ywlb="4100" ztbh="1001" date="2024-03-05" zqnm="1" zqmc="" fy="0" sl="0" je="100" cxs="1" tj="3" jsfs="" bfzh="" jyds="-1" memo="只读时新增"/>)"_s;

// An unreadable file gives an empty array, which can't equal the 64 hex digits of a real digest.
QByteArray digestOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

// chmod sets exactly the bits asked for. The umask of the test process plays no part, unlike when
// a file is created.
bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// The lines of bwctl's --rows output that are rows (the first is the title).
qsizetype rowsPrinted(const QString &out)
{
    // Output without lines counts as 0 rows, not -1. A title followed by two entries is three
    // lines and gives 2.
    const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? 0 : lines.size() - 1;
}

// Gives each test a demo database of its own in a temporary folder, the number of entries it
// lists, and a way to run a script with private mounts.
class BwctlDatabaseFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Another user reaches the folders of the test.
        ASSERT_TRUE(setMode(m_dir.path(), 0755));
        // The database gets a subfolder so that a test can take write permission from it, or mount
        // over it, while m_dir itself stays as it is. Nothing here creates the subfolder; init-db
        // is expected to.
        m_books = m_dir.filePath(u"books"_s);
        m_database = m_books + u"/underwrite.sqlite"_s;
        const Outcome init = bwctl({u"init-db"_s, u"--demo"_s, u"--database"_s, url(), u"--user"_s, u"admin"_s});
        ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
        // Listing once while the file is still writable gives the row count that the later runs
        // must reproduce.
        const Outcome list = call(kList);
        ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
        m_entries = rowsPrinted(list.out);
        // With a baseline of 0 the later comparisons would also hold for an empty list.
        ASSERT_GT(m_entries, 0);
    }

    QString url() const { return u"sqlite:"_s + m_database; }
    QStringList callArgs(const QString &service, const QString &params) const
    {
        return {u"call"_s, service, params, u"--rows"_s, u"--database"_s, url(), u"--user"_s, u"admin"_s};
    }
    // Builds on callArgs, which the tests also use directly when bwctl has to run under another
    // user.
    Outcome call(const QString &params) const { return bwctl(callArgs(u"UnderwriteTrade_List"_s, params)); }

    // Runs `script` by sh in a mount namespace of its own (with a user namespace when
    // not root), its arguments after it; empty with `skip` set when the machine allows
    // none.
    static Outcome inMountNamespace(const QString &script, const QStringList &arguments, QString &skip)
    {
        if (QStandardPaths::findExecutable(u"unshare"_s).isEmpty()) {
            skip = u"unshare (util-linux) is not installed"_s;
            return {};
        }
        // Private propagation keeps the mounts made inside from spreading back to the namespace
        // the test runs in.
        QStringList args{u"--mount"_s, u"--propagation"_s, u"private"_s};
        // Mounting needs root's rights. Another user gets them by being mapped to root in a new
        // user namespace, which this option also creates.
        if (::geteuid() != 0)
            args.append(u"--map-root-user"_s);
        // The second sh is the script's $0, so the first of `arguments` arrives as $1.
        args += QStringList{u"sh"_s, u"-c"_s, script, u"sh"_s} + arguments;
        Outcome run = bwctl(args, {}, u"unshare"_s);
        // Exit code 77 is how the scripts here report that a mount failed; a message starting with
        // "unshare:" comes from the tool itself. In other cases `skip` is left alone, so a caller
        // passes it empty and tests it after the call.
        if (run.exitCode == 77 || run.err.startsWith(u"unshare:"_s))
            skip = u"this machine lets the test make no mount of its own: "_s + run.err.trimmed();
        return run;
    }

    QTemporaryDir m_dir;
    QString m_books;
    QString m_database;
    qsizetype m_entries = 0;
};

// One way of keeping another user from writing: the modes for the database and its folder, and the
// words bwctl must give as the cause.
struct OtherUserCase
{
    const char *name;
    mode_t fileMode;
    mode_t folderMode;
    // UTF-8 text that fills the parentheses of the expected error message.
    const char *reason;
};

class BwctlReadOnly : public BwctlDatabaseFile, public ::testing::WithParamInterface<OtherUserCase>
{};

TEST_P(BwctlReadOnly, anotherUserBrowsesAFileItCannotWriteAndIsRefusedWrites)
{
    // Only root can switch to another user without a password, and permission bits don't hold root
    // back, so the test needs both root and the switch.
    if (::geteuid() != 0)
        GTEST_SKIP() << "running as another user needs root; DatabaseFileTest's ReadOnlyDatabase covers this user";
    if (QStandardPaths::findExecutable(u"runuser"_s).isEmpty())
        GTEST_SKIP() << "runuser (util-linux) is not installed";
    // A harmless --help first tells a machine where nobody can't reach the program from a real
    // failure of the calls below.
    const Outcome reach = bwctl({u"-u"_s, u"nobody"_s, u"--"_s, bwctlPath(), u"--help"_s}, {}, u"runuser"_s);
    if (reach.exitCode != 0)
        GTEST_SKIP() << "the user nobody cannot run bwctl here (its folder is closed to it): "
                     << reach.err.toStdString();

    const OtherUserCase &c = GetParam();
    // The modes are changed only now because SetUp has to create and read the database first. The
    // digest is taken after that, so it describes the file that the other user will meet.
    ASSERT_TRUE(setMode(m_database, c.fileMode));
    ASSERT_TRUE(setMode(m_books, c.folderMode));
    const QByteArray digest = digestOf(m_database);
    // HOME points to /tmp because root's own home is usually closed to the user nobody.
    const auto asNobody = [](const QStringList &args) {
        return bwctl(QStringList{u"-u"_s, u"nobody"_s, u"--"_s, bwctlPath()} + args, {{u"HOME"_s, u"/tmp"_s}},
                     u"runuser"_s);
    };

    const Outcome list = asNobody(callArgs(u"UnderwriteTrade_List"_s, kList));
    EXPECT_EQ(list.exitCode, 0) << list.err.toStdString();
    EXPECT_EQ(rowsPrinted(list.out), m_entries);
    const Outcome parties = asNobody(callArgs(u"GetJyds_List"_s, u"<Param lb=\"1\"/>"_s));
    EXPECT_EQ(parties.exitCode, 0) << parties.err.toStdString();
    EXPECT_GT(rowsPrinted(parties.out), 0);

    const Outcome add = asNobody(callArgs(u"UnderwriteTrade_Add"_s, kAdd));
    EXPECT_EQ(add.exitCode, 1);
    // The whole of the error output is compared, so one extra warning would fail the test. The
    // two-argument form of arg fills both places in one pass, and a percent sign in the path can't
    // be taken for a place.
    EXPECT_EQ(add.err, u"result: -1\nerror: 数据库文件“%1”是只读的（%2），只能查看，不能保存修改\n"_s.arg(
                           m_database, QString::fromUtf8(c.reason)));
    EXPECT_EQ(digestOf(m_database), digest);
    // In WAL mode SQLite keeps its log and its shared index in these two files beside the
    // database. Neither the reads nor the refused write may leave one behind.
    EXPECT_FALSE(QFileInfo::exists(m_database + u"-wal"_s));
    EXPECT_FALSE(QFileInfo::exists(m_database + u"-shm"_s));
}

// Root owns the files. In the first case 0644 lets nobody read but not write. In the second 0666
// would allow writing the file, but 0555 on the folder stops a journal from being created beside
// it, so bwctl must treat the database as read-only all the same.
INSTANTIATE_TEST_SUITE_P(Permissions, BwctlReadOnly,
                         ::testing::Values(OtherUserCase{"FileWithoutWritePermission", 0644, 0755, "文件没有写权限"},
                                           OtherUserCase{"FolderWithoutWritePermission", 0666, 0555,
                                                         "所在的文件夹没有写权限"}),
                         caseName);

TEST_F(BwctlDatabaseFile, aDatabaseOnAReadOnlyMountIsBrowsedAndRefusesWrites)
{
    // Beside it a copy of an older schema, which would need an upgrade.
    const QString older = m_books + u"/older.sqlite"_s;
    ASSERT_TRUE(QFile::copy(m_database, older));
    int latest = 0;
    {
        // The inner block ends the life of `db` and `q` before removeDatabase, which must not be
        // called while a connection object or query still uses the name.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"older"_s);
        db.setDatabaseName(older);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(u"SELECT MAX(l_version) FROM schema_migrations"_s) && q.next());
        latest = q.value(0).toInt();
        // Taking out the newest row makes the copy claim the version before it. If the latest is
        // 5, the copy says 4, and the error must name 4 as found and 5 as needed.
        ASSERT_TRUE(q.exec(u"DELETE FROM schema_migrations WHERE l_version = %1"_s.arg(latest)));
        // Leaving WAL mode folds the log into the file and records the new mode in it. The copy
        // can then be opened on the read-only mount, where no -wal or -shm file could be created.
        ASSERT_TRUE(q.exec(u"PRAGMA journal_mode = DELETE"_s));
        // An active statement would keep the connection busy, so it is released before the close.
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(u"older"_s);
    const QByteArray digest = digestOf(m_database);
    // The folder mounted over itself, read-only; each command prints a line of its own
    // after what bwctl printed.
    const QString script = uR"sh(
books=$1; shift
mount --bind "$books" "$books" && mount -o remount,bind,ro "$books" || exit 77
"$1" call UnderwriteTrade_List "$2" --rows --database "$4" --user admin; echo "list $?"
"$1" call UnderwriteTrade_Add "$3" --database "$4" --user admin; echo "add $?"
"$1" call UnderwriteTrade_List "$2" --rows --database "$5" --user admin; echo "older $?"
)sh"_s;
    QString skip;
    // Once `shift` has dropped the folder, the script sees bwctl as $1, the two parameter texts as
    // $2 and $3, and the two database URLs as $4 and $5.
    const Outcome run =
        inMountNamespace(script, {m_books, bwctlPath(), kList, kAdd, url(), u"sqlite:"_s + older}, skip);
    if (!skip.isEmpty())
        GTEST_SKIP() << skip.toStdString();
    const QStringList out = run.out.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(out.contains(u"list 0"_s)) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(out.contains(u"add 1"_s)) << run.out.toStdString();
    EXPECT_TRUE(out.contains(u"older 1"_s)) << run.out.toStdString();
    // The title, the rows and the three lines of the commands.
    EXPECT_EQ(out.size(), m_entries + 4) << run.out.toStdString();
    // The list reports its row count on the error stream, then come the refused add and the
    // refused upgrade. Each arg call fills the lowest-numbered places left: the count takes %1,
    // the two paths %2 and %3, the versions %4 and %5.
    EXPECT_EQ(run.err, u"result: %1\nresult: -1\nerror: 数据库文件“%2”是只读的（所在的磁盘或文件系统是只读的），只能查看，不能保存修改\n"
                       "error: 数据库文件“%3”是只读的（所在的磁盘或文件系统是只读的），它的数据结构是版本%4，本程序需要版本%5，"
                       "无法在只读的文件上升级；请用本程序在能写入的位置打开一次，升级后再使用\n"_s
                           .arg(m_entries)
                           .arg(m_database, older)
                           .arg(latest - 1)
                           .arg(latest));
    EXPECT_EQ(digestOf(m_database), digest);
}

TEST_F(BwctlDatabaseFile, anImportThatFillsTheDiskSaysSoInChineseAndTheBooksStayWhole)
{
    TestWorkbookFolder workbooks;
    QList<TestRow> rows{ImportTitleRow()};
    // The memo alone carries 300 Chinese characters, which are 900 bytes in UTF-8. Over 3000 rows
    // that is about 2.7 MB, far more than the spare 256 KiB. The running number keeps the rows
    // distinct.
    for (int i = 0; i < 3000; ++i)
        rows.append(TestRow{QDate(2019, 5, 6), QVariant(), u"600000"_s, u"岚屿科技"_s, u"上海"_s, u"主承销商"_s, u"承销缴款"_s,
                     u"网下"_s, u"券款对付"_s, 2500.0 + i, 0.0, 100.0, QVariant(), u"B881001001"_s,
                     QString(u"填满磁盘%1"_s.arg(i) + QString(300, QChar(u'账')))});
    const QString workbook = workbooks.write(rows);
    ASSERT_FALSE(workbook.isEmpty());
    // Room for the books and 256 KiB more: the import needs megabytes.
    const qint64 room = (QFileInfo(m_database).size() / 1024 + 256);
    // After `shift`, $1 is bwctl, $2 the workbook, $3 the database to copy, $4 the list parameters
    // and $5 the size in KiB. A failed mount exits with 77 and becomes a skip; a failed copy exits
    // with 78 and fails the checks below. The title line is taken off the count of rows.
    const QString script = uR"sh(
disk=$1; shift
mount -t tmpfs -o size=$5k tmpfs "$disk" || exit 77
cp "$3" "$disk/underwrite.sqlite" || exit 78
url="sqlite:$disk/underwrite.sqlite"
"$1" import --book 1001 "$2" --yes --database "$url" --user admin; echo "import $?"
"$1" call UnderwriteTrade_List "$4" --rows --database "$url" --user admin > "$disk/list.txt"; echo "list $?"
echo "rows $(($(wc -l < "$disk/list.txt") - 1))"
echo "batches:"; "$1" batches --book 1001 --database "$url" --user admin; echo "batches $?"
)sh"_s;
    // The batches of the untouched database are the baseline. The import works on a copy, so the
    // order of the two runs doesn't affect this output.
    const Outcome batches =
        bwctl({u"batches"_s, u"--book"_s, u"1001"_s, u"--database"_s, url(), u"--user"_s, u"admin"_s});
    ASSERT_EQ(batches.exitCode, 0) << batches.err.toStdString();
    QString skip;
    const QString disk = m_dir.filePath(u"disk"_s);
    // The mount point has to exist before the script mounts the tmpfs on it.
    ASSERT_TRUE(QDir().mkpath(disk));
    const Outcome run = inMountNamespace(
        script, {disk, bwctlPath(), workbook, m_database, kList, QString::number(room)}, skip);
    if (!skip.isEmpty())
        GTEST_SKIP() << skip.toStdString();
    const QStringList out = run.out.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(out.contains(u"import 1"_s)) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(u"数据库操作失败：磁盘已满（或数据库已达到大小上限），请腾出空间后重试（database or disk is full）"_s))
        << run.err.toStdString();
    // Nothing of the import is stored, and the books read as before.
    EXPECT_TRUE(out.contains(u"list 0"_s)) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(out.contains(u"rows %1"_s.arg(m_entries))) << run.out.toStdString();
    EXPECT_TRUE(out.contains(u"batches 0"_s)) << run.out.toStdString() << run.err.toStdString();
    // The marker line is 9 characters long with its line break, so the text from there on is the
    // output of the last command and its exit line. It must match the baseline exactly, which
    // shows that no batch was recorded.
    const qsizetype from = run.out.indexOf(u"batches:\n"_s);
    ASSERT_GE(from, 0) << run.out.toStdString();
    EXPECT_EQ(run.out.mid(from + 9), batches.out + u"batches 0\n"_s);
}

} // namespace
