#include "ReadIniValue.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
    QString section;
    QString key;
    QString expected;
};

} // namespace

TEST_F(ReadIniValueTest, ReadsTextsAsWritten)
{
    const QList<TextCase> cases{
        {u"SysInfo"_s, u"Title"_s, u"承分销"_s},    {u"SysInfo"_s, u"Folder"_s, u"C:\\data\\new"_s},
        {u"SysInfo"_s, u"Pair"_s, u"a, b"_s},       {u"SysInfo"_s, u"Note"_s, u"a;b"_s},
        {u"SysInfo"_s, u"Quoted"_s, u" padded "_s}, {u"SysInfo"_s, u"Empty"_s, QString()},
        {u"sysinfo"_s, u"TITLE"_s, u"承分销"_s},    {u"General"_s, u"Key"_s, u"general"_s},
        {u"Other"_s, u"AccountDateStep"_s, u"5"_s},
    };
    for (const TextCase &c : cases) {
        QString value = u"unchanged"_s;
        EXPECT_TRUE(ReadIniValue(m_file, c.section, c.key, value))
            << c.section.toStdString() << '/' << c.key.toStdString();
        EXPECT_EQ(value, c.expected) << c.section.toStdString() << '/' << c.key.toStdString();
    }
}

TEST_F(ReadIniValueTest, ReadsIntegers)
{
    int value = 0;
    EXPECT_TRUE(ReadIniValue(m_file, u"SysInfo"_s, u"AccountDateStep"_s, value));
    EXPECT_EQ(value, -1);
    EXPECT_TRUE(ReadIniValue(m_file, u"OTHER"_s, u"accountdatestep"_s, value));
    EXPECT_EQ(value, 5);
}

TEST_F(ReadIniValueTest, LeavesTheValueWhenNothingIsRead)
{
    struct Case
    {
        QString file;
        QString section;
        QString key;
    };
    const QList<Case> cases{
        {m_dir.filePath(u"missing.ini"_s), u"SysInfo"_s, u"AccountDateStep"_s},
        {m_file, u"Missing"_s, u"AccountDateStep"_s},
        {m_file, u"SysInfo"_s, u"Missing"_s},
        {m_file, u"SysInfo"_s, u"Word"_s},                  // not a number
        {m_file, u"SysInfo"_s, u"Empty"_s},                 // not a number
        {m_dir.path(), u"SysInfo"_s, u"AccountDateStep"_s}, // a folder
    };
    for (const Case &c : cases) {
        int value = 7;
        EXPECT_FALSE(ReadIniValue(c.file, c.section, c.key, value)) << c.key.toStdString();
        EXPECT_EQ(value, 7) << c.key.toStdString();
    }
    QString text = u"kept"_s;
    EXPECT_FALSE(ReadIniValue(m_file, u"SysInfo"_s, u"Missing"_s, text));
    EXPECT_EQ(text, u"kept"_s);
}

TEST_F(ReadIniValueTest, ReadsAsWrittenAfterQtsOwnIniReaderHasReadTheFile)
{
    // Other code of the process may read the same file through QSettings' IniFormat.
    const QSettings qtIni(m_file, QSettings::IniFormat);
    ASSERT_FALSE(qtIni.childGroups().isEmpty());
    QString value;
    EXPECT_TRUE(ReadIniValue(m_file, u"sysinfo"_s, u"folder"_s, value));
    EXPECT_EQ(value, u"C:\\data\\new"_s);
}

TEST_F(ReadIniValueTest, SeesAChangedFile)
{
    int value = 0;
    ASSERT_TRUE(ReadIniValue(m_file, u"SysInfo"_s, u"AccountDateStep"_s, value));
    QFile file(m_file);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[SysInfo]\nAccountDateStep=-30\nAnother=1\n");
    file.close();
    EXPECT_TRUE(ReadIniValue(m_file, u"SysInfo"_s, u"AccountDateStep"_s, value));
    EXPECT_EQ(value, -30);
}
