/*
 * Opens SQLite files through Session in its two modes and checks what is refused and what appears
 * on disk. Existing, the default, needs a file that already has the schema; Create makes whatever
 * is lacking. Each test works in its own temporary folder.
 */
#include "DatabaseUrl.h"
#include "Migrations.h"
#include "ServiceError.h"
#include "Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Opens a session and closes it again at once. An empty result means it opened; an exception other
// than ServiceError escapes and fails the test.
QString errorOpening(const QString &path, Session::Open open = Session::Open::Existing)
{
    try {
        Session s(DatabaseUrl::sqlite(path), u"admin"_s, open);
    } catch (const ServiceError &e) {
        return e.message();
    }
    return QString();
}

} // namespace

TEST(OpenDatabaseTest, aMissingFileIsNamedAndNothingIsMade)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"typo/folder/underwrite.sqlite"_s);
    EXPECT_EQ(errorOpening(path), u"数据库文件不存在：%1"_s.arg(path));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"typo"_s)));
    // Here the folder exists and only the file is missing, the case in which SQLite itself would
    // create an empty file.
    const QString beside = dir.filePath(u"underwrite.sqlite"_s);
    EXPECT_EQ(errorOpening(beside), u"数据库文件不存在：%1"_s.arg(beside));
    EXPECT_FALSE(QFileInfo::exists(beside));
}

TEST(OpenDatabaseTest, onlyCreatingMakesTheFileAndItsSchema)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"new/underwrite.sqlite"_s);
    EXPECT_EQ(errorOpening(path, Session::Open::Create), QString());
    EXPECT_TRUE(QFileInfo(path).isFile());
    Session again(DatabaseUrl::sqlite(path), u"admin"_s);
    EXPECT_EQ(Migrations::currentVersion(again), Migrations::latestVersion());
}

TEST(OpenDatabaseTest, aFileWithoutTheSchemaIsRefusedUnlessCreating)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"empty.sqlite"_s);
    QFile empty(path);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_EQ(errorOpening(path), u"数据库sqlite:%1中没有承分销业务的数据，请先用 bwctl init-db 建立"_s.arg(path));
    // Create fills the empty file, after which the default mode accepts it.
    EXPECT_EQ(errorOpening(path, Session::Open::Create), QString());
    EXPECT_EQ(errorOpening(path), QString());
}
