#include "GetLibProcAddress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using ProbeFn = int (*)();

class GetLibProcAddressTest : public ::testing::Test
{
protected:
    void TearDown() override { SetHostLibraryFolder(QString()); }

    static QString builtProbe() { return QDir(QCoreApplication::applicationDirPath()).filePath(u"bwProbe.so"_s); }
};

} // namespace

TEST_F(GetLibProcAddressTest, FindsAFunctionOfALibraryBesideTheExecutable)
{
    EXPECT_EQ(HostLibraryFolder(), QCoreApplication::applicationDirPath());
    const auto probe = GetLibProcAddressAs<ProbeFn>(u"bwProbe.dll"_s, u"ProbeAnswer"_s);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe(), 42);
    // Looked up again, the same function.
    EXPECT_EQ(GetLibProcAddressAs<ProbeFn>(u"bwProbe.DLL"_s, u"ProbeAnswer"_s), probe);
}

TEST_F(GetLibProcAddressTest, AnswersNullForWhatIsMissing)
{
    struct Case
    {
        QString dll;
        QString function;
    };
    const QList<Case> cases{
        {u"bwProbe.dll"_s, u"NoSuchFunction"_s},
        {u"bwProbe.dll"_s, QString()},
        {u"bwMissing.dll"_s, u"ProbeAnswer"_s},
        {QString(), u"ProbeAnswer"_s},
        {u".dll"_s, u"ProbeAnswer"_s},
        // Only bare names: nothing outside the host's library folder is opened.
        {u"../bin/bwProbe.dll"_s, u"ProbeAnswer"_s},
        {QDir(QCoreApplication::applicationDirPath()).filePath(u"bwProbe.dll"_s), u"ProbeAnswer"_s},
        {u"sub\\bwProbe.dll"_s, u"ProbeAnswer"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetLibProcAddress(c.dll, c.function), nullptr)
            << c.dll.toStdString() << ' ' << c.function.toStdString();
}

TEST_F(GetLibProcAddressTest, LooksInTheChosenFolderAtEveryCall)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SetHostLibraryFolder(dir.path());
    EXPECT_EQ(HostLibraryFolder(), dir.path());
    EXPECT_EQ(GetLibProcAddress(u"bwProbe.dll"_s, u"ProbeAnswer"_s), nullptr);

    const QString copy = dir.filePath(u"bwCopy.so"_s);
    ASSERT_TRUE(QFile::copy(builtProbe(), copy));
    const auto probe = GetLibProcAddressAs<ProbeFn>(u"bwCopy.dll"_s, u"ProbeAnswer"_s);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe(), 42);

    // Gone from the folder: no longer found, though the process still holds it.
    ASSERT_TRUE(QFile::remove(copy));
    EXPECT_EQ(GetLibProcAddress(u"bwCopy.dll"_s, u"ProbeAnswer"_s), nullptr);

    SetHostLibraryFolder(QString());
    EXPECT_NE(GetLibProcAddress(u"bwProbe.dll"_s, u"ProbeAnswer"_s), nullptr);
}

TEST_F(GetLibProcAddressTest, AFileThatIsNoLibraryIsMissing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile broken(dir.filePath(u"bwBroken.so"_s));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("\x7f"
                 "ELF but not really a shared object");
    broken.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"bwFolder.so"_s));

    SetHostLibraryFolder(dir.path());
    EXPECT_EQ(GetLibProcAddress(u"bwBroken.dll"_s, u"ProbeAnswer"_s), nullptr);
    EXPECT_EQ(GetLibProcAddress(u"bwFolder.dll"_s, u"ProbeAnswer"_s), nullptr);
}
