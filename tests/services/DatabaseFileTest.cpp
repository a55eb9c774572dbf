// The SQLite file under a session: deleted or replaced while the session runs (a
// restore, a sync tool's rename), nothing is written to it and every write says so; a
// file this process cannot write is read as it is; a new file and its folders are
// their owner's alone, whatever the umask.
#include "CaseName.h"
#include "ServiceFixture.h"

#include "DatabaseUrl.h"
#include "Migrations.h"
#include "ServiceError.h"
#include "ServiceRegistry.h"
#include "Session.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString kListAll = uR"(<Param fundid="1001" ksrq="2024-01-01" jsrq="2024-12-31" zqnm=""/>)"_s;

// The same entry for an add and an edit: an empty id leaves the attribute out. The memo is what
// the cases later read back to see whether a write got through.
QString entryOf(const QString &memo, const QString &id = QString())
{
    return uR"(<Param %1ywlb="4100" ztbh="1001" date="2024-03-05" zqnm="1" zqmc="岚屿银行" fy="0" sl="0" je="100" cxs="1" tj="3" jsfs="" bfzh="" jyds="-1" memo="%2"/>)"_s
        .arg(id.isEmpty() ? QString() : u"id=\"%1\" "_s.arg(id), memo);
}

// Both the je attribute and the memo take the running number, since one arg() fills each %1:
// importOf(3) gives je 1, 2, 3 with memos 导入1 to 导入3.
QString importOf(int items)
{
    QString text = u"<Param ztbh=\"1001\">"_s;
    for (int k = 0; k < items; ++k)
        text +=
            uR"(<Item date="20240306" zqnm="1" zqdm="600000" zqmc="岚屿银行" sclb="1" cxs="1" ywlb="4100" tj="3" jsfs="1" je="%1" fy="0" sl="0" jyds="-1" bfzh="" memo="导入%1"/>)"_s
                .arg(k + 1);
    return text + u"</Param>"_s;
}

// Permission bits only: the mask drops the file type, so a regular file's 0100600 reads as 0600. A
// path that cannot be examined gives -1, which equals no mode and so fails the comparison.
int modeOf(const QString &path)
{
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// Covers the content alone; a chmod between two calls does not change the result. An empty array
// means the file could not be opened.
QByteArray digestOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

// The number of entries in the SQLite file at `path`, read by a session of its own.
qint64 entriesIn(const QString &path)
{
    Session s(DatabaseUrl::sqlite(path), u"admin"_s);
    QSqlQuery q = s.prepare(u"SELECT COUNT(*) FROM underwrite_trades"_s);
    Session::exec(q);
    return q.next() ? q.value(0).toLongLong() : -1;
}

// What happens to the file while the session has it open.
enum class FileChange { Deleted, MovedAway, Replaced };

struct WriteCase
{
    std::string name;
    FileChange change;
    const char *service; // UnderwriteTrade_Add, _Edit, _Del or _Import
};

// Every change to the file crossed with every writing service, 3 x 4 = 12 cases, named like
// AddWhenDeleted or ImportWhenReplaced.
std::vector<WriteCase> writeCases()
{
    std::vector<WriteCase> cases;
    const std::pair<const char *, const char *> services[] = {{"Add", "UnderwriteTrade_Add"},
                                                              {"Edit", "UnderwriteTrade_Edit"},
                                                              {"Delete", "UnderwriteTrade_Del"},
                                                              {"Import", "UnderwriteTrade_Import"}};
    const std::pair<const char *, FileChange> changes[] = {
        {"Deleted", FileChange::Deleted}, {"MovedAway", FileChange::MovedAway}, {"Replaced", FileChange::Replaced}};
    for (const auto &[changeName, change] : changes) {
        for (const auto &[serviceName, service] : services)
            cases.push_back({std::string(serviceName) + "When" + changeName, change, service});
    }
    return cases;
}

} // namespace

class FileUnderTheSession : public ServiceFixture, public ::testing::WithParamInterface<WriteCase>
{};

// Changes the file behind the open session, tries one write, then looks at both sides: what the
// session still has open, and what now lies at the path or where the file went.
TEST_P(FileUnderTheSession, refusesTheWriteNamingThePathAndWritesNothing)
{
    const WriteCase &c = GetParam();
    const QString id = QString::number(addEntry(entryOf(u"原样"_s)));
    const QString path = databaseFile();
    const QString elsewhere = path + u".moved"_s;
    // A copy taken as a backup is: whole, its journal written back into it.
    session().execDirect(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
    // Beside the database on purpose: rename() works only within one file system, and it must put
    // this copy in the database's place in a single step.
    const QString backup = QFileInfo(path).absolutePath() + u"/backup.sqlite"_s;
    session().execDirect(u"VACUUM INTO '%1'"_s.arg(backup));
    // Shows the session working on the file before anything happens to it, so that the refusal
    // below can only come from the change.
    ASSERT_EQ(call(u"UnderwriteTrade_List"_s, kListAll).count(), 1);

    // On POSIX an open file outlives its name. After each of these the session still reads the old
    // file through its open handle, so a write could succeed there unnoticed and be lost; that is
    // what the refusal prevents.
    switch (c.change) {
    case FileChange::Deleted: ASSERT_TRUE(QFile::remove(path)); break;
    case FileChange::MovedAway: ASSERT_EQ(std::rename(qPrintable(path), qPrintable(elsewhere)), 0); break;
    case FileChange::Replaced: ASSERT_EQ(std::rename(qPrintable(backup), qPrintable(path)), 0); break;
    }

    QString params;
    const QString service = QString::fromLatin1(c.service);
    if (service == u"UnderwriteTrade_Add"_s)
        params = entryOf(u"新增"_s);
    else if (service == u"UnderwriteTrade_Edit"_s)
        params = entryOf(u"改过"_s, id);
    else if (service == u"UnderwriteTrade_Del"_s)
        params = u"<Param id=\"%1\" revision=\"0\" />"_s.arg(id);
    else
        params = importOf(3);
    const Answer a = call(service, params);
    EXPECT_EQ(a.code, -1);
    // Deleted and moved away look the same from the path, where nothing is left, so they share a
    // message. A replacement is told apart, because a file is there but not the one opened.
    if (c.change == FileChange::Replaced) {
        EXPECT_EQ(a.error, u"数据库文件“%1”在打开后已被另一个文件替换（例如恢复了备份，或同步工具换了文件），"
                           "本次修改没有保存；请重新打开程序，以免修改写进已不再使用的旧文件"_s.arg(path));
    } else {
        EXPECT_EQ(a.error, u"数据库文件“%1”已不存在（被删除或移走），本次修改没有保存；请确认数据库文件后重新打开程序"_s.arg(path));
    }

    // Neither the file the session has nor the one at the path took anything.
    EXPECT_EQ(countRows(u"underwrite_trades"_s), 1);
    // The row count alone would miss an edit, which changes the memo and leaves the count at 1.
    EXPECT_EQ(scalar(u"SELECT vc_memo FROM underwrite_trades"_s).toString(), u"原样"_s);
    EXPECT_EQ(countRows(u"import_batches"_s), 0);
    // The replacement and the moved file each hold the one entry from before. The moved file
    // leaves its journal behind under the old name, so it shows that entry only because the
    // checkpoint above wrote it into the main file. For a deletion, the write must not have made a
    // new file at the path.
    if (c.change == FileChange::Replaced) {
        EXPECT_EQ(entriesIn(path), 1);
    } else if (c.change == FileChange::Deleted) {
        EXPECT_FALSE(QFileInfo::exists(path));
    } else {
        EXPECT_EQ(entriesIn(elsewhere), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Writes, FileUnderTheSession, ::testing::ValuesIn(writeCases()), caseName);

class DatabaseFileTest : public ServiceFixture
{};

// The refusal must not stick: each write looks at the path afresh, so once the same file is back
// under its name the session writes again. Of the three adds the middle one is refused, which
// leaves 2 entries.
TEST_F(DatabaseFileTest, aFileReplacedAndPutBackIsWrittenAgainAndReadsGoOnMeanwhile)
{
    const QString path = databaseFile();
    ASSERT_EQ(call(u"UnderwriteTrade_Add"_s, entryOf(u"一"_s)).error, QString());
    const QString aside = path + u".aside"_s;
    ASSERT_EQ(std::rename(qPrintable(path), qPrintable(aside)), 0);
    EXPECT_EQ(call(u"UnderwriteTrade_List"_s, kListAll).count(), 1);
    EXPECT_NE(call(u"UnderwriteTrade_Add"_s, entryOf(u"二"_s)).error, QString());
    ASSERT_EQ(std::rename(qPrintable(aside), qPrintable(path)), 0);
    EXPECT_EQ(call(u"UnderwriteTrade_Add"_s, entryOf(u"三"_s)).error, QString());
    EXPECT_EQ(countRows(u"underwrite_trades"_s), 2);
}

// The umask the test runs under, set for one case and given back after it.
class Umask
{
public:
    explicit Umask(mode_t mask)
        : m_old(::umask(mask))
    {
    }
    ~Umask() { ::umask(m_old); }
    Umask(const Umask &) = delete;
    Umask &operator=(const Umask &) = delete;

    static mode_t current()
    {
        // POSIX umask() can be read only by setting it, hence the 0 and the immediate return of
        // the value. For that instant files made by another thread would go unmasked.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return mask;
    }

private:
    mode_t m_old;
};

struct UmaskCase
{
    const char *name;
    mode_t mask;
};

class NewDatabaseFile : public ::testing::TestWithParam<UmaskCase>
{};

TEST_P(NewDatabaseFile, andItsFoldersAreTheOwnersAloneAndTheUmaskStays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A folder that was there keeps its mode.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    // Neither share nor bwunderwrite exists yet, so the session has to create both folders as well
    // as the file.
    const QString path = dir.filePath(u"share/bwunderwrite/underwrite.sqlite"_s);
    {
        // Declared before the session, so it is destroyed after it: closing the database still
        // happens under the case's mask.
        const Umask mask(GetParam().mask);
        Session s(DatabaseUrl::sqlite(path), u"admin"_s, Session::Open::Create);
        // However the session gets its modes, it must leave the process's umask as it found it.
        EXPECT_EQ(Umask::current(), GetParam().mask);
        // A write makes the journal files beside it.
        s.begin();
        s.execDirect(u"INSERT INTO settings (vc_key, vc_value) VALUES ('k', 'v')"_s);
        s.commit();
        // Checked while the session is open, since SQLite removes both files when the last
        // connection closes.
        EXPECT_EQ(modeOf(path + u"-wal"_s), 0600);
        EXPECT_EQ(modeOf(path + u"-shm"_s), 0600);
    }
    EXPECT_EQ(modeOf(dir.path()), 0755);
    EXPECT_EQ(modeOf(dir.filePath(u"share"_s)), 0700);
    EXPECT_EQ(modeOf(dir.filePath(u"share/bwunderwrite"_s)), 0700);
    EXPECT_EQ(modeOf(path), 0600);
}

// The masks pull both ways. Under 0000 nothing is taken away, so the modes must be asked for
// narrowly. Under 0277 the owner's write bit would go too: a folder asked for as 0700 would come
// out as 0500 and a file asked for as 0600 as 0400, yet 0700 and 0600 are expected.
INSTANTIATE_TEST_SUITE_P(Umasks, NewDatabaseFile,
                         ::testing::Values(UmaskCase{"Open", 0000}, UmaskCase{"Usual", 0022},
                                           UmaskCase{"Private", 0077}, UmaskCase{"OwnerCannotWrite", 0277}),
                         caseName);

// Owner-only modes are for files the session creates. Open::Create on a file already there must
// leave its mode alone, so that one shared with a group at 0640 stays shared.
TEST(DatabaseFileModeTest, anExistingFileKeepsItsMode)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"shared.sqlite"_s);
    {
        Session s(DatabaseUrl::sqlite(path), u"admin"_s, Session::Open::Create);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    Session again(DatabaseUrl::sqlite(path), u"admin"_s, Session::Open::Create);
    EXPECT_EQ(modeOf(path), 0640);
}

// A database this process cannot write: a file without write permission, a folder
// without it. Root writes either, so these run for other users; the same as root, and
// on read-only media, is bwctl's test under another user and a read-only mount.
struct ReadOnlyCase
{
    const char *name;
    // The two modes are set apart so that each case takes write permission from just one of them.
    int fileMode;
    int folderMode;
    // The reason in the session's own words; it is compared with readOnlyReason() and also stands
    // inside the refusal messages.
    const char *reason;
};

class ReadOnlyDatabase : public ServiceFixture, public ::testing::WithParamInterface<ReadOnlyCase>
{
protected:
    void SetUp() override
    {
        if (::geteuid() == 0)
            GTEST_SKIP() << "root writes files and folders without write permission; "
                            "BwctlReadOnly covers root with another user and a read-only mount";
        ServiceFixture::SetUp();
        ASSERT_EQ(addEntry(entryOf(u"只读"_s)) > 0, true);
        // A copy as it would be taken: one file, no journal beside it.
        m_path = m_folder.filePath(u"copy.sqlite"_s);
        session().execDirect(u"VACUUM INTO '%1'"_s.arg(m_path));
        // Taken before the tested session opens the copy, so that any byte it writes shows up at
        // the end.
        m_digest = digestOf(m_path);
        ASSERT_EQ(::chmod(QFile::encodeName(m_path).constData(), GetParam().fileMode), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(m_folder.path()).constData(), GetParam().folderMode), 0);
    }
    // The folder gets its write permission back first: without it the temporary folder could not
    // remove the files in it when m_folder is destroyed.
    void TearDown() override
    {
        ::chmod(QFile::encodeName(m_folder.path()).constData(), 0700);
        ServiceFixture::TearDown();
    }

    // Apart from the fixture's own database, which stays writable whatever is done to this folder.
    QTemporaryDir m_folder;
    QString m_path;
    QByteArray m_digest;
};

TEST_P(ReadOnlyDatabase, isBrowsedAndRefusesWritesInChinese)
{
    Session copy(DatabaseUrl::sqlite(m_path), u"admin"_s);
    EXPECT_TRUE(copy.readOnly());
    EXPECT_EQ(copy.readOnlyReason(), QString::fromUtf8(GetParam().reason));
    // The fixture's call() goes to its own writable session; this sends the same services to the
    // read-only copy.
    const auto run = [&copy](const QString &service, const QString &params) {
        Answer a;
        a.code = ServiceRegistry::standard().run(copy, service, params, a.rows, a.error);
        return a;
    };
    const Answer list = run(u"UnderwriteTrade_List"_s, kListAll);
    EXPECT_EQ(list.error, QString());
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(run(u"GetJyds_List"_s, u"<Param lb=\"1\"/>"_s).count(), 2);
    EXPECT_EQ(run(u"Stock_List"_s, u"<param ZQLB=\"\" SCLB=\"\"/>"_s).count(), 5);
    const QString refused = u"数据库文件“%1”是只读的（%2），只能查看，不能保存修改"_s.arg(m_path, QString::fromUtf8(GetParam().reason));
    EXPECT_EQ(run(u"UnderwriteTrade_Add"_s, entryOf(u"新增"_s)).error, refused);
    // Writes to another table than the entries, to show that the refusal holds for the file and
    // not for one service.
    EXPECT_EQ(run(u"Counterparty_Add"_s, u"<Param name=\"新对手\" lb=\"1\"/>"_s).error, refused);
    EXPECT_EQ(digestOf(m_path), m_digest);
    // Tells most in the case where only the file is read-only: the folder would allow a journal
    // there, so its absence is the session's doing.
    EXPECT_FALSE(QFileInfo::exists(m_path + u"-wal"_s));
    EXPECT_FALSE(QFileInfo::exists(m_path + u"-shm"_s));
}

TEST_P(ReadOnlyDatabase, thatNeedsAnUpgradeSaysSoAndIsLeftAsItIs)
{
    ::chmod(QFile::encodeName(m_folder.path()).constData(), 0700);
    ::chmod(QFile::encodeName(m_path).constData(), 0600);
    {
        // Permissions are lifted for this block so that the copy can be aged: dropping the newest
        // row of schema_migrations makes it count as one version behind, though its tables stay as
        // they are.
        Session older(DatabaseUrl::sqlite(m_path), u"admin"_s);
        older.execDirect(u"DELETE FROM schema_migrations WHERE l_version = %1"_s.arg(Migrations::latestVersion()));
        // Comes after the DELETE, so that the change lies in the main file and no -wal is left
        // beside it: the aged copy is again one plain file.
        older.execDirect(u"PRAGMA journal_mode = DELETE"_s);
    }
    // The copy has changed since SetUp, so the earlier digest no longer fits.
    m_digest = digestOf(m_path);
    ::chmod(QFile::encodeName(m_path).constData(), GetParam().fileMode);
    ::chmod(QFile::encodeName(m_folder.path()).constData(), GetParam().folderMode);
    QString error;
    try {
        // The constructor itself must throw. If it did not, error would stay empty and the
        // comparison below would fail.
        Session copy(DatabaseUrl::sqlite(m_path), u"admin"_s);
    } catch (const ServiceError &e) {
        error = e.message();
    }
    // The first arg() fills path and reason together, the next two the lowest markers left: with a
    // latest version of 12 the message names 11 as the file's and 12 as the one needed.
    EXPECT_EQ(error, u"数据库文件“%1”是只读的（%2），它的数据结构是版本%3，本程序需要版本%4，无法在只读的文件上升级；"
                     "请用本程序在能写入的位置打开一次，升级后再使用"_s.arg(m_path, QString::fromUtf8(GetParam().reason))
                         .arg(Migrations::latestVersion() - 1)
                         .arg(Migrations::latestVersion()));
    EXPECT_EQ(digestOf(m_path), m_digest);
}

// In the second case the file itself is writable (0644), yet it counts as read-only: SQLite needs
// to create its journal beside the database, and a folder at 0500 does not allow that.
INSTANTIATE_TEST_SUITE_P(Permissions, ReadOnlyDatabase,
                         ::testing::Values(ReadOnlyCase{"FileWithoutWritePermission", 0444, 0700, "文件没有写权限"},
                                           ReadOnlyCase{"FolderWithoutWritePermission", 0644, 0500,
                                                        "所在的文件夹没有写权限"}),
                         caseName);
