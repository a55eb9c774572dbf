/*
 * Checks ReadIniValue against a small INI file that is written anew into a temporary folder for
 * each test. The fixture writes the file, then a test asks for a section and key and passes a
 * variable that already holds a known value. Reads that succeed must return true and overwrite the
 * variable; reads that fail must return false and leave it alone. Two further tests read the file
 * after QSettings has parsed it and after its content was replaced.
 */
#include "ReadIniValue.h"
#include "CaseName.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using namespace Qt::StringLiterals;

namespace {

class ReadIniValueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_file = m_dir.filePath(u"bwhost.ini"_s);
        QFile file(m_file);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The content carries what the reader must cope with: a byte order mark and a comment
        // before the first section, blanks around an equals sign and after a value, and
        // AccountDateStep in two sections. The local QFile closes, and so flushes, when SetUp
        // returns, before a test reads.
        file.write("\xEF\xBB\xBF; settings of the host\r\n"
                   "[SysInfo]\r\n"
                   "AccountDateStep = -1 \r\n"
                   "Title=\xE6\x89\xBF\xE5\x88\x86\xE9\x94\x80\r\n"
                   "Folder=C:\\data\\new\r\n"
                   "Pair=a, b\r\n"
                   "Note=a;b\r\n"
                   "Quoted=\" padded \"\r\n"
                   "Word=abc\r\n"
                   "Empty=\r\n"
                   "[General]\r\n"
                   "Key=general\r\n"
                   "[Other]\r\n"
                   "AccountDateStep=5\r\n");
    }

    QTemporaryDir m_dir;
    QString m_file;
};

struct TextCase
{
    const char *name;
    QString section;
    QString key;
    QString expected;
};

class ReadIniText : public ReadIniValueTest, public ::testing::WithParamInterface<TextCase>
{};

} // namespace

TEST_P(ReadIniText, readsTextsAsWritten)
{
    // A start value unlike any expected text shows that the variable is written even for the empty
    // entry, which counts as found.
    QString value = u"unchanged"_s;
    EXPECT_TRUE(ReadIniValue(m_file, GetParam().section, GetParam().key, value));
    EXPECT_EQ(value, GetParam().expected);
}

// Backslashes, commas and semicolons must survive as plain characters, while the outer quotes go
// and the blanks inside them stay. The empty case accepts a null or an empty string, as QString
// compares the two as equal.
INSTANTIATE_TEST_SUITE_P(Keys, ReadIniText,
                         ::testing::Values(TextCase{"chinese", u"SysInfo"_s, u"Title"_s, u"承分销"_s},
                                           TextCase{"backslashes", u"SysInfo"_s, u"Folder"_s, u"C:\\data\\new"_s},
                                           TextCase{"comma", u"SysInfo"_s, u"Pair"_s, u"a, b"_s},
                                           TextCase{"semicolon", u"SysInfo"_s, u"Note"_s, u"a;b"_s},
                                           TextCase{"quotedBlanks", u"SysInfo"_s, u"Quoted"_s, u" padded "_s},
                                           TextCase{"empty", u"SysInfo"_s, u"Empty"_s, QString()},
                                           TextCase{"anyCase", u"sysinfo"_s, u"TITLE"_s, u"承分销"_s},
                                           TextCase{"generalSection", u"General"_s, u"Key"_s, u"general"_s},
                                           TextCase{"otherSection", u"Other"_s, u"AccountDateStep"_s, u"5"_s}),
                         caseName);

TEST_F(ReadIniValueTest, readsIntegers)
{
    int value = 0;
    EXPECT_TRUE(ReadIniValue(m_file, u"SysInfo"_s, u"AccountDateStep"_s, value));
    EXPECT_EQ(value, -1);
    // The value goes from -1 to 5, so this read must have used [Other] and not the key of the same
    // name in [SysInfo].
    EXPECT_TRUE(ReadIniValue(m_file, u"OTHER"_s, u"accountdatestep"_s, value));
    EXPECT_EQ(value, 5);
}

namespace {

struct UnreadCase
{
    const char *name;
    const char *file; // in the test's folder; empty: the folder itself
    QString section;
    QString key;
};

class ReadIniNothing : public ReadIniValueTest, public ::testing::WithParamInterface<UnreadCase>
{};

} // namespace

TEST_P(ReadIniNothing, leavesTheValue)
{
    const QString file = *GetParam().file ? m_dir.filePath(QString::fromUtf8(GetParam().file)) : m_dir.path();
    int value = 7;
    EXPECT_FALSE(ReadIniValue(file, GetParam().section, GetParam().key, value));
    EXPECT_EQ(value, 7);
    QString text = u"kept"_s;
    // Word and Empty do exist as texts, so the suffix makes a key that no section has, such as
    // WordMissing, and the text read must fail too.
    EXPECT_FALSE(ReadIniValue(file, GetParam().section, GetParam().key + u"Missing"_s, text));
    EXPECT_EQ(text, u"kept"_s);
}

INSTANTIATE_TEST_SUITE_P(Keys, ReadIniNothing,
                         ::testing::Values(UnreadCase{"missingFile", "missing.ini", u"SysInfo"_s, u"AccountDateStep"_s},
                                           UnreadCase{"missingSection", "bwhost.ini", u"Missing"_s,
                                                      u"AccountDateStep"_s},
                                           UnreadCase{"missingKey", "bwhost.ini", u"SysInfo"_s, u"Missing"_s},
                                           UnreadCase{"wordForANumber", "bwhost.ini", u"SysInfo"_s, u"Word"_s},
                                           UnreadCase{"emptyForANumber", "bwhost.ini", u"SysInfo"_s, u"Empty"_s},
                                           UnreadCase{"aFolder", "", u"SysInfo"_s, u"AccountDateStep"_s}),
                         caseName);

TEST_F(ReadIniValueTest, readsAsWrittenAfterQtsOwnIniReaderHasReadTheFile)
{
    // Other code of the process may read the same file through QSettings' IniFormat.
    const QSettings qtIni(m_file, QSettings::IniFormat);
    // QSettings takes a backslash as the start of an escape, so a result borrowed from its parsing
    // would not give the folder as written.
    ASSERT_FALSE(qtIni.childGroups().isEmpty());
    QString value;
    EXPECT_TRUE(ReadIniValue(m_file, u"sysinfo"_s, u"folder"_s, value));
    EXPECT_EQ(value, u"C:\\data\\new"_s);
}

TEST_F(ReadIniValueTest, seesAChangedFile)
{
    int value = 0;
    ASSERT_TRUE(ReadIniValue(m_file, u"SysInfo"_s, u"AccountDateStep"_s, value));
    QFile file(m_file);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[SysInfo]\nAccountDateStep=-30\nAnother=1\n");
    // Without the close, the new bytes could still sit in QFile's buffer during the second read.
    file.close();
    EXPECT_TRUE(ReadIniValue(m_file, u"SysInfo"_s, u"AccountDateStep"_s, value));
    EXPECT_EQ(value, -30);
}
