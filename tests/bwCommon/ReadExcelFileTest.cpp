#include "ReadExcelFile.h"
#include "QtPrinters.h"

#include <QCoreApplication>
#include <QFile>

#include <dlfcn.h>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString DefaultQuery = u"select * from [$A1:IU65535]"_s;

QString fixture(const QString &name)
{
    return qEnvironmentVariable("BW_SOURCE_DIR") + u"/tests/bwCommon/data/"_s + name;
}

// The function as the host finds it: by name in bwCommon.so beside the program.
class ReadExcelFileEntry : public testing::Test
{
protected:
    void SetUp() override
    {
        const QByteArray path = QFile::encodeName(QCoreApplication::applicationDirPath() + u"/bwCommon.so"_s);
        m_library = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_library, nullptr) << dlerror();
        m_read = reinterpret_cast<ReadExcelFileFunction>(dlsym(m_library, "ReadExcelFile"));
        ASSERT_NE(m_read, nullptr);
    }
    void TearDown() override
    {
        if (m_library)
            dlclose(m_library);
    }

    void *m_library = nullptr;
    ReadExcelFileFunction m_read = nullptr;
};

QStringList fieldNames(const Recordset &rs)
{
    QStringList names;
    for (const FieldDef &f : rs.fields())
        names.append(f.name);
    return names;
}

TEST_F(ReadExcelFileEntry, readsTheImportLayoutIntoARecordPerSheetRow)
{
    for (const QString &name : {u"libreoffice_import.xlsx"_s, u"libreoffice_import.xls"_s}) {
        RecordsetPtr rs;
        QString error = u"left over"_s;
        ASSERT_EQ(m_read(DefaultQuery, fixture(name), false, rs, error), 1) << error.toStdString();
        EXPECT_EQ(error, QString());
        ASSERT_TRUE(rs);
        EXPECT_EQ(rs->recordCount(), 7);
        EXPECT_EQ(fieldNames(*rs), (QStringList{u"F1"_s, u"F2"_s, u"F3"_s, u"F4"_s, u"F5"_s, u"F6"_s, u"F7"_s, u"F8"_s,
                                                u"F9"_s, u"F10"_s, u"F11"_s, u"F12"_s, u"F13"_s, u"F14"_s, u"F15"_s}));
        // Under a text title a column holds mixed kinds: each value keeps its own.
        EXPECT_EQ(rs->field(0).type, FieldType::Variant);
        EXPECT_EQ(rs->valueAt(rs->rowAt(0), 9), QVariant(u"金额（元）"_s));
        EXPECT_EQ(rs->valueAt(rs->rowAt(1), 0), QVariant::fromValue(DateTime::fromParts(2014, 3, 3)));
        EXPECT_EQ(rs->valueAt(rs->rowAt(1), 1), QVariant::fromValue(DateTime::fromParts(2014, 3, 5, 10, 30)));
        EXPECT_EQ(rs->valueAt(rs->rowAt(1), 9), QVariant(1234567.89));
        EXPECT_EQ(rs->valueAt(rs->rowAt(1), 13), QVariant(u"   "_s));
        EXPECT_TRUE(rs->isNullAt(rs->rowAt(2), 0));
        EXPECT_EQ(rs->valueAt(rs->rowAt(3), 0), QVariant(u"2014-03-04"_s)); // a date written as text
        EXPECT_TRUE(rs->isNullAt(rs->rowAt(3), 1));
        EXPECT_EQ(rs->valueAt(rs->rowAt(6), 2), QVariant(1.0));
    }
}

TEST_F(ReadExcelFileEntry, columnsOfOneKindKeepTheirType)
{
    RecordsetPtr rs;
    QString error;
    ASSERT_EQ(m_read(u"select * from [$A2:O7]"_s, fixture(u"openpyxl_inline.xlsx"_s), false, rs, error), 1)
        << error.toStdString();
    ASSERT_TRUE(rs);
    ASSERT_EQ(rs->recordCount(), 5);
    EXPECT_EQ(rs->field(0).type, FieldType::Variant); // a date cell and a date text
    EXPECT_EQ(rs->field(1).type, FieldType::DateTime);
    EXPECT_EQ(rs->field(2).type, FieldType::Text);
    EXPECT_EQ(rs->field(4).type, FieldType::Variant); // texts and a Boolean
    EXPECT_EQ(rs->field(9).type, FieldType::Double);
    EXPECT_EQ(rs->field(11).type, FieldType::Double);
    EXPECT_EQ(rs->valueAt(rs->rowAt(0), 1).value<DateTime>().toQDateTime(),
              QDateTime(QDate(2014, 3, 5), QTime(10, 30)));
    EXPECT_EQ(rs->valueAt(rs->rowAt(0), 9), QVariant(1234567.89));
    EXPECT_EQ(rs->valueAt(rs->rowAt(2), 9), QVariant(-100.5));
    EXPECT_TRUE(rs->isNullAt(rs->rowAt(2), 10));
    EXPECT_EQ(rs->valueAt(rs->rowAt(4), 4), QVariant(false));

    ASSERT_EQ(m_read(u"select * from [$]"_s, fixture(u"openpyxl_1904.xlsx"_s), false, rs, error), 1);
    EXPECT_EQ(rs->field(0).type, FieldType::DateTime);
    EXPECT_EQ(rs->valueAt(rs->rowAt(0), 0).value<DateTime>().date(), QDate(2014, 3, 3));
    EXPECT_EQ(rs->field(1).type, FieldType::Double);
}

TEST_F(ReadExcelFileEntry, optionTakesFieldNamesFromTheFirstRow)
{
    RecordsetPtr rs;
    QString error;
    ASSERT_EQ(m_read(u"select * from [$A1:C4]"_s, fixture(u"libreoffice_import.xlsx"_s), true, rs, error), 1);
    EXPECT_EQ(fieldNames(*rs), (QStringList{u"发生日期"_s, u"到账日期"_s, u"证券代码"_s}));
    EXPECT_EQ(rs->recordCount(), 3);
    EXPECT_EQ(rs->field(2).type, FieldType::Text);
}

TEST_F(ReadExcelFileEntry, failureAnswersZeroWithTheReasonAndNoRecordSet)
{
    RecordsetPtr rs = Recordset::empty({});
    QString error;
    EXPECT_EQ(m_read(u"select from"_s, fixture(u"libreoffice_import.xlsx"_s), false, rs, error), 0);
    EXPECT_FALSE(rs);
    EXPECT_EQ(error, u"查询语句“select from”不正确，应为 select * from [工作表名$区域] 的形式。"_s);

    const QString missing = fixture(u"none.xlsx"_s);
    EXPECT_EQ(m_read(DefaultQuery, missing, false, rs, error), 0);
    EXPECT_FALSE(rs);
    EXPECT_EQ(error, u"无法打开文件“"_s + missing + u"”。"_s);
}

} // namespace
