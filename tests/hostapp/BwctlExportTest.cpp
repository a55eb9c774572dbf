#include "BwctlRun.h"
#include "ExternalReaders.h"
#include "CaseName.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A demo database, and the entries the list service gives for book 1001 and a range.
class BwctlExport : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        database = u"sqlite:"_s + dir->filePath(u"demo.sqlite"_s);
        const Outcome init = bwctl({u"init-db"_s, u"--demo"_s, u"--database"_s, database});
        ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }

    QStringList common() const { return {u"--database"_s, database, u"--user"_s, u"admin"_s}; }

    // The rows of the list service for the range, each as its fields.
    QList<QStringList> listed(const QString &security = QString()) const
    {
        const Outcome call = bwctl(
            QStringList{u"call"_s, u"UnderwriteTrade_List"_s,
                        u"<Param fundid=\"1001\" ksrq=\"%1\" jsrq=\"%2\" zqnm=\"%3\"/>"_s.arg(kFrom, kTo, security),
                        u"--rows"_s}
            + common());
        EXPECT_EQ(call.exitCode, 0) << call.err.toStdString();
        QList<QStringList> rows;
        const QStringList lines = call.out.split(u'\n', Qt::SkipEmptyParts);
        for (qsizetype i = 1; i < lines.size(); ++i)
            rows.append(lines[i].split(u'\t'));
        return rows;
    }

    Outcome exportTo(const QString &file, const QStringList &more = {}) const
    {
        return bwctl(QStringList{u"export"_s, u"--book"_s, u"1001"_s, u"--from"_s, kFrom, u"--to"_s, kTo} + more
                     + QStringList{file} + common());
    }

    static inline const QString kFrom = u"2000-01-01"_s;
    static inline const QString kTo = u"2099-12-31"_s;
    static inline QTemporaryDir *dir = nullptr;
    static inline QString database;
};

class BwctlExportFormats : public BwctlExport, public ::testing::WithParamInterface<const char *>
{};

// The list of the book and range, as the screen shows it: every entry in date order,
// codes as texts, labels for codes, under the title and the filters.
TEST_P(BwctlExportFormats, writesTheListOfTheBookAndRange)
{
    const QList<QStringList> entries = listed();
    ASSERT_GT(entries.size(), 10);
    const QString file = dir->filePath(u"list."_s + QLatin1String(GetParam()));
    const Outcome run = exportTo(file);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, u"已导出%1行：%2\n"_s.arg(entries.size()).arg(file));

    ReadSheet sheet;
    if (const QString reason = ReadWithPython(file, sheet); !reason.isEmpty()) {
        GTEST_SKIP() << reason.toStdString();
    }
    EXPECT_EQ(sheet.at(0, 0)->value.toString(), u"承分销业务"_s);
    const QString filters = sheet.at(1, 0)->value.toString();
    EXPECT_TRUE(filters.startsWith(u"账套：1001"_s)) << filters.toStdString();
    EXPECT_TRUE(filters.contains(u"日期：2000-01-01 至 2099-12-31    证券代码：全部"_s)) << filters.toStdString();
    EXPECT_EQ(sheet.at(2, 0)->value.toString(), u"日期"_s);
    EXPECT_EQ(sheet.at(2, 13)->value.toString(), u"备注"_s);
    QStringList dates;
    QSet<QString> codes;
    for (int r = 0; r < entries.size(); ++r) {
        const SheetCell *date = sheet.at(3 + r, 0);
        ASSERT_NE(date, nullptr) << r;
        EXPECT_EQ(date->type, u"date"_s);
        dates.append(date->value.toString());
        EXPECT_EQ(sheet.at(3 + r, 1)->type, u"text"_s);
        codes.insert(sheet.at(3 + r, 1)->value.toString());
        EXPECT_EQ(sheet.at(3 + r, 8)->type, u"number"_s);
        EXPECT_EQ(sheet.at(3 + r, 8)->format, u"#,##0.00##"_s);
    }
    EXPECT_EQ(sheet.at(3 + int(entries.size()), 0), nullptr);
    QStringList sorted = dates;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(dates, sorted) << "in the list's date order";
    QSet<QString> listedCodes;
    for (const QStringList &entry : entries)
        listedCodes.insert(entry.value(2));
    EXPECT_EQ(codes, listedCodes);
}

INSTANTIATE_TEST_SUITE_P(Workbooks, BwctlExportFormats, ::testing::Values("xls", "xlsx"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

TEST_F(BwctlExport, pdfHoldsThePagesOfTheList)
{
    const QString file = dir->filePath(u"list.pdf"_s);
    const Outcome run = exportTo(file);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QString text;
    if (const QString reason = PdfText(file, text, 1, 1); !reason.isEmpty()) {
        GTEST_SKIP() << reason.toStdString();
    }
    EXPECT_TRUE(text.contains(u"承分销业务"_s));
    EXPECT_TRUE(text.contains(u"日期：2000-01-01 至 2099-12-31"_s));
    EXPECT_TRUE(text.contains(u"证券代码"_s));
    EXPECT_TRUE(text.contains(u"金额"_s));
    EXPECT_TRUE(QString(text).remove(u' ').contains(u"第1页/共"_s));
}

// --security narrows the list to the security with that code.
TEST_F(BwctlExport, securityNarrowsTheList)
{
    const QList<QStringList> entries = listed();
    ASSERT_FALSE(entries.isEmpty());
    const QString code = entries.first().value(2);
    qsizetype expected = 0;
    for (const QStringList &entry : entries)
        expected += entry.value(2) == code;
    const QString file = dir->filePath(u"security.xlsx"_s);
    const Outcome run = exportTo(file, {u"--security"_s, code});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, u"已导出%1行：%2\n"_s.arg(expected).arg(file));
}

// The options may stand before the command as well.
TEST_F(BwctlExport, optionsStandBeforeTheCommand)
{
    const qsizetype expected = listed().size();
    ASSERT_GT(expected, 0);
    const QString file = dir->filePath(u"before.xlsx"_s);
    const Outcome run = bwctl({u"--book"_s, u"1001"_s, u"--from="_s + kFrom, u"--database"_s, database, u"export"_s,
                               file, u"--to"_s, kTo, u"--user=admin"_s});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, u"已导出%1行：%2\n"_s.arg(expected).arg(file));
}

struct RefusedCase
{
    const char *name;
    QStringList args; // before the file
    QString file;
    QString reason;
};

class BwctlExportRefuses : public BwctlExport, public ::testing::WithParamInterface<RefusedCase>
{};

TEST_P(BwctlExportRefuses, saysWhyAndWritesNothing)
{
    const RefusedCase &c = GetParam();
    const QString file = dir->filePath(c.file);
    const Outcome run = bwctl(QStringList{u"export"_s} + c.args + QStringList{file} + common());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(u"bwctl export："_s + c.reason.arg(file))) << run.err.toStdString();
    EXPECT_EQ(run.out, QString());
    EXPECT_FALSE(QFile::exists(file));
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, BwctlExportRefuses,
    ::testing::Values(RefusedCase{"other_suffix",
                                  {u"--book"_s, u"1001"_s, u"--from"_s, u"2024-01-01"_s, u"--to"_s, u"2024-12-31"_s},
                                  u"list.csv"_s,
                                  u"文件“%1”的扩展名应为 .xls、.xlsx 或 .pdf"_s},
                      RefusedCase{"bad_date",
                                  {u"--book"_s, u"1001"_s, u"--from"_s, u"2024-13-01"_s, u"--to"_s, u"2024-12-31"_s},
                                  u"bad.xlsx"_s,
                                  u"选项 --from 的日期“2024-13-01”无效，应为 YYYY-MM-DD"_s},
                      RefusedCase{"range_backwards",
                                  {u"--book"_s, u"1001"_s, u"--from"_s, u"2024-12-31"_s, u"--to"_s, u"2024-01-01"_s},
                                  u"back.xlsx"_s,
                                  u"开始日期 2024-12-31 晚于结束日期 2024-01-01"_s},
                      RefusedCase{"no_book",
                                  {u"--from"_s, u"2024-01-01"_s, u"--to"_s, u"2024-12-31"_s},
                                  u"nobook.xlsx"_s,
                                  u"缺少 --book"_s},
                      RefusedCase{"book_not_visible",
                                  {u"--book"_s, u"9999"_s, u"--from"_s, u"2024-01-01"_s, u"--to"_s, u"2024-12-31"_s},
                                  u"hidden.xlsx"_s,
                                  u"用户“admin”不能查看账套“9999”"_s},
                      RefusedCase{"unknown_security",
                                  {u"--book"_s, u"1001"_s, u"--from"_s, u"2024-01-01"_s, u"--to"_s, u"2024-12-31"_s,
                                   u"--security"_s, u"ZZZ999"_s},
                                  u"unknown.xlsx"_s,
                                  u"证券代码“ZZZ999”不在证券列表中"_s}),
    caseName);

} // namespace
