/*
 * Calls ReadExcelFile through the built shared library, so that the exported name and the call
 * itself are tested along with the reading. The fixture loads the library and looks up the
 * function before each test, and the tests call it through the pointer with a query, a file and
 * the option for field names. They check three results together: the answer (1 for read, 2 for
 * read with values left below the range, 0 for failure), the record set and the error text. The
 * workbooks come from the source tree's data folder or are written into a temporary folder.
 */
#include "ReadExcelFile.h"
#include "BiffWriter.h"
#include "QtPrinters.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

namespace {

// Column IU is the 255th and row 65535 the last but one of an .xls sheet, so column IV and row
// 65536 lie just outside this range.
const QString DefaultQuery = u"select * from [$A1:IU65535]"_s;

// BW_SOURCE_DIR must be set for the run; when unset it reads as empty and the path starts at
// /tests.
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
        // RTLD_NOW resolves the library's symbols here, so a missing one fails in SetUp with a
        // message and not in the middle of a test.
        m_library = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_library, nullptr) << dlerror();
        // The lookup is by the plain name, so the library has to export the function without C++
        // name mangling.
        m_read = reinterpret_cast<ReadExcelFileFunction>(dlsym(m_library, "ReadExcelFile"));
        ASSERT_NE(m_read, nullptr);
    }
    void TearDown() override
    {
        // TearDown runs even when SetUp failed, and then the handle may be null. The record sets
        // are locals of the test bodies, so they are released before the library is unloaded.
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
        // The text is filled beforehand to show that a successful read clears it.
        QString error = u"left over"_s;
        ASSERT_EQ(m_read(DefaultQuery, fixture(name), false, rs, error), 1) << error.toStdString();
        EXPECT_EQ(error, QString());
        ASSERT_TRUE(rs);
        // The option is off, so the title row is a record too: record 0 is sheet row 1, and the
        // fields are named F1, F2 and so on.
        EXPECT_EQ(rs->recordCount(), 7);
        EXPECT_EQ(fieldNames(*rs), (QStringList{u"F1"_s, u"F2"_s, u"F3"_s, u"F4"_s, u"F5"_s, u"F6"_s, u"F7"_s, u"F8"_s,
                                                u"F9"_s, u"F10"_s, u"F11"_s, u"F12"_s, u"F13"_s, u"F14"_s, u"F15"_s}));
        // Under a text title a column holds mixed kinds: each value keeps its own.
        EXPECT_EQ(rs->field(0).type, FieldType::Variant);
        EXPECT_EQ(rs->valueAt(rs->rowAt(0), 9), QVariant(u"金额（元）"_s));
        EXPECT_EQ(rs->valueAt(rs->rowAt(1), 0), QVariant::fromValue(DateTime::fromParts(2014, 3, 3)));
        EXPECT_EQ(rs->valueAt(rs->rowAt(1), 1), QVariant::fromValue(DateTime::fromParts(2014, 3, 5, 10, 30)));
        EXPECT_EQ(rs->valueAt(rs->rowAt(1), 9), QVariant(1234567.89));
        // A text of blanks stays a value, while the empty cell checked next is null.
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
    // Starting at row 2 leaves the text titles out, so a column holding one kind of value can get
    // that type instead of Variant.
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
    // In a workbook that counts days from 1904, taking the 1900 base would put the date 1462 days
    // too early, so the exact day is checked.
    EXPECT_EQ(rs->valueAt(rs->rowAt(0), 0).value<DateTime>().date(), QDate(2014, 3, 3));
    EXPECT_EQ(rs->field(1).type, FieldType::Double);
}

TEST_F(ReadExcelFileEntry, optionTakesFieldNamesFromTheFirstRow)
{
    RecordsetPtr rs;
    QString error;
    // Rows 5 and 6 are empty in these columns, row 7 is not: the answer 2 tells it.
    ASSERT_EQ(m_read(u"select * from [$A1:C4]"_s, fixture(u"libreoffice_import.xlsx"_s), true, rs, error), 2);
    // The message names the first row that holds a value, 7, and not row 5, which merely follows
    // the range.
    EXPECT_EQ(error, u"工作表“承分销”第7行起还有数据，超出了读取的区域A1:C4。"_s);
    EXPECT_EQ(fieldNames(*rs), (QStringList{u"发生日期"_s, u"到账日期"_s, u"证券代码"_s}));
    // Of the four rows in A1:C4 the first gives the names, which leaves three records.
    EXPECT_EQ(rs->recordCount(), 3);
    EXPECT_EQ(rs->field(2).type, FieldType::Text);
}

TEST_F(ReadExcelFileEntry, failureAnswersZeroWithTheReasonAndNoRecordSet)
{
    // Starts with a record set in place, so that the null afterwards shows the failing call
    // dropped it.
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

// Rows past the range are no longer read without a word: the answer is 2, the range
// is read as it would be, and the text names the first row below it and the range.
TEST_F(ReadExcelFileEntry, valuesBelowTheRangeAnswerTwoWithTheFirstSuchRow)
{
    const QTemporaryDir dir;
    const QString xlsx = dir.filePath(u"below.xlsx"_s);
    lxw_workbook *book = workbook_new(QFile::encodeName(xlsx).constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, "承分销");
    for (lxw_row_t row : {0u, 1u, 2u})
        worksheet_write_number(sheet, row, 0, row, nullptr);
    // Rows and columns count from 0 here, so 69999 and 9 are cell J70000.
    worksheet_write_string(sheet, 69999, 9, "遗漏", nullptr);
    // Closing is what writes the file, so it has to come before the first read.
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    const QString xls = dir.filePath(u"below.xls"_s);
    // The second number lands in O65536, the last row an .xls sheet can have and one below the
    // default range.
    ASSERT_TRUE(BiffWriter::writeWorkbook(
        xls, BiffWriter::workbookStream(BiffWriter::cellFormats({}), {{u"Sheet1"_s, BiffWriter::number(0, 0, 15, 0)
                                                                                      + BiffWriter::number(65535, 14, 15, 1)}})));

    struct Read
    {
        QString file;
        QString query;
        quint8 answer;
        qsizetype records;
        QString error;
    };
    for (const Read &r : {
             // Empty rows before the last value in the range count as records, those after it do
             // not: A1:IU70000 gives 70000 records, while the default range gives only the 3
             // filled rows. B2:J10 gives none, as its columns are empty there, yet J70000 still
             // makes the answer 2. A1:I65535 leaves column J out, so nothing is reported.
             Read{xlsx, DefaultQuery, 2, 3, u"工作表“承分销”第70000行起还有数据，超出了读取的区域A1:IU65535。"_s},
             Read{xls, DefaultQuery, 2, 1, u"工作表“Sheet1”第65536行起还有数据，超出了读取的区域A1:IU65535。"_s},
             Read{xlsx, u"select * from [$B2:J10]"_s, 2, 0, u"工作表“承分销”第70000行起还有数据，超出了读取的区域B2:J10。"_s},
             Read{xlsx, u"select * from [$A1:IU70000]"_s, 1, 70000, QString()},
             Read{xlsx, u"select * from [$A1:I65535]"_s, 1, 3, QString()},
             Read{xls, u"select * from [$]"_s, 1, 65536, QString()},
         }) {
        RecordsetPtr rs;
        QString error = u"left over"_s;
        EXPECT_EQ(m_read(r.query, r.file, false, rs, error), r.answer) << r.query.toStdString();
        EXPECT_EQ(error, r.error);
        // The record set must exist even when the range yields no records, since the answer 2
        // still means that the range was read.
        ASSERT_TRUE(rs);
        EXPECT_EQ(rs->recordCount(), r.records) << r.query.toStdString();
    }
}

} // namespace
