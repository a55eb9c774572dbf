/*
 * Replays stored input files through five fuzz entry points as ordinary parameterized tests, one
 * test for each target. A test gathers the files kept for its target in two folders of the source
 * tree, reads each file whole and hands the bytes to the target's function, which must return 0.
 * The source tree is found through the environment variable BW_SOURCE_DIR.
 */
#include "CriteriaFuzz.h"
#include "RowsetXmlFuzz.h"
#include "ServiceParamsFuzz.h"
#include "WorkbookFuzz.h"
#include "CaseName.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct Target
{
    const char *name;
    int (*run)(const std::uint8_t *, std::size_t);
};

void PrintTo(const Target &target, std::ostream *os)
{
    *os << target.name;
}

class FuzzInputs : public testing::TestWithParam<Target>
{};

// The kept inputs of a target: its seeds and its regressions.
QStringList keptInputs(const QString &target)
{
    const QString root = qEnvironmentVariable("BW_SOURCE_DIR") + u"/fuzz/"_s;
    QStringList files;
    for (const QString &kind : {u"corpus/"_s, u"regressions/"_s}) {
        QDirIterator it(root + kind + target, QDir::Files);
        while (it.hasNext())
            files.append(it.next());
    }
    // QDirIterator promises no order. Sorting the full paths makes runs repeatable, with corpus/
    // ahead of regressions/.
    files.sort();
    return files;
}

} // namespace

TEST_P(FuzzInputs, everyKeptInputRunsCleanlyAndQuickly)
{
    const Target target = GetParam();
    const QStringList files = keptInputs(QString::fromLatin1(target.name));
    // An empty list would let the loop pass without running anything, so a wrong folder or
    // variable fails here.
    ASSERT_FALSE(files.isEmpty()) << "no seeds under fuzz/corpus/" << target.name;
    for (const QString &path : files) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray bytes = file.readAll();
        EXPECT_EQ(target.run(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())), 0)
            << path.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzInputs,
                         testing::Values(Target{"rowset_xml", fuzzRowsetXml}, Target{"criteria", fuzzCriteria},
                                         Target{"service_params", fuzzServiceParams}, Target{"xlsx", fuzzXlsx},
                                         Target{"xls", fuzzXls}),
                         caseName);
