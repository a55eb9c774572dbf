/*
 * Checks the lookup of functions in shared libraries asked for by their Windows names: a request
 * for bwProbe.dll is met by bwProbe.so in the host library folder. That folder is process-wide
 * state, by default the one of the executable, and tests may point it elsewhere. Every failed
 * lookup answers null.
 */
#include "GetLibProcAddress.h"

#include "CaseName.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using namespace Qt::StringLiterals;

namespace {

using ProbeFn = int (*)();

class GetLibProcAddressTest : public ::testing::Test
{
protected:
    // A null folder restores the default, so even a test that stops halfway does not leave the
    // next one searching a deleted directory.
    void TearDown() override { SetHostLibraryFolder(QString()); }

    static QString builtProbe() { return QDir(QCoreApplication::applicationDirPath()).filePath(u"bwProbe.so"_s); }
};

} // namespace

TEST_F(GetLibProcAddressTest, findsAFunctionOfALibraryBesideTheExecutable)
{
    EXPECT_EQ(HostLibraryFolder(), QCoreApplication::applicationDirPath());
    // The cast to ProbeFn is not checked against the library, so the alias must match the real
    // signature of ProbeAnswer.
    const auto probe = GetLibProcAddressAs<ProbeFn>(u"bwProbe.dll"_s, u"ProbeAnswer"_s);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe(), 42);
    // Looked up again, the same function.
    EXPECT_EQ(GetLibProcAddressAs<ProbeFn>(u"bwProbe.DLL"_s, u"ProbeAnswer"_s), probe);
}

namespace {

struct MissingCase
{
    const char *name;
    QString dll; // "%1" stands for the folder of the test
    QString function;
};

class GetLibProcAddressMissing : public GetLibProcAddressTest, public ::testing::WithParamInterface<MissingCase>
{};

} // namespace

TEST_P(GetLibProcAddressMissing, answersNull)
{
    // The parameter is const and replace works in place, hence the copy. The absolute path is
    // refused although the probe library does lie in that folder.
    const QString dll = QString(GetParam().dll).replace(u"%1"_s, QCoreApplication::applicationDirPath());
    EXPECT_EQ(GetLibProcAddress(dll, GetParam().function), nullptr);
}

// Only bare names: nothing outside the host's library folder is opened.
INSTANTIATE_TEST_SUITE_P(Lookups, GetLibProcAddressMissing,
                         ::testing::Values(MissingCase{"noSuchFunction", u"bwProbe.dll"_s, u"NoSuchFunction"_s},
                                           MissingCase{"noFunctionName", u"bwProbe.dll"_s, QString()},
                                           MissingCase{"noSuchLibrary", u"bwMissing.dll"_s, u"ProbeAnswer"_s},
                                           MissingCase{"noLibraryName", QString(), u"ProbeAnswer"_s},
                                           MissingCase{"onlyTheExtension", u".dll"_s, u"ProbeAnswer"_s},
                                           MissingCase{"relativePath", u"../bin/bwProbe.dll"_s, u"ProbeAnswer"_s},
                                           MissingCase{"absolutePath", u"%1/bwProbe.dll"_s, u"ProbeAnswer"_s},
                                           MissingCase{"windowsPath", u"sub\\bwProbe.dll"_s, u"ProbeAnswer"_s}),
                         caseName);

TEST_F(GetLibProcAddressTest, looksInTheChosenFolderAtEveryCall)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SetHostLibraryFolder(dir.path());
    EXPECT_EQ(HostLibraryFolder(), dir.path());
    // The chosen folder replaces the default and is not searched in addition to it, so the probe
    // beside the executable is not found.
    EXPECT_EQ(GetLibProcAddress(u"bwProbe.dll"_s, u"ProbeAnswer"_s), nullptr);

    // The new file name keeps this lookup apart from the probe library that may already be loaded.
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

TEST_F(GetLibProcAddressTest, aFileThatIsNoLibraryIsMissing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile broken(dir.filePath(u"bwBroken.so"_s));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The literal is split because a hex escape takes every hex digit that follows, and the E
    // would be read as part of it.
    broken.write("\x7f"
                 "ELF but not really a shared object");
    // Closing writes out the buffered bytes, so the lookup meets the full file.
    broken.close();
    // A directory with a fitting name must count as missing too, so the name's existence alone is
    // not enough.
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"bwFolder.so"_s));

    SetHostLibraryFolder(dir.path());
    EXPECT_EQ(GetLibProcAddress(u"bwBroken.dll"_s, u"ProbeAnswer"_s), nullptr);
    EXPECT_EQ(GetLibProcAddress(u"bwFolder.dll"_s, u"ProbeAnswer"_s), nullptr);
}
