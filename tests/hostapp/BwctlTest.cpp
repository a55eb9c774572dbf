/*
 * Runs the bwctl program as a child process and compares its exit code, standard output and
 * standard error with expected texts. One group prints saved rowset files from a temporary folder,
 * a second works on a demo SQLite database made anew for each test, and a third shares one
 * PostgreSQL server among the tests of a suite. Tables of cases feed the parameterised tests, and
 * placeholders for addresses and ids are filled in when a test runs. Many messages are compared
 * word for word, so a changed wording, column or order in bwctl needs a change here too.
 */
#include "BwctlRun.h"
#include "CaseName.h"
#include "TemporaryPostgres.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcessEnvironment>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A saved rowset with columns of several types, a hidden key column and a column whose XML name,
// c9, differs from its rs:name. The second row leaves out price, big, rate and c9, and the third
// has id and ROWID alone, so absent values are covered too. The tab, line feed and carriage return
// in the second name are character references, because an XML parser turns the bare characters in
// an attribute into spaces.
const char kFixture[] =
    "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'\n"
    "     xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>\n"
    "<s:Schema id='RowsetSchema'>\n"
    " <s:ElementType name='row' content='eltOnly'>\n"
    "  <s:AttributeType name='id' rs:number='1' rs:keycolumn='true'><s:datatype dt:type='int' "
    "dt:maxLength='4'/></s:AttributeType>\n"
    "  <s:AttributeType name='name' rs:number='2'><s:datatype dt:type='string' dt:maxLength='20'/></s:AttributeType>\n"
    "  <s:AttributeType name='amount' rs:number='3'><s:datatype dt:type='number' rs:dbtype='currency' "
    "dt:maxLength='8'/></s:AttributeType>\n"
    "  <s:AttributeType name='price' rs:number='4'><s:datatype dt:type='number' rs:dbtype='numeric' dt:maxLength='19' "
    "rs:precision='18' rs:scale='4'/></s:AttributeType>\n"
    "  <s:AttributeType name='when' rs:number='5'><s:datatype dt:type='dateTime' "
    "dt:maxLength='16'/></s:AttributeType>\n"
    "  <s:AttributeType name='flag' rs:number='6'><s:datatype dt:type='boolean' dt:maxLength='2'/></s:AttributeType>\n"
    "  <s:AttributeType name='big' rs:number='7'><s:datatype dt:type='i8' dt:maxLength='8'/></s:AttributeType>\n"
    "  <s:AttributeType name='rate' rs:number='8'><s:datatype dt:type='float' dt:maxLength='8'/></s:AttributeType>\n"
    "  <s:AttributeType name='ROWID' rs:number='9' rs:keycolumn='true' rs:hidden='true'><s:datatype dt:type='string' "
    "dt:maxLength='18'/></s:AttributeType>\n"
    "  <s:AttributeType name='c9' rs:name='证券 名称' rs:number='10'><s:datatype dt:type='string'/></s:AttributeType>\n"
    "  <s:extends type='rs:rowbase'/>\n"
    " </s:ElementType>\n"
    "</s:Schema>\n"
    "<rs:data>\n"
    " <z:row id='1' name='青岚银行' amount='1500000' price='12.3456' when='2024-03-31T00:00:00' flag='True'"
    " big='9007199254740993' rate='0.1' ROWID='AAA1' c9='A股'/>\n"
    " <z:row id='2' name='tab&#x9;line&#xA;back\\slash&#xD;' amount='-0.5' when='2024-02-29T13:45:10' flag='False'"
    " ROWID='AAA2'/>\n"
    " <z:row id='3' ROWID='AAA3'/>\n"
    "</rs:data>\n"
    "</xml>\n";

// The heading takes rs:name where there is one, so c9 itself does not appear, and the hidden ROWID
// is listed in its place like the others.
const char kHeader[] = "id\tname\tamount\tprice\twhen\tflag\tbig\trate\tROWID\t证券 名称\n";
// Midnight is dropped, so 2024-03-31T00:00:00 prints as the date alone. The value of big is 2^53 +
// 1, which a double would round to 9007199254740992, so its last digit shows that the integer
// stayed exact.
const char kRow1[] = "1\t青岚银行\t1500000\t12.3456\t2024-03-31\ttrue\t9007199254740993\t0.1\tAAA1\tA股\n";
// An absent attribute prints as \N, and a tab, line feed, carriage return or backslash inside a
// value as \t, \n, \r or \\, so that a bare tab or line feed in the output is a separator. The
// time 13:45:10 is kept since it is not midnight.
const char kRow2[] = "2\ttab\\tline\\nback\\\\slash\\r\t-0.5\t\\N\t2024-02-29T13:45:10\tfalse\t\\N\t\\N\tAAA2\t\\N\n";
// Ten cells are printed although the row has two attributes: an absent one keeps its cell, so the
// columns stay aligned.
const char kRow3[] = "3\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\tAAA3\t\\N\n";

// Gives each test a temporary folder holding fixture.xml, and helpers to add files and to check a
// failed run. gtest builds a new object for each test, so files written by one are out of sight of
// the next.
class BwctlRowset : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // folder that could not be made.
        ASSERT_TRUE(m_dir.isValid());
        m_file = write(u"fixture.xml"_s, kFixture);
    }

    // Writes `content` byte for byte into the test's folder and returns the full path. The QFile
    // goes out of scope on return, which flushes and closes it before bwctl reads it. The check on
    // open is an EXPECT because ASSERT returns without a value, which does not compile in a
    // function that returns one.
    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // A failure: exit code 1, the reason on stderr, nothing on stdout.
    void expectFailure(const QStringList &args, const QString &reasonPart)
    {
        // A test calls this method for several command lines, so the trace adds the one that
        // failed to the report.
        SCOPED_TRACE(args.join(u' ').toStdString());
        const Outcome run = bwctl(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out.toStdString(), "");
        // Just a part of the message is asked for, so a test can look for the name or expression
        // at fault without fixing the whole wording.
        EXPECT_TRUE(run.err.contains(reasonPart)) << run.err.toStdString();
    }

    QTemporaryDir m_dir;
    QString m_file;
};

} // namespace

TEST_F(BwctlRowset, printsEveryColumnAndRecordTabSeparated)
{
    const Outcome run = bwctl({u"rowset"_s, m_file});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), std::string(kHeader) + kRow1 + kRow2 + kRow3);
    // Success has to be silent as well: a warning beside correct rows fails the test.
    EXPECT_EQ(run.err.toStdString(), "");
}

TEST_F(BwctlRowset, printsRecordsInFilterAndSortOrder)
{
    // Descending id reverses the file's order 1, 2, 3, while the heading stays first.
    Outcome run = bwctl({u"rowset"_s, m_file, u"--sort"_s, u"id DESC"_s});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), std::string(kHeader) + kRow3 + kRow2 + kRow1);

    // The option stands before the file and takes its value after the first equals sign; the later
    // ones belong to the criteria. 'aaa2' finds AAA2, so text is compared without regard to case,
    // and a hidden column can be filtered on.
    run = bwctl({u"rowset"_s, u"--filter=ROWID='aaa2' and id=2"_s, m_file});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), std::string(kHeader) + kRow2);

    // Filter and sort together, one with its value as the next argument and one with an equals
    // sign. A single row passes the filter, so this shows that the two options combine, not the
    // order they give.
    run = bwctl({u"rowset"_s, m_file, u"--filter"_s, u"name='青岚银行'"_s, u"--sort=when"_s});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), std::string(kHeader) + kRow1);
}

// With --schema the columns are described in place of the rows: name, type, length, precision and
// scale, with a sixth cell for a hidden column. The length is given for text, 20 for name and 18
// for ROWID, while the dt:maxLength of 4 on id and of 19 on price prints as 0. The last column has
// no dt:maxLength and prints 0 as well.
TEST_F(BwctlRowset, printsTheSchemaWithHiddenColumns)
{
    const Outcome run = bwctl({u"rowset"_s, m_file, u"--schema"_s});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), "id\tinteger\t0\t0\t0\n"
                                     "name\ttext\t20\t0\t0\n"
                                     "amount\tcurrency\t0\t0\t0\n"
                                     "price\tnumeric\t0\t18\t4\n"
                                     "when\tdatetime\t0\t0\t0\n"
                                     "flag\tboolean\t0\t0\t0\n"
                                     "big\tbigint\t0\t0\t0\n"
                                     "rate\tdouble\t0\t0\t0\n"
                                     "ROWID\ttext\t18\t0\t0\thidden\n"
                                     "证券 名称\ttext\t0\t0\t0\n");
}

TEST_F(BwctlRowset, printsARealAdoFile)
{
    const QString path =
        qEnvironmentVariable("BW_SHARED_DIR") + u"/testdata/ado-rowsets/vb6-soap-debtors-jet-currency.xml"_s;
    // With the variable unset the path would start at the root folder as /testdata, so the
    // variable is tested by itself and not left to the file check. Skipping keeps the suite usable
    // on a machine that lacks the shared files.
    if (qEnvironmentVariableIsEmpty("BW_SHARED_DIR") || !QFile::exists(path))
        GTEST_SKIP() << "../shared/testdata/ado-rowsets/vb6-soap-debtors-jet-currency.xml is not there (BW_SHARED_DIR)";
    const Outcome run = bwctl({u"rowset"_s, path});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Keys are compared as they come, 10 right after 8. Dates at midnight print without a time and
    // the last row, at 02:02:02, with it. Amounts are not padded to a fixed number of decimals, so
    // 2000 stands beside 895.556.
    EXPECT_EQ(run.out.toStdString(), "DebtorKey\tDebtorCode\tDebtorDesc\tDebtorDate\tDebtorAmount\tStatusCode\n"
                                     "1\tKakaa\tKak Pinjam buat beli kayu buat rumah\t2001-09-01\t2000\tUnpaid\n"
                                     "2\tAnuaraa\tHutang Kereta Tipu\t2001-08-01\t800\tUnpaid\n"
                                     "3\taS\tSDASD\t2001-01-01\t56\tCanceled\n"
                                     "4\tSapa\tsapaaaa\t2002-01-02\t2635.23\tCanceled\n"
                                     "5\tasd\tsfsdfg\t2002-01-02\t895.556\tCanceled\n"
                                     "6\tZaidee\tHutang Nasik\t2002-01-10\t3\tCanceled\n"
                                     "7\tAzhan ?\tAzhan pinjam @ aku bagi free?\t2001-01-03\t250\tUnpaid\n"
                                     "8\tBasri\tDuit Air Api\t2002-01-03\t100\tUnpaid\n"
                                     "10\tasd\tasdasd\t2002-02-02T02:02:02\t12.12\tPaid\n");
}

namespace {

// Pending changes as ADO saves them, with values no double holds.
const char kPendingFixture[] =
    "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'\n"
    "\txmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>\n"
    "<s:Schema id='RowsetSchema'>\n"
    "\t<s:ElementType name='row' content='eltOnly' rs:updatable='true'>\n"
    "\t\t<s:AttributeType name='ID' rs:number='1'><s:datatype dt:type='int' dt:maxLength='4'/></s:AttributeType>\n"
    "\t\t<s:AttributeType name='c1' rs:name='Fund Name' rs:number='2'><s:datatype "
    "dt:type='string'/></s:AttributeType>\n"
    "\t\t<s:AttributeType name='JE' rs:number='3'><s:datatype dt:type='number' rs:dbtype='currency' "
    "dt:maxLength='8'/></s:AttributeType>\n"
    "\t\t<s:AttributeType name='SL' rs:number='4'><s:datatype dt:type='number' rs:dbtype='numeric' dt:maxLength='19' "
    "rs:precision='18' rs:scale='6'/></s:AttributeType>\n"
    "\t\t<s:AttributeType name='SEQ' rs:number='5'><s:datatype dt:type='ui8' dt:maxLength='8'/></s:AttributeType>\n"
    "\t\t<s:AttributeType name='T' rs:number='6'><s:datatype dt:type='dateTime' rs:dbtype='timestamp' "
    "dt:maxLength='16'/></s:AttributeType>\n"
    "\t\t<s:AttributeType name='B' rs:number='7'><s:datatype dt:type='bin.hex' dt:maxLength='64'/></s:AttributeType>\n"
    "\t\t<s:extends type='rs:rowbase'/>\n"
    "\t</s:ElementType>\n"
    "</s:Schema>\n"
    "<rs:data>\n"
    "\t<rs:update>\n"
    "\t\t<rs:original><z:row ID='1' c1='Alpha' JE='10' SL='1' SEQ='1' T='2003-04-04T00:00:00' B='00'/></rs:original>\n"
    "\t\t<z:row ID='1' JE='922337203685477.5807' rs:forcenull='SL B'/>\n"
    "\t</rs:update>\n"
    "\t<z:row ID='2' c1='Beta' JE='-922337203685477.5808' SL='-999999999999.999999' SEQ='18446744073709551615'\n"
    "\t\t T='2026-01-02T03:04:05.123000000' B='0a0b0c0d\n\t\t\t0e0f'/>\n"
    "\t<rs:insert><z:row ID='3' c1='Gamma' JE='0.0001' SL='.000001' SEQ='9223372036854775808' "
    "T='2003-04-05'/></rs:insert>\n"
    "\t<rs:delete><z:row ID='4' c1='Delta'/></rs:delete>\n"
    "</rs:data>\n"
    "</xml>\n";

// The column c1 is headed by its rs:name, Fund Name; the blank in it is why the sort and filter
// options write it in brackets.
const char kPendingHeader[] = "ID\tFund Name\tJE\tSL\tSEQ\tT\tB\n";
// The updated record merges the two parts of rs:update: Alpha, SEQ 1 and the date come from
// rs:original, the new amount from the row after it. SL and B had values there and are named in
// rs:forcenull, so they print as \N. An attribute that is missing from the new row and not in that
// list means unchanged, as c1 shows.
const char kPendingRow1[] = "1\tAlpha\t922337203685477.5807\t\\N\t1\t2003-04-04\t\\N\n";
// A plain record at the limits: the amount is -2^63 / 10000, the smallest a currency holds, and
// SEQ is 2^64 - 1. The nine decimals of 05.123000000 shrink to milliseconds, and the line break
// and tabs within the hexadecimal text of B are dropped.
const char kPendingRow2[] = "2\tBeta\t-922337203685477.5808\t-999999999999.999999\t18446744073709551615\t2026-01-02T03:"
                            "04:05.123\t0a0b0c0d0e0f\n";
// An inserted record prints like a plain one. SEQ is 2^63, one more than a signed 64-bit integer
// holds, .000001 gains its leading zero, and B, which the row lacks, prints as \N. The record in
// rs:delete has no expected text because it must not be printed.
const char kPendingRow3[] = "3\tGamma\t0.0001\t0.000001\t9223372036854775808\t2003-04-05\t\\N\n";

} // namespace

TEST_F(BwctlRowset, printsPendingChangesWithEveryDigitAndMilliseconds)
{
    const QString file = write(u"pending.xml"_s, kPendingFixture);
    const Outcome run = bwctl({u"rowset"_s, file});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Records come in the file's order, whichever kind of change holds them, and Delta is absent
    // because it is deleted.
    EXPECT_EQ(run.out.toStdString(), std::string(kPendingHeader) + kPendingRow1 + kPendingRow2 + kPendingRow3);
    EXPECT_EQ(run.err.toStdString(), "");
}

namespace {

// One way of ordering or filtering the pending fixture. The options are placed after the file
// name, and `rows` holds the expected lines without the heading, which the test puts in front.
struct RowsetOrder
{
    const char *name;
    QStringList options;
    std::string rows;
};

// WithParamInterface adds the parameter alone to the existing fixture; TestWithParam would bring
// in a second ::testing::Test base.
class BwctlRowsetOrder : public BwctlRowset, public ::testing::WithParamInterface<RowsetOrder>
{};

} // namespace

TEST_P(BwctlRowsetOrder, sortsByBracketedNamesAndFiltersOnWhatItPrints)
{
    const RowsetOrder &c = GetParam();
    const QString file = write(u"pending.xml"_s, kPendingFixture);
    const Outcome run = bwctl(QStringList{u"rowset"_s, file} + c.options);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), kPendingHeader + c.rows);
}

// The amounts of records 2, 3 and 1 are -922337203685477.5808, 0.0001 and 922337203685477.5807,
// hence that order when sorting by JE. SEQ descending gives 2, 3, 1 as well; read as signed
// numbers, 2^64 - 1 would be -1 and 2^63 the lowest, and the order would be 1, 2, 3. The value
// filters use the printed form, so output can be pasted back as criteria. gtest calls caseName for
// the suffix of each test's name; suffixes must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Options, BwctlRowsetOrder,
    ::testing::ValuesIn(std::vector<RowsetOrder>{
        {"sortByBracketedNameDescending",
         {u"--sort"_s, u"[Fund Name] DESC"_s},
         std::string(kPendingRow3) + kPendingRow2 + kPendingRow1},
        {"sortWithEqualsSign", {u"--sort=JE"_s}, std::string(kPendingRow2) + kPendingRow3 + kPendingRow1},
        {"sortByUnsignedDescending",
         {u"--sort"_s, u"SEQ DESC"_s},
         std::string(kPendingRow2) + kPendingRow3 + kPendingRow1},
        {"filterByHashDate", {u"--filter"_s, u"T=#2003-04-04#"_s}, kPendingRow1},
        {"filterByDateTimeWithMilliseconds", {u"--filter"_s, u"T='2026-01-02T03:04:05.123'"_s}, kPendingRow2},
        {"filterByLargestCurrency", {u"--filter"_s, u"JE=922337203685477.5807"_s}, kPendingRow1},
        {"filterByNegativeNumeric", {u"--filter"_s, u"SL=-999999999999.999999"_s}, kPendingRow2},
        {"filterByLargestUnsigned", {u"--filter"_s, u"SEQ=18446744073709551615"_s}, kPendingRow2},
        {"filterAndSortByBracketedName",
         {u"--filter"_s, u"[Fund Name]='gamma'"_s, u"--sort"_s, u"[Fund Name]"_s},
         kPendingRow3},
    }),
    caseName);

namespace {

// A path that bwctl cannot open as a rowset file, and the reason it has to give.
struct UnreadableRowset
{
    const char *name;
    // A function and not a string, because the table of cases is built without the temporary
    // folder of the test that will run. The lambdas in the table capture nothing and so convert to
    // this pointer type.
    QString (*path)(const QTemporaryDir &dir);
    // The words after the last colon of the message; the test adds the path and the line break.
    const char *reason;
};

class BwctlUnreadableRowset : public BwctlRowset, public ::testing::WithParamInterface<UnreadableRowset>
{};

} // namespace

TEST_P(BwctlUnreadableRowset, saysInChineseWhyTheFileDoesNotOpen)
{
    const UnreadableRowset &c = GetParam();
    // m_dir exists by now, so the path can be worked out. Nothing is created at it: two cases need
    // it to be missing, and the third is the folder itself.
    const QString path = c.path(m_dir);
    const Outcome run = bwctl({u"rowset"_s, path});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out.toStdString(), "");
    // The whole of standard error is compared, so the message has to name the file as it was given
    // and to end with a single line break.
    EXPECT_EQ(run.err.toStdString(), "bwctl rowset：无法打开文件“" + path.toStdString() + "”：" + c.reason + "\n");
}

// A file missing from an existing folder and one whose folder is missing too get the same reason,
// while a folder given as the file has a reason of its own.
INSTANTIATE_TEST_SUITE_P(
    Files, BwctlUnreadableRowset,
    ::testing::ValuesIn(std::vector<UnreadableRowset>{
        {"missingFile", [](const QTemporaryDir &dir) { return dir.filePath(u"missing.xml"_s); }, "文件不存在"},
        {"folder", [](const QTemporaryDir &dir) { return dir.path(); }, "这是一个文件夹"},
        {"missingFolder", [](const QTemporaryDir &dir) { return dir.filePath(u"gone/a.xml"_s); }, "文件不存在"},
    }),
    caseName);

// Builds 500 copies of a valid comparison with its "and", 9 characters each, and then id>1, 4504
// characters in all. The message must quote the unsupported comparison alone and not the 4500
// characters in front of it.
TEST_F(BwctlRowset, aLongBadFilterIsQuotedFromWhereItGoesWrong)
{
    QString filter;
    for (int i = 0; i < 500; ++i)
        filter += u"id=1 and "_s;
    filter += u"id>1"_s;
    const Outcome run = bwctl({u"rowset"_s, m_file, u"--filter"_s, filter});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.toStdString(), "bwctl rowset：" + m_file.toStdString() + "：不支持的过滤条件：id>1\n");
}

namespace {

// A command line that a command refuses before it opens the database.
struct RefusedOptions
{
    const char *name;
    // When `usage` is empty the first element has to be the command, since the test looks for its
    // name in the usage line.
    QStringList args;
    QString reason;     // the first line of standard error
    // The default lets the cases of the first table leave this value out.
    QString usage = {}; // the second; empty: the usage of the command that args begin with
};

class BwctlRefusedOptions : public ::testing::TestWithParam<RefusedOptions>
{};

} // namespace

TEST_P(BwctlRefusedOptions, printTheReasonAndTheUsageAndExitOne)
{
    const RefusedOptions &c = GetParam();
    const Outcome run = bwctl(c.args);
    EXPECT_EQ(run.exitCode, 1);
    // The message belongs on standard error, so a script that reads the output does not take a
    // usage text for data.
    EXPECT_EQ(run.out.toStdString(), "");
    // What Qt itself may say about the platform comes before.
    const QString err = run.err.mid(run.err.indexOf(u"bwctl"_s));
    // err starts at the first "bwctl". Without that word indexOf gives -1 and mid returns the
    // whole text, so the comparison fails and shows it.
    EXPECT_EQ(err.section(u'\n', 0, 0).toStdString(), c.reason.toStdString());
    // Without a text of its own, a case has its usage line checked up to the name of the command;
    // with one, the full line is compared.
    if (c.usage.isEmpty())
        EXPECT_TRUE(err.section(u'\n', 1, 1).startsWith(u"用法：bwctl "_s + c.args.first())) << run.err.toStdString();
    else
        EXPECT_EQ(err.section(u'\n', 1, 1).toStdString(), c.usage.toStdString());
}

// The test makes none of the files or databases named here, so each refusal has to come from the
// command line alone. An option that stands last lacks its value. An empty value is treated by
// what it is for: --book= counts as no book, --from= as an invalid date. The number check is
// worded by command, 不是数字 for import and 不是整数 for batches and history. A single dash does not make
// a known option, and an option of another command is as unknown as a misspelt one.
INSTANTIATE_TEST_SUITE_P(
    Commands, BwctlRefusedOptions,
    ::testing::ValuesIn(std::vector<RefusedOptions>{
        {"importBookWithoutValue", {u"import"_s, u"a.xlsx"_s, u"--book"_s}, u"bwctl import：选项 --book 缺少取值"_s},
        {"importBookNotANumber", {u"import"_s, u"--book=x"_s, u"a.xlsx"_s}, u"bwctl import：账套“x”不是数字"_s},
        {"importWithoutBook", {u"import"_s, u"a.xlsx"_s}, u"bwctl import：缺少账套（--book N）"_s},
        {"importEmptyBook", {u"import"_s, u"--book="_s, u"a.xlsx"_s}, u"bwctl import：缺少账套（--book N）"_s},
        {"importUnknownOption",
         {u"import"_s, u"--book"_s, u"1001"_s, u"--fast"_s, u"a.xlsx"_s},
         u"bwctl import：未知的选项“--fast”"_s},
        {"importSecondFile",
         {u"import"_s, u"a.xlsx"_s, u"--book"_s, u"1001"_s, u"b.xlsx"_s},
         u"bwctl import：多余的参数“b.xlsx”"_s},
        {"exportBookWithoutValue",
         {u"export"_s, u"--from"_s, u"2024-01-01"_s, u"--to"_s, u"2024-01-31"_s, u"a.xlsx"_s, u"--book"_s},
         u"bwctl export：选项 --book 缺少取值"_s},
        {"exportBadDate",
         {u"export"_s, u"--book=1001"_s, u"--from=2024-13-01"_s, u"--to"_s, u"2024-01-31"_s, u"a.xlsx"_s},
         u"bwctl export：选项 --from 的日期“2024-13-01”无效，应为 YYYY-MM-DD"_s},
        {"exportEmptyDate",
         {u"export"_s, u"--book=1001"_s, u"--from="_s, u"--to"_s, u"2024-01-31"_s, u"a.xlsx"_s},
         u"bwctl export：选项 --from 的日期“”无效，应为 YYYY-MM-DD"_s},
        {"exportWithoutDates",
         {u"export"_s, u"--book"_s, u"1001"_s, u"a.xlsx"_s},
         u"bwctl export：缺少 --from 或 --to"_s},
        {"exportSecondFile",
         {u"export"_s, u"--book"_s, u"1001"_s, u"--from"_s, u"2024-01-01"_s, u"--to=2024-01-31"_s, u"a.xlsx"_s,
          u"b.xlsx"_s},
         u"bwctl export：多余的参数“b.xlsx”"_s},
        {"batchesBookWithoutValue", {u"batches"_s, u"--book"_s}, u"bwctl batches：选项 --book 缺少取值"_s},
        {"batchesBookNotAnInteger", {u"batches"_s, u"--book=x"_s}, u"bwctl batches：账套“x”不是整数"_s},
        {"batchesExtraArgument",
         {u"batches"_s, u"--book"_s, u"1001"_s, u"more"_s},
         u"bwctl batches：多余的参数“more”"_s},
        {"batchesUnknownOption", {u"batches"_s, u"--all"_s, u"--book=1001"_s}, u"bwctl batches：未知的选项“--all”"_s},
        {"batchesUserWithoutValue",
         {u"batches"_s, u"--book"_s, u"1001"_s, u"--user"_s},
         u"bwctl batches：选项 --user 缺少取值"_s},
        {"batchesOptionOfAnotherCommand",
         {u"batches"_s, u"--book=1001"_s, u"--rows"_s},
         u"bwctl batches：未知的选项“--rows”"_s},
        {"batchesOneDash", {u"batches"_s, u"-book"_s, u"1001"_s}, u"bwctl batches：未知的选项“-book”"_s},
        {"initDbSwitchWithValue", {u"init-db"_s, u"--demo=yes"_s}, u"bwctl init-db：选项 --demo 不带取值"_s},
        {"initDbArgument", {u"init-db"_s, u"demo"_s}, u"bwctl init-db：多余的参数“demo”"_s},
        {"callWithoutParams", {u"call"_s, u"GetDatabaseDate"_s}, u"bwctl call：缺少业务服务名或参数"_s},
        {"callThirdArgument",
         {u"call"_s, u"GetDatabaseDate"_s, u"<Param/>"_s, u"--rows"_s, u"more"_s},
         u"bwctl call：多余的参数“more”"_s},
        {"callDatabaseTwice",
         {u"call"_s, u"--database=sqlite:/a"_s, u"GetDatabaseDate"_s, u"<Param/>"_s, u"--database"_s, u"sqlite:/b"_s},
         u"bwctl call：选项 --database 只能给一次"_s},
        {"revokeBatchWithoutId", {u"revoke-batch"_s, u"--user=admin"_s}, u"bwctl revoke-batch：缺少批次号"_s},
        {"revokeBatchSecondId", {u"revoke-batch"_s, u"1"_s, u"2"_s}, u"bwctl revoke-batch：多余的参数“2”"_s},
        {"revokeBatchUnknownOption", {u"revoke-batch"_s, u"--all"_s}, u"bwctl revoke-batch：未知的选项“--all”"_s},
        {"rowsetWithoutFile", {u"rowset"_s, u"--schema"_s}, u"bwctl rowset：缺少文件名"_s},
        {"rowsetSortWithoutValue", {u"rowset"_s, u"a.xml"_s, u"--sort"_s}, u"bwctl rowset：选项 --sort 缺少取值"_s},
        {"rowsetTakesNoDatabase",
         {u"rowset"_s, u"a.xml"_s, u"--database=sqlite:/a"_s},
         u"bwctl rowset：未知的选项“--database=sqlite:/a”"_s},
        {"readWorkbookWithoutFile", {u"read-workbook"_s}, u"bwctl read-workbook：缺少文件名"_s},
        {"readWorkbookQueryWithoutValue",
         {u"read-workbook"_s, u"a.xlsx"_s, u"--query"_s},
         u"bwctl read-workbook：选项 --query 缺少取值"_s},
        {"readWorkbookSecondFile",
         {u"read-workbook"_s, u"a.xlsx"_s, u"b.xlsx"_s},
         u"bwctl read-workbook：多余的参数“b.xlsx”"_s},
        {"importWithoutFile", {u"import"_s, u"--book=1001"_s, u"--yes"_s}, u"bwctl import：缺少文件名"_s},
        {"importSwitchWithValue",
         {u"import"_s, u"--book=1001"_s, u"--check=no"_s, u"a.xlsx"_s},
         u"bwctl import：选项 --check 不带取值"_s},
        {"exportWithoutFile",
         {u"export"_s, u"--book=1001"_s, u"--from=2024-01-01"_s, u"--to=2024-01-31"_s},
         u"bwctl export：缺少文件名"_s},
        {"exportUnknownOption",
         {u"export"_s, u"--book=1001"_s, u"--from=2024-01-01"_s, u"--to=2024-01-31"_s, u"--rows"_s, u"a.xlsx"_s},
         u"bwctl export：未知的选项“--rows”"_s},
        {"historyWithoutBook", {u"history"_s, u"--entry"_s, u"5"_s}, u"bwctl history：缺少 --book 账套"_s},
        {"historyEntryNotAnInteger",
         {u"history"_s, u"--book=1001"_s, u"--entry=x"_s},
         u"bwctl history：条目“x”不是整数"_s},
        {"historyFromWithoutValue", {u"history"_s, u"--book=1001"_s, u"--from"_s}, u"bwctl history：选项 --from 缺少取值"_s},
        {"historyExtraArgument",
         {u"history"_s, u"--book"_s, u"1001"_s, u"5"_s},
         u"bwctl history：多余的参数“5”"_s},
    }),
    caseName);

// Refused before the command is known (the whole usage follows), or by the command
// named after options.
INSTANTIATE_TEST_SUITE_P(
    Leading, BwctlRefusedOptions,
    ::testing::ValuesIn(std::vector<RefusedOptions>{
        {"unknownOption", {u"--verbose"_s, u"call"_s}, u"bwctl：未知的选项“--verbose”"_s, u"用法："_s},
        {"unknownCommand", {u"--user=admin"_s, u"list"_s}, u"bwctl：未知的命令“list”"_s, u"用法："_s},
        {"valueMissing", {u"--book"_s}, u"bwctl：选项 --book 缺少取值"_s, u"用法："_s},
        {"switchWithValue", {u"--demo=1"_s, u"init-db"_s}, u"bwctl：选项 --demo 不带取值"_s, u"用法："_s},
        {"onlyOptions", {u"--user"_s, u"admin"_s, u"--demo"_s}, u"bwctl：缺少命令"_s, u"用法："_s},
        {"optionOfAnotherCommand",
         {u"--rows"_s, u"batches"_s, u"--book"_s, u"1001"_s},
         u"bwctl batches：未知的选项“--rows”"_s,
         u"用法：bwctl batches --book N [--database URL] [--user NAME]"_s},
        {"databaseForACommandWithout",
         {u"--database"_s, u"sqlite:/a"_s, u"read-workbook"_s, u"a.xlsx"_s},
         u"bwctl read-workbook：未知的选项“--database”"_s,
         u"用法：bwctl read-workbook FILE [--query QUERY]"_s},
        {"userBeforeAndAfter",
         {u"--user"_s, u"admin"_s, u"batches"_s, u"--book=1001"_s, u"--user=clerk"_s},
         u"bwctl batches：选项 --user 只能给一次"_s,
         u"用法：bwctl batches --book N [--database URL] [--user NAME]"_s},
        {"commandsCheckBeforeTheCommand",
         {u"--book=x"_s, u"batches"_s},
         u"bwctl batches：账套“x”不是整数"_s,
         u"用法：bwctl batches --book N [--database URL] [--user NAME]"_s},
        {"doubleDashBeforeTheCommandEndsItsOptions",
         {u"--"_s, u"batches"_s, u"--book=1001"_s},
         u"bwctl batches：多余的参数“--book=1001”"_s,
         u"用法：bwctl batches --book N [--database URL] [--user NAME]"_s},
    }),
    caseName);

namespace {

struct HelpCase
{
    const char *name;
    QStringList args;
    QString firstLine; // of standard output
};

class BwctlHelp : public ::testing::TestWithParam<HelpCase>
{};

} // namespace

// Help that is asked for is an answer and not an error, hence exit code 0 and standard output,
// unlike the usage printed after a wrong command line.
TEST_P(BwctlHelp, printsTheUsageOnStandardOutputAndExitsZero)
{
    const Outcome run = bwctl(GetParam().args);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err.toStdString(), "");
    // The first line is enough to tell the two kinds apart: the general text has 用法： alone on it,
    // and a command's own usage follows on the same line.
    EXPECT_EQ(run.out.section(u'\n', 0, 0).toStdString(), GetParam().firstLine.toStdString());
}

// Position decides which help is printed: --help before batches gives the general text, after it
// the usage of batches. In the last case help wins although import has no --book, which is refused
// otherwise. With -? after --user admin it wins although no command is given.
INSTANTIATE_TEST_SUITE_P(Commands, BwctlHelp,
                         ::testing::ValuesIn(std::vector<HelpCase>{
                             {"helpCommand", {u"help"_s}, u"用法："_s},
                             {"longOption", {u"--help"_s}, u"用法："_s},
                             {"shortOption", {u"-h"_s}, u"用法："_s},
                             {"afterOtherOptions", {u"--user"_s, u"admin"_s, u"-?"_s}, u"用法："_s},
                             {"beforeACommand", {u"--help"_s, u"batches"_s}, u"用法："_s},
                             {"afterACommand",
                              {u"batches"_s, u"--help"_s},
                              u"用法：bwctl batches --book N [--database URL] [--user NAME]"_s},
                             {"amongACommandsOptions",
                              {u"import"_s, u"a.xlsx"_s, u"-h"_s, u"--check"_s},
                              u"用法：bwctl import --book N FILE [--check [--report OUT.xlsx]] [--yes] [--again] [--database URL] [--user NAME]"_s},
                         }),
                         caseName);

TEST(BwctlUsage, withoutArgumentsGoesToStandardErrorAndExitsOne)
{
    const Outcome run = bwctl({});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out.toStdString(), "");
    const QStringList lines = run.err.split(u'\n', Qt::SkipEmptyParts);
    // Fatal, because lines[9] is read below. The ten lines are the title and nine commands, so a
    // new command changes this count and may move the lines that are compared by index.
    ASSERT_EQ(lines.size(), 10) << run.err.toStdString();
    EXPECT_EQ(lines[0], u"用法："_s);
    EXPECT_EQ(lines[1], u"  bwctl rowset FILE [--filter CRITERIA] [--sort SORT] [--schema]"_s);
    EXPECT_EQ(lines[8], u"  bwctl revoke-batch ID [--database URL] [--user NAME]"_s);
    EXPECT_EQ(lines[9], u"  bwctl history --book N [--entry ID] [--from D --to D] [--database URL] [--user NAME]"_s);
    // The same text goes to standard output when it is asked for and to standard error when it is
    // not. Comparing the two runs covers the lines that are not spelled out above.
    EXPECT_EQ(bwctl({u"help"_s}).out, run.err);
}

TEST_F(BwctlRowset, itsOptionsStandBeforeTheCommandToo)
{
    // The option is read before the command is known and still has to reach it.
    Outcome run = bwctl({u"--schema"_s, u"rowset"_s, m_file});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(u"id\tinteger\t0\t0\t0\nname\ttext\t20\t0\t0\n"_s)) << run.out.toStdString();

    // One option stands before the command and one after it, and both are accepted in one run: the
    // filter leaves record 2 alone.
    run = bwctl({u"--filter=ROWID='aaa2'"_s, u"rowset"_s, m_file, u"--sort"_s, u"id DESC"_s});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), std::string(kHeader) + kRow2);
}

TEST_F(BwctlRowset, aFileNamedLikeAnOptionFollowsTwoDashes)
{
    // The file needs a bare name that starts with two dashes; its full path would start with the
    // folder and not look like an option.
    const QString name = u"--weird.xml"_s;
    write(name, kFixture);
    // Started directly because bwctl() has no parameter for the working directory, in which the
    // relative name has to be found.
    QProcess process;
    process.setWorkingDirectory(m_dir.path());
    process.start(bwctlPath(), {u"rowset"_s, u"--schema"_s, u"--"_s, name});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(process.readAllStandardOutput().startsWith("id\tinteger\t"));

    // After the two dashes --schema is an ordinary argument, so it is refused as a second file
    // name. The complaint is about that and not about the missing file, so the arguments are
    // checked before the file is opened.
    const Outcome refused = bwctl({u"rowset"_s, u"--"_s, m_dir.filePath(u"missing.xml"_s), u"--schema"_s});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.startsWith(u"bwctl rowset：多余的参数“--schema”\n"_s)) << refused.err.toStdString();
}

// The reasons come from different stages: a file that is not there, XML that is not well formed,
// well-formed XML with another root element, an unsupported comparison, and an unknown column in a
// filter and in a sort.
TEST_F(BwctlRowset, badFileOrCriteriaPrintsTheReasonAndExitsOne)
{
    expectFailure({u"rowset"_s, m_dir.filePath(u"missing.xml"_s)}, u"missing.xml"_s);
    expectFailure({u"rowset"_s, write(u"broken.xml"_s, "<xml><unclosed></xml>")}, u"格式错误"_s);
    expectFailure({u"rowset"_s, write(u"other.xml"_s, "<html/>")}, u"html"_s);
    expectFailure({u"rowset"_s, m_file, u"--filter"_s, u"id>1"_s}, u"id>1"_s);
    expectFailure({u"rowset"_s, m_file, u"--filter"_s, u"nosuch=1"_s}, u"nosuch"_s);
    expectFailure({u"rowset"_s, m_file, u"--sort"_s, u"nosuch"_s}, u"nosuch"_s);
}

// Each message is searched for what helps the user: the usage line when the file is missing, given
// twice or there are no arguments at all, and otherwise the option or command at fault. m_file
// exists, so giving it twice fails for the number of arguments alone.
TEST_F(BwctlRowset, wrongArgumentsPrintTheUsageAndExitOne)
{
    expectFailure({u"rowset"_s}, u"bwctl rowset FILE"_s);
    expectFailure({u"rowset"_s, m_file, u"--filter"_s}, u"--filter"_s);
    expectFailure({u"rowset"_s, m_file, u"--bogus"_s}, u"--bogus"_s);
    expectFailure({u"rowset"_s, m_file, m_file}, u"bwctl rowset FILE"_s);
    expectFailure({}, u"bwctl rowset FILE"_s);
    expectFailure({u"no-such-command"_s}, u"no-such-command"_s);
}

namespace {

// A demo database made by init-db, and the commands that work on it.
class BwctlDatabase : public ::testing::Test
{
protected:
    // Each test gets a database of its own, so the counts of entries and batches in one do not
    // depend on another. The address and the user stand before the command here, so init-db has to
    // accept them there too.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const Outcome made = bwctl({u"--database"_s, url(), u"--user"_s, u"admin"_s, u"init-db"_s, u"--demo"_s});
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    }

    // The address is sqlite: followed by the path of a file in the test's folder, which keeps the
    // database apart from those of other tests and lets it go with the folder.
    QString url() const { return u"sqlite:"_s + m_dir.filePath(u"demo.sqlite"_s); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Imports `items` entries into book 1001 dated 2030-01-02; answers the batch number.
    QString import(int items, const QString &user = u"admin"_s)
    {
        QString text = u"<Param ztbh=\"1001\" file=\"一月.xlsx\" >"_s;
        // The entries are alike but for the amount je, which counts up from 1: three items carry
        // 1, 2 and 3.
        for (int i = 0; i < items; ++i)
            text +=
                uR"(<Item date="20300102" zqnm="1" zqdm="600000" zqmc="x" sclb="1" cxs="1" ywlb="4100" tj="3" jsfs="" je="%1" fy="0" sl="0" jyds="-1" bfzh="" memo=""/>)"_s
                    .arg(i + 1);
        const Outcome run = bwctl({u"call"_s, u"UnderwriteTrade_Import"_s, text + u"</Param>"_s, u"--rows"_s,
                                   u"--database"_s, url(), u"--user"_s, user});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
        // With --rows a heading and one record are expected, the batch number in the second
        // column. Other output gives an empty string, which a caller can assert on before using it
        // as an id.
        return lines.size() == 2 ? lines[1].section(u'\t', 1, 1) : QString();
    }

    // Asks the service about that day in book 1001 and reads the number from the line "result: N"
    // on standard error. toInt makes it 0 when there is no such line.
    int entriesOn20300102()
    {
        const Outcome run =
            bwctl({u"call"_s, u"UnderwriteTrade_IsImported"_s, uR"(<Param ztbh="1001" date="2030-01-02"/>)"_s,
                   u"--database"_s, url(), u"--user"_s, u"admin"_s});
        return run.err.section(u"result: "_s, 1, 1).section(u'\n', 0, 0).toInt();
    }

private:
    QTemporaryDir m_dir;
};

// A list request for the single day 2020-01-01, on which the demo data is expected to have
// nothing. The call then answers result: 0, and with --rows it still prints a heading.
const QString kEmptyList = uR"(<Param fundid="1001" ksrq="2020-01-01" jsrq="2020-01-01" zqnm=""/>)"_s;

// A call with the database ("{url}") and the user in another place of the command line.
struct OptionPlaces
{
    const char *name;
    // {url} stands for the address, because the database's folder gets its name when the test
    // object is made and the table of cases does not know it.
    QStringList args;
};

class BwctlOptionPlaces : public BwctlDatabase, public ::testing::WithParamInterface<OptionPlaces>
{};

} // namespace

TEST_P(BwctlOptionPlaces, optionsStandBeforeOrAfterTheCommand)
{
    QStringList args = GetParam().args;
    // Replaces inside each argument, so {url} may stand alone or follow --database= in the same
    // word.
    args.replaceInStrings(u"{url}"_s, url());
    const Outcome run = bwctl(args);
    EXPECT_EQ(run.exitCode, 0) << args.join(u' ').toStdString() << run.err.toStdString();
    // The result line has to be all of standard error, so a remark about where an option stands
    // would fail the test.
    EXPECT_EQ(run.err, u"result: 0\n"_s) << args.join(u' ').toStdString();
}

// The middle case splits the two options across the command, so bwctl has to gather those on both
// sides before it can open the database.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, BwctlOptionPlaces,
    ::testing::ValuesIn(std::vector<OptionPlaces>{
        {"bothBefore",
         {u"--database"_s, u"{url}"_s, u"--user=admin"_s, u"call"_s, u"UnderwriteTrade_List"_s, kEmptyList}},
        {"userBeforeDatabaseAfter",
         {u"--user"_s, u"admin"_s, u"call"_s, u"UnderwriteTrade_List"_s, kEmptyList, u"--database={url}"_s}},
        {"bothAfter",
         {u"call"_s, u"UnderwriteTrade_List"_s, kEmptyList, u"--database"_s, u"{url}"_s, u"--user"_s, u"admin"_s}},
    }),
    caseName);

namespace {

// A command's own options in other places of the command line; `out` is in what it prints.
struct CommandOptionPlaces
{
    const char *name;
    QStringList args;
    QString out;
};

class BwctlCommandOptionPlaces : public BwctlDatabase, public ::testing::WithParamInterface<CommandOptionPlaces>
{};

} // namespace

TEST_P(BwctlCommandOptionPlaces, standBeforeTheCommandAmongAndAfterItsArguments)
{
    QStringList args = GetParam().args;
    args.replaceInStrings(u"{url}"_s, url());
    const Outcome run = bwctl(args);
    EXPECT_EQ(run.exitCode, 0) << args.join(u' ').toStdString() << run.err.toStdString();
    // The first 300 characters are enough to recognise what came instead and keep the report
    // short.
    EXPECT_TRUE(run.out.contains(GetParam().out)) << run.out.left(300).toStdString();
}

// The expected texts show that the command took its options: 批次 and 账套 start the heading of the
// batch list, which is printed even though the new database has no batch, and L_ID starts the
// heading that --rows asks for. The last case runs init-db --demo a second time on the database
// from SetUp, so the demo loader has to accept one that is already filled.
INSTANTIATE_TEST_SUITE_P(CommandLines, BwctlCommandOptionPlaces,
                         ::testing::ValuesIn(std::vector<CommandOptionPlaces>{
                             {"bookBeforeTheCommand",
                              {u"--book"_s, u"1001"_s, u"batches"_s, u"--database"_s, u"{url}"_s, u"--user"_s,
                               u"admin"_s},
                              u"批次\t账套\t"_s},
                             {"everythingBeforeTheCommand",
                              {u"--book=1001"_s, u"--database={url}"_s, u"--user"_s, u"admin"_s, u"batches"_s},
                              u"批次\t账套\t"_s},
                             {"rowsBeforeTheCommand",
                              {u"--rows"_s, u"call"_s, u"UnderwriteTrade_List"_s, kEmptyList, u"--database"_s,
                               u"{url}"_s, u"--user=admin"_s},
                              u"L_ID\t"_s},
                             {"rowsBetweenTheArguments",
                              {u"call"_s, u"UnderwriteTrade_List"_s, u"--rows"_s, u"--database={url}"_s, kEmptyList,
                               u"--user"_s, u"admin"_s},
                              u"L_ID\t"_s},
                             {"demoBeforeTheCommand",
                              {u"--demo"_s, u"--database"_s, u"{url}"_s, u"init-db"_s, u"--user"_s, u"admin"_s},
                              u"演示数据：证券 "_s},
                         }),
                         caseName);

TEST_F(BwctlDatabase, anOptionTwiceAnUnknownOneOrNoCommandIsRefused)
{
    const QString list = kEmptyList;
    // One --user stands before the command and one after it. Both places count together, so the
    // second is refused and does not win over the first.
    const Outcome twice = bwctl({u"--user"_s, u"admin"_s, u"call"_s, u"UnderwriteTrade_List"_s, list, u"--user"_s,
                                 u"clerk"_s, u"--database"_s, url()});
    EXPECT_EQ(twice.exitCode, 1);
    EXPECT_TRUE(twice.err.startsWith(u"bwctl call：选项 --user 只能给一次\n"_s)) << twice.err.toStdString();
    const Outcome unknown = bwctl({u"--verbose"_s, u"call"_s});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.startsWith(u"bwctl：未知的选项“--verbose”\n"_s)) << unknown.err.toStdString();
    // Options without a command are refused even though the database they name exists.
    const Outcome bare = bwctl({u"--database"_s, url()});
    EXPECT_EQ(bare.exitCode, 1);
    EXPECT_TRUE(bare.err.startsWith(u"bwctl：缺少命令\n"_s)) << bare.err.toStdString();
}

TEST_F(BwctlDatabase, onlyInitDbMakesADatabase)
{
    // Neither the file nor its folder exists. SQLite by itself creates a missing database file
    // when it opens one, so a mistyped address could end in a new empty database; the checks on
    // the folder show that a refused command leaves nothing behind.
    const QString missing = path(u"typo/underwrite.sqlite"_s);
    const Outcome call = bwctl({u"call"_s, u"GetDatabaseDate"_s, u"<Param/>"_s, u"--database"_s, u"sqlite:"_s + missing,
                                u"--user"_s, u"admin"_s});
    EXPECT_EQ(call.exitCode, 1);
    EXPECT_EQ(call.err, u"error: 数据库文件不存在：%1\n"_s.arg(missing));
    EXPECT_FALSE(QFileInfo::exists(path(u"typo"_s)));
    const Outcome batches =
        bwctl({u"batches"_s, u"--book"_s, u"1001"_s, u"--database"_s, u"sqlite:"_s + missing, u"--user"_s, u"admin"_s});
    EXPECT_EQ(batches.err, u"error: 数据库文件不存在：%1\n"_s.arg(missing));
    EXPECT_FALSE(QFileInfo::exists(path(u"typo"_s)));

    // init-db has to make the missing folder along with the file, at the same path that the two
    // commands above refused.
    const Outcome made = bwctl({u"init-db"_s, u"--database"_s, u"sqlite:"_s + missing, u"--user"_s, u"admin"_s});
    EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
    EXPECT_TRUE(QFileInfo(missing).isFile());
}

TEST_F(BwctlDatabase, argumentsThatAreNotUtf8AreRefused)
{
    // QProcess takes its arguments as QStrings, which hold text and not raw bytes, so a shell
    // builds the argument: printf turns \377 into the byte 255, which does not occur in UTF-8.
    // With sh -c the words after the script are $0 and $1, here bwctl and the address.
    QProcess process;
    process.start(u"/bin/sh"_s,
                  {u"-c"_s, u"\"$0\" call GetDatabaseDate \"$(printf '<Param x=\"\\377\"/>')\" --database \"$1\""_s,
                   QCoreApplication::applicationDirPath() + u"/bwctl"_s, url()});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 1);
    // call and GetDatabaseDate are the first two arguments, so the request is the third; the name
    // of the program is not counted.
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()), u"bwctl：第3个参数不是有效的UTF-8文本\n"_s);
}

TEST_F(BwctlDatabase, theReadmeExampleRunsAsWritten)
{
    QFile readme(qEnvironmentVariable("BW_SOURCE_DIR") + u"/README.md"_s);
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    // The search includes the opening backtick, so it finds the command where it is set as inline
    // code and not a mention of it in other text.
    const qsizetype start = text.indexOf(u"`build/bin/bwctl call "_s);
    ASSERT_GE(start, 0);
    // Takes the text between the two backticks. With the first at 10 and the next at 50 it starts
    // at 11 and is 39 characters long.
    const QString command = text.mid(start + 1, text.indexOf(u'`', start + 1) - start - 1);
    // Words as a shell splits them, single quotes holding blanks.
    QStringList words;
    QString word;
    bool quoted = false;
    // A quote switches `quoted` and is dropped. A blank outside quotes ends a word, and a run of
    // blanks adds no empty words, since the second branch asks for a word with something in it and
    // the third leaves such a blank out. So call X '<P a b>' becomes three words: call, X and <P a
    // b>.
    for (QChar c : command) {
        if (c == u'\'')
            quoted = !quoted;
        else if (c == u' ' && !quoted && !word.isEmpty())
            words.append(std::exchange(word, QString()));
        else if (c != u' ' || quoted)
            word += c;
    }
    // The loop closes a word when it meets a blank, so the last one is still in `word`.
    words.append(word);
    // The document names a path in the build folder. It is checked and taken off, because the test
    // runs the bwctl beside itself.
    ASSERT_EQ(words.takeFirst(), u"build/bin/bwctl"_s);
    // The test's own database is added at the end. As --database may be given once, the example
    // has to do without it.
    const Outcome run = bwctl(words + QStringList{u"--database"_s, url()});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(u"L_ID\td_rq\tvc_zqdm"_s)) << run.out.left(200).toStdString();
}

TEST_F(BwctlDatabase, historyPrintsEachChangedFieldAlsoOfADeletedEntry)
{
    const QString batch = import(1);
    ASSERT_FALSE(batch.isEmpty());
    const Outcome all = bwctl({u"history"_s, u"--book"_s, u"1001"_s, u"--database"_s, url(), u"--user"_s, u"admin"_s});
    ASSERT_EQ(all.exitCode, 0) << all.err.toStdString();
    const QStringList lines = all.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GT(lines.size(), 1);
    EXPECT_EQ(lines[0], u"时间\t用户\t操作\t条目\t账套\t批次\t项目\t原值\t新值"_s);
    // The import's entry is the newest: its amount is the last amount printed.
    QStringList amount;
    for (qsizetype i = lines.size() - 1; i > 0 && amount.isEmpty(); --i) {
        if (lines[i].section(u'\t', 6, 6) == u"金额"_s)
            amount = lines[i].split(u'\t');
    }
    ASSERT_EQ(amount.size(), 9) << all.out.right(2000).toStdString();
    const QString entry = amount[3];
    // The time in amount[0] differs from run to run and is not compared. An import has no old
    // value, and the new one is 1, the amount of the first item that import() writes.
    EXPECT_EQ((QStringList{amount[1], amount[2], amount[4], amount[5], amount[6], amount[7], amount[8]}),
              (QStringList{u"admin"_s, u"导入"_s, u"1001"_s, batch, u"金额"_s, QString(), u"1"_s}));

    // The entry is deleted so that its history can be asked for when the entry itself is gone.
    ASSERT_EQ(bwctl({u"call"_s, u"UnderwriteTrade_Del"_s, u"<Param id=\"%1\" />"_s.arg(entry), u"--database"_s, url(),
                     u"--user"_s, u"admin"_s})
                  .exitCode,
              0);
    const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
    // With the same day at both ends, the range has to include the changes made during that day.
    // The question comes from auditor, so a user can read what another one, admin, has done.
    const Outcome one = bwctl({u"history"_s, u"--book=1001"_s, u"--entry"_s, entry, u"--from"_s, today, u"--to"_s,
                               today, u"--database"_s, url(), u"--user"_s, u"auditor"_s});
    ASSERT_EQ(one.exitCode, 0) << one.err.toStdString();
    const QStringList rows = one.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GT(rows.size(), 2);
    QStringList deleted;
    for (const QString &row : rows.mid(1)) {
        const QStringList cells = row.split(u'\t');
        // value() gives an empty string for a cell that is not there, so a short row fails the
        // comparison and does not stop the test program.
        EXPECT_EQ(cells.value(3), entry);
        // A deletion is recorded field by field, with the name of the field in cell 6 and its last
        // value, as the old one, in cell 7.
        if (cells.value(2) == u"删除"_s)
            deleted.append(cells.value(6) + u'=' + cells.value(7));
    }
    EXPECT_TRUE(deleted.contains(u"金额=1"_s)) << one.out.toStdString();
    EXPECT_TRUE(deleted.contains(u"证券代码=600000"_s)) << one.out.toStdString();
    // Days without a change print the title alone.
    const Outcome none = bwctl({u"history"_s, u"--book=1001"_s, u"--entry"_s, entry, u"--from=2001-01-01"_s,
                                u"--to=2001-01-31"_s, u"--database"_s, url(), u"--user"_s, u"admin"_s});
    EXPECT_EQ(none.out, u"时间\t用户\t操作\t条目\t账套\t批次\t项目\t原值\t新值\n"_s);
    // The clerk has no grant for book 1003, and the refusal has to say so instead of printing the
    // title alone, which would look like a book without changes.
    const Outcome refused = bwctl({u"history"_s, u"--book=1003"_s, u"--database"_s, url(), u"--user"_s, u"clerk"_s});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, u"error: 用户“clerk”没有账套1003的权限\n"_s);
}

TEST_F(BwctlDatabase, batchesListTheImportsAndRevokeBatchTakesOneBack)
{
    // Two batches of different sizes, so that the counts below tell which of them was removed.
    const QString first = import(3);
    const QString second = import(2);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(entriesOn20300102(), 5);

    const Outcome listed =
        bwctl({u"batches"_s, u"--book"_s, u"1001"_s, u"--database"_s, url(), u"--user"_s, u"admin"_s});
    EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    const QStringList lines = listed.out.split(u'\n', Qt::SkipEmptyParts);
    // The title and the two imports: the demo data brings no batch of its own to book 1001.
    ASSERT_EQ(lines.size(), 3) << listed.out.toStdString();
    EXPECT_EQ(lines[0], u"批次\t账套\t导入用户\t导入时间\t条数\t文件\t请求摘要\t撤销用户\t撤销时间"_s);
    const QStringList newest = lines[1].split(u'\t');
    ASSERT_EQ(newest.size(), 9);
    EXPECT_EQ(newest[0], second);
    // The last two cells, the user and time of a revocation, are empty while the batch stands.
    // Cell 3, the import time, varies and is left out; cell 6, the digest, is checked below by its
    // length alone.
    EXPECT_EQ((QStringList{newest[1], newest[2], newest[4], newest[5], newest[7], newest[8]}),
              (QStringList{u"1001"_s, u"admin"_s, u"2"_s, u"一月.xlsx"_s, QString(), QString()}));
    EXPECT_EQ(newest[6].size(), 64);
    EXPECT_EQ(lines[2].section(u'\t', 0, 0), first);

    // The clerk may work in book 1001 but not delete in it. The count after the refusal shows that
    // no entry had been taken away by then.
    const Outcome clerk = bwctl({u"revoke-batch"_s, first, u"--database"_s, url(), u"--user"_s, u"clerk"_s});
    EXPECT_EQ(clerk.exitCode, 1);
    EXPECT_EQ(clerk.err, u"error: 用户“clerk”没有账套1001的删除权限\n"_s);
    EXPECT_EQ(entriesOn20300102(), 5);

    const Outcome revoked = bwctl({u"--user"_s, u"admin"_s, u"--database"_s, url(), u"revoke-batch"_s, first});
    EXPECT_EQ(revoked.exitCode, 0) << revoked.err.toStdString();
    EXPECT_EQ(revoked.out, u"已撤销导入批次%1，删除承分销业务条目3条\n"_s.arg(first));
    // The 5 entries less the 3 of the first batch.
    EXPECT_EQ(entriesOn20300102(), 2);
    // A revoked batch stays in the list at its place, now with who revoked it and when. value(2)
    // gives an empty line if the list is shorter, and the check on the nine cells then fails.
    const Outcome after = bwctl({u"batches"_s, u"--book=1001"_s, u"--database"_s, url(), u"--user"_s, u"admin"_s});
    const QStringList old = after.out.split(u'\n', Qt::SkipEmptyParts).value(2).split(u'\t');
    ASSERT_EQ(old.size(), 9);
    EXPECT_EQ(old[7], u"admin"_s);
    EXPECT_FALSE(old[8].isEmpty());

    // Neither this run nor the next names a user: what is wrong on the command line has to be
    // reported in any case.
    const Outcome wrong = bwctl({u"revoke-batch"_s, u"x"_s, u"--database"_s, url()});
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_TRUE(wrong.err.startsWith(u"bwctl revoke-batch：批次号“x”不是整数\n"_s)) << wrong.err.toStdString();
    const Outcome noBook = bwctl({u"batches"_s, u"--database"_s, url()});
    EXPECT_TRUE(noBook.err.startsWith(u"bwctl batches：缺少 --book 账套\n"_s)) << noBook.err.toStdString();
}

namespace {

// The password of the role keeper. Its text is unlikely to turn up in other output by chance,
// which the searches for it rely on.
const QString kSecret = u"Kw7-pass-Zq9"_s;
// A request that adds one entry to book 1001. Its memo is Chinese, so text outside ASCII goes
// through the server as well.
const QString kAdd =
    uR"(<Param ywlb="4100" ztbh="1001" date="2030-02-03" zqnm="1" zqmc="x" fy="0" sl="0" je="1" cxs="1" tj="3" jsfs="" bfzh="" jyds="-1" memo="团队"/>)"_s;

// A team's server as docs/deployment.md sets it up: the owner role "bw" makes the
// database with bwctl init-db, a group role may read and write its rows, and every
// desk user is a login role in that group, one of them signing in with a password.
// The server speaks TLS too.
class BwctlTeam : public ::testing::Test
{
protected:
    // Runs once before the first test of a suite, so entries that a test adds stay in the database
    // for the tests after it, and none may count on an untouched one. A failure on the way is kept
    // in setUpError, and SetUp then fails each test with it.
    static void SetUpTestSuite()
    {
        server = new TemporaryPostgres;
        // An empty string means success, here and wherever setUpError is set.
        setUpError = server->start(u"team"_s, true);
        if (!setUpError.isEmpty())
            return;
        // No --user is given: with PostgreSQL the user is the role that signs in to the server.
        const Outcome made = bwctl({u"init-db"_s, u"--demo"_s, u"--database"_s, server->url()});
        initDbOut = made.out;
        if (made.exitCode != 0) {
            setUpError = made.err;
            return;
        }
        // The password is set with the statement log off, as psql's \password does.
        setUpError =
            server->exec(u"CREATE ROLE bw_desk NOLOGIN;"_s + TemporaryPostgres::deskGrants()
                         + u"CREATE ROLE clerk LOGIN IN ROLE bw_desk;"
                           "CREATE ROLE auditor LOGIN IN ROLE bw_desk;"
                           "CREATE ROLE visitor LOGIN IN ROLE bw_desk;"
                           "SET log_statement = 'none';"
                           "CREATE ROLE keeper LOGIN PASSWORD '%1' IN ROLE bw_desk, bw_password;"
                           "RESET log_statement;"
                           "INSERT INTO users VALUES ('keeper', '保管员', 'bw', 't', 'bw', 't');"
                           "INSERT INTO book_grants VALUES ('keeper', 1001, 1, 'bw', 't', 'bw', 't');"_s.arg(kSecret));
    }
    // gtest calls this pair once for each suite that has the fixture, BwctlTeam and the derived
    // BwctlTeamRefusal. The pointer is cleared here and set anew for the next suite, which
    // therefore starts with a server of its own.
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        // test.sh installs the server, so a missing one is a fault of the set-up.
        ASSERT_EQ(setUpError, QString()) << "no PostgreSQL server to test against";
    }

    // `query` is added to the address as it stands, so it has to bring its own question mark, as
    // in ?sslmode=disable.
    static QString url(const QString &role, const QString &query = QString()) { return server->url(role) + query; }
    // The data rows of a call's --rows answer.
    static QStringList rows(const Outcome &run) { return run.out.split(u'\n', Qt::SkipEmptyParts).mid(1); }

    // Static, because SetUpTestSuite runs without an object and each test has a different one;
    // inline, so that the definitions can stand in the class.
    static inline TemporaryPostgres *server = nullptr;
    static inline QString setUpError;
    static inline QString initDbOut;
};

} // namespace

TEST_F(BwctlTeam, eachDeskSignsInAsItsRoleAndTheGrantsTableMapsRolesToBooks)
{
    EXPECT_TRUE(initDbOut.startsWith(u"数据库 postgresql://bw@127.0.0.1:%1/team 的结构版本为 "_s.arg(server->port())))
        << initDbOut.toStdString();
    const QString books = u"<Param/>"_s;
    // Whoever made the database works in every demo book as the role it signed in as.
    EXPECT_EQ(rows(bwctl({u"call"_s, u"UserBook_List"_s, books, u"--rows"_s, u"--database"_s, url(u"bw"_s)})).size(),
              3);
    // The same call answers by role: the clerk has grants for two of the three books that bw sees.
    const Outcome clerkBooks =
        bwctl({u"call"_s, u"UserBook_List"_s, books, u"--rows"_s, u"--database"_s, url(u"clerk"_s)});
    EXPECT_EQ(clerkBooks.exitCode, 0) << clerkBooks.err.toStdString();
    EXPECT_EQ(rows(clerkBooks).size(), 2);

    const Outcome added = bwctl({u"call"_s, u"UnderwriteTrade_Add"_s, kAdd, u"--database"_s, url(u"clerk"_s)});
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    // The id of the new entry is the number after "result: " on standard error.
    const QString id = added.err.section(u"result: "_s, 1, 1).section(u'\n', 0, 0);
    // A --user equal to the role in the address is accepted; the cases of BwctlTeamRefusal show
    // what happens to one that differs.
    const Outcome item = bwctl({u"call"_s, u"UnderwriteTrade_Item"_s, u"<Param id=\"%1\"/>"_s.arg(id), u"--rows"_s,
                                u"--database"_s, url(u"clerk"_s), u"--user"_s, u"clerk"_s});
    // The tabs on both sides make it a whole cell: the entry is recorded under the role that
    // signed in.
    EXPECT_TRUE(item.out.contains(u"\tclerk\t"_s)) << item.out.toStdString() << item.err.toStdString();

    const QString del = u"<Param id=\"%1\" />"_s.arg(id);
    // A desk cannot make itself a user of the books, not even through the demo loader:
    // the users and grants tables are the owner's.
    const Outcome selfMade = bwctl({u"init-db"_s, u"--demo"_s, u"--database"_s, url(u"visitor"_s)});
    EXPECT_EQ(selfMade.exitCode, 1);
    EXPECT_TRUE(selfMade.err.contains(u"数据库拒绝了该操作：没有权限（"_s)) << selfMade.err.toStdString();
    EXPECT_TRUE(selfMade.err.contains(u"permission denied for table users"_s)) << selfMade.err.toStdString();
    // The role visitor can sign in to the server but has no row in users, so here it is the
    // service that refuses and not the server.
    EXPECT_EQ(bwctl({u"call"_s, u"UserBook_List"_s, books, u"--database"_s, url(u"visitor"_s)}).err,
              u"result: -1\nerror: 用户“visitor”未登记，不能使用业务服务\n"_s);
    // The role the server authenticated, also when the address comes from the environment.
    const Outcome fromEnvironment =
        bwctl({u"call"_s, u"UnderwriteTrade_Del"_s, del}, {{u"BW_DATABASE"_s, url(u"bw"_s)}});
    // The role bw deletes the entry that the clerk added, and the result line is all of standard
    // error.
    EXPECT_EQ(fromEnvironment.err, u"result: 1\n"_s);
}

namespace {

// A call that the server's role or the grants refuse; "{id}" stands for an entry of
// 1001 that the clerk added.
struct RefusedDesk
{
    const char *name;
    QStringList args;
    QString role; // whose address the call is sent to
    // All of standard error. It starts with the line "result: -1" where the service itself
    // answered the call.
    QString error;
};

class BwctlTeamRefusal : public BwctlTeam, public ::testing::WithParamInterface<RefusedDesk>
{};

} // namespace

TEST_P(BwctlTeamRefusal, isRefusedWithTheReason)
{
    const RefusedDesk &c = GetParam();
    // The cases of this suite share one database, so ids differ from case to case. Each adds an
    // entry as the clerk, who may do that, and uses the id that comes back.
    const Outcome added = bwctl({u"call"_s, u"UnderwriteTrade_Add"_s, kAdd, u"--database"_s, url(u"clerk"_s)});
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    const QString id = added.err.section(u"result: "_s, 1, 1).section(u'\n', 0, 0);
    QStringList args = c.args;
    args.replaceInStrings(u"{id}"_s, id);
    // The table holds the role alone, because the server's address is known when the test runs.
    args << u"--database"_s << url(c.role);
    const Outcome run = bwctl(args);
    EXPECT_EQ(run.exitCode, 1) << args.join(u' ').toStdString();
    EXPECT_EQ(run.err, c.error) << args.join(u' ').toStdString();
}

// In the first case --user and the role disagree, and the message has no result line. In the
// others the server lets the role in and the tables decide: the clerk may add to book 1001 but not
// delete in it, the auditor may not add, and the visitor is not registered at all.
INSTANTIATE_TEST_SUITE_P(
    Desks, BwctlTeamRefusal,
    ::testing::ValuesIn(std::vector<RefusedDesk>{
        {"anotherUserThanTheRole",
         {u"call"_s, u"UnderwriteTrade_Del"_s, u"<Param id=\"{id}\" />"_s, u"--user"_s, u"admin"_s},
         u"clerk"_s,
         u"error: 用户“admin”与数据库服务器验证的用户“clerk”不符：使用PostgreSQL数据库时以数据库用户登录，"
         "请在数据库地址中写明用户名，不要另给用户\n"_s},
        {"clerkMayNotDelete",
         {u"call"_s, u"UnderwriteTrade_Del"_s, u"<Param id=\"{id}\" />"_s},
         u"clerk"_s,
         u"result: -1\nerror: 用户“clerk”没有账套1001的删除权限\n"_s},
        {"auditorMayNotAdd",
         {u"call"_s, u"UnderwriteTrade_Add"_s, kAdd},
         u"auditor"_s,
         u"result: -1\nerror: 用户“auditor”没有账套1001的修改权限\n"_s},
        {"visitorIsNotAUser",
         {u"call"_s, u"UnderwriteTrade_Add"_s, kAdd},
         u"visitor"_s,
         u"result: -1\nerror: 用户“visitor”未登记，不能使用业务服务\n"_s},
    }),
    caseName);

TEST_F(BwctlTeam, aPasswordComesFromTheEnvironmentTheIniFileOrThePasswordFileAndIsNeverShown)
{
    const QString books = u"<Param/>"_s;
    const QStringList list = {u"call"_s, u"UserBook_List"_s, books, u"--rows"_s};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Gathers what the runs below print, so that one search at the end covers them.
    QString shown;
    // `how` names the source of the password in a report. One row is expected, since keeper is
    // granted book 1001 and no other.
    auto signsIn = [&](const Outcome &run, const char *how) {
        shown += run.out + run.err;
        EXPECT_EQ(run.exitCode, 0) << how << ": " << run.err.toStdString();
        EXPECT_EQ(rows(run).size(), 1) << how;
    };
    // bwctl() takes the machine's own password variables out of the environment, so a run that
    // signs in can owe it to the source given here.
    signsIn(bwctl(list, {{u"BW_DATABASE"_s, url(u"keeper"_s)}, {u"BW_DATABASE_PASSWORD"_s, kSecret}}), "environment");

    QFile passwords(dir.filePath(u"pgpass"_s));
    ASSERT_TRUE(passwords.open(QIODevice::WriteOnly));
    // A line for libpq reads host:port:database:user:password, and the first four have to match
    // the connection for the password to be used.
    passwords.write(u"127.0.0.1:%1:team:keeper:%2\n"_s.arg(server->port()).arg(kSecret).toUtf8());
    passwords.close();
    // libpq ignores a password file that the group or others have access to, so the permissions
    // are narrowed to the owner before the run.
    passwords.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    signsIn(bwctl(list, {{u"BW_DATABASE"_s, url(u"keeper"_s)}, {u"PGPASSFILE"_s, passwords.fileName()}}),
            "libpq's password file");

    // A bwctl of its own, beside its own ini file.
    const QString program = dir.filePath(u"bwctl"_s);
    // The copy keeps the ini file and its password away from the bwctl that the other tests run.
    // QFile::copy carries the permissions over, so the copy can be executed.
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + u"/bwctl"_s, program));
    QFile ini(dir.filePath(u"bwhost.ini"_s));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The address comes from this file too, as the run gets no variables and no --database.
    ini.write(u"[Database]\nURL=%1\nPassword=%2\n"_s.arg(url(u"keeper"_s), kSecret).toUtf8());
    ini.close();
    signsIn(bwctl(list, {}, program), "ini file");

    const Outcome onTheCommandLine = bwctl(
        list
        + QStringList{u"--database"_s, u"postgresql://keeper:%1@127.0.0.1:%2/team"_s.arg(kSecret).arg(server->port())});
    // This way works as well, but with a warning. signsIn adds the warning to `shown`, so it may
    // not repeat the password either.
    signsIn(onTheCommandLine, "command line");
    EXPECT_TRUE(onTheCommandLine.err.startsWith(u"bwctl：警告：命令行上的数据库密码会出现在本机的进程列表中；"_s))
        << onTheCommandLine.err.toStdString();

    // Without a password the same address is refused, which shows that the runs above did depend
    // on theirs.
    const Outcome none = bwctl(list, {{u"BW_DATABASE"_s, url(u"keeper"_s)}});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_TRUE(none.err.contains(u"no password supplied"_s)) << none.err.toStdString();

    // A password that the server rejects has to stay out of messages and logs too, so its text is
    // searched for below like the right one.
    const QString wrong = u"wrong-Yt5"_s;
    const Outcome refused = bwctl(list, {{u"BW_DATABASE"_s, url(u"keeper"_s)}, {u"BW_DATABASE_PASSWORD"_s, wrong}});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(
        refused.err.startsWith(u"error: 无法打开数据库postgresql://keeper@127.0.0.1:%1/team："_s.arg(server->port())))
        << refused.err.toStdString();
    shown += refused.out + refused.err;

    EXPECT_FALSE(shown.contains(kSecret)) << shown.toStdString();
    EXPECT_FALSE(shown.contains(wrong)) << shown.toStdString();
    // The server's log counts as well. The role was created with statement logging off, since its
    // CREATE ROLE statement spells the password out.
    EXPECT_FALSE(server->log().contains(kSecret.toUtf8()));
    EXPECT_FALSE(server->log().contains(wrong.toUtf8()));
}

TEST_F(BwctlTeam, tlsIsWhatTheAddressesSslmodeAsks)
{
    const QStringList list = {u"call"_s, u"UserBook_List"_s, u"<Param/>"_s, u"--rows"_s, u"--database"_s};
    // The server's own log says how each connection came in.
    auto connection = [](qsizetype from) {
        // `from` is the size of the log before a run, so lines about earlier connections of clerk
        // are cut off.
        const QByteArray log = server->log().mid(from);
        const qsizetype at = log.indexOf("connection authorized: user=clerk");
        // The rest of that line, or nothing when clerk made no connection since `from`.
        return at < 0 ? QByteArray() : log.mid(at, log.indexOf('\n', at) - at);
    };
    qsizetype from = server->log().size();
    // verify-full checks both who signed the certificate and that it is made out to the host in
    // the address. The server's own certificate is given as the root to check against.
    const Outcome verified =
        bwctl(list + QStringList{url(u"clerk"_s, u"?sslmode=verify-full&sslrootcert="_s + server->certificate())});
    EXPECT_EQ(verified.exitCode, 0) << verified.err.toStdString();
    EXPECT_TRUE(connection(from).contains("SSL enabled")) << connection(from).toStdString();

    from = server->log().size();
    const Outcome plain = bwctl(list + QStringList{url(u"clerk"_s, u"?sslmode=disable"_s)});
    EXPECT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    // An empty line would lack "SSL enabled" too, so the connection has to be found before its
    // kind means anything.
    EXPECT_FALSE(connection(from).isEmpty());
    EXPECT_FALSE(connection(from).contains("SSL enabled")) << connection(from).toStdString();

    // A server whose certificate this authority did not sign is not spoken to.
    QTemporaryDir dir;
    QFile other(dir.filePath(u"other.crt"_s));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    // The file exists but holds no certificate, so there is nothing to check the server against.
    // verify-full then has to give up and not connect unchecked.
    other.write("not a certificate\n");
    other.close();
    const Outcome unverified =
        bwctl(list + QStringList{url(u"clerk"_s, u"?sslmode=verify-full&sslrootcert="_s + other.fileName())});
    EXPECT_EQ(unverified.exitCode, 1);
    // Compared up to the sslmode, because the path of a temporary file and the reason follow in
    // the message.
    EXPECT_TRUE(unverified.err.startsWith(
        u"error: 无法打开数据库postgresql://clerk@127.0.0.1:%1/team?sslmode=verify-full"_s.arg(server->port())))
        << unverified.err.toStdString();

    // A value that is not in the list gets a message naming the accepted ones, and it is not
    // replaced by a default, which could mean a connection with less protection than was asked
    // for.
    const Outcome misspelt = bwctl(list + QStringList{url(u"clerk"_s, u"?sslmode=yes"_s)});
    EXPECT_EQ(misspelt.exitCode, 1);
    EXPECT_EQ(
        misspelt.err,
        u"error: 数据库地址中sslmode的值“yes”不正确，应为disable、allow、prefer、require、verify-ca、verify-full之一\n"_s);
}
