// Workbooks that other programs wrote (../shared/testdata/workbooks/real), read by
// `bwctl read-workbook` and compared with what an independent reader reads there.
#include "QtPrinters.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString realFolder()
{
    return qEnvironmentVariable("BW_SHARED_DIR") + u"/testdata/workbooks/real"_s;
}

struct RealFile
{
    std::string label; // the test's name
    QString file;
    QString query;    // empty: bwctl's own, the import's
    QString expected; // the TSV beside the file
    QString why;      // why the test reads another range than the manifest says
};

// A failing case shows its name, not its bytes.
void PrintTo(const RealFile &c, std::ostream *os)
{
    *os << c.label;
}

// Two expected files cover less than their workbooks hold: the reading of them
// compares the part the expected file covers.
QString narrowedQuery(const QString &file, QString &why)
{
    if (file == u"test-data__spreadsheet__51535.xls") {
        why = u"the expected file holds rows 1 to 65536 of columns A to IU, past the import's row 65535"_s;
        return u"select * from [$A1:IU65536]"_s;
    }
    if (file == u"src__TestData__strict__Test_git_issue_283_TimeSpan.xlsx") {
        why = u"the expected file, read from the transitional twin, lacks F17 (a shared string of one blank)"_s;
        return u"select * from [$A1:D9]"_s;
    }
    return {};
}

std::vector<RealFile> manifest()
{
    std::vector<RealFile> files;
    QFile list(realFolder() + u"/MANIFEST.tsv"_s);
    if (!list.open(QIODevice::ReadOnly)) {
        files.push_back({"manifestMissing", {}, {}, {}, {}});
        return files;
    }
    const QList<QByteArray> lines = list.readAll().split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> columns = lines[i].split('\t');
        if (columns.size() < 5 || columns[0].isEmpty())
            continue;
        RealFile f;
        f.file = QString::fromUtf8(columns[0]);
        f.query = QString::fromUtf8(columns[4]);
        const QString narrowed = narrowedQuery(f.file, f.why);
        if (!narrowed.isEmpty())
            f.query = narrowed;
        // FILE.expected.tsv, or FILE.SHEET.expected.tsv for a query naming a sheet.
        const QStringList beside = QDir(realFolder()).entryList({f.file + u".*expected.tsv"_s}, QDir::Files);
        f.expected = beside.isEmpty() ? QString() : realFolder() + u'/' + beside.first();
        for (QChar c : f.file)
            f.label += c.isLetterOrNumber() ? char(c.unicode()) : '_';
        files.push_back(f);
    }
    return files;
}

class RealWorkbook : public testing::TestWithParam<RealFile>
{};

TEST_P(RealWorkbook, readsAsAnIndependentReaderDoes)
{
    const RealFile &f = GetParam();
    if (f.file.isEmpty())
        GTEST_SKIP() << "no workbooks of other programs: " << realFolder().toStdString() << "/MANIFEST.tsv is missing";
    ASSERT_FALSE(f.expected.isEmpty()) << "no expected TSV beside " << f.file.toStdString();
    if (!f.why.isEmpty())
        RecordProperty("narrowed", f.why.toStdString());

    QStringList args{u"read-workbook"_s, realFolder() + u'/' + f.file};
    if (!f.query.isEmpty())
        args << u"--query"_s << f.query;
    QProcess bwctl;
    bwctl.start(QCoreApplication::applicationDirPath() + u"/bwctl"_s, args);
    bwctl.closeWriteChannel();
    ASSERT_TRUE(bwctl.waitForFinished(60000));
    const QByteArray out = bwctl.readAllStandardOutput();
    EXPECT_EQ(QString::fromUtf8(bwctl.readAllStandardError()), QString());
    EXPECT_EQ(bwctl.exitCode(), 0);

    QFile expected(f.expected);
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    const QList<QByteArray> want = expected.readAll().split('\n');
    const QList<QByteArray> got = out.split('\n');
    // Line by line, so that a difference shows where it is.
    for (qsizetype i = 0; i < std::min(want.size(), got.size()); ++i)
        ASSERT_EQ(QString::fromUtf8(got[i]), QString::fromUtf8(want[i])) << "line " << i + 1;
    EXPECT_EQ(got.size(), want.size());
}

INSTANTIATE_TEST_SUITE_P(Shared, RealWorkbook, testing::ValuesIn(manifest()),
                         [](const testing::TestParamInfo<RealFile> &info) { return info.param.label; });

} // namespace
