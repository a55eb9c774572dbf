#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct Outcome
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the bwctl built beside this test.
Outcome bwctl(const QStringList &args)
{
    QProcess process;
    // No database or user from the machine leaks into the runs.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"BW_DATABASE"_s);
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationDirPath() + u"/bwctl"_s, args);
    process.closeWriteChannel();
    Outcome run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "bwctl did not finish: " << process.errorString().toStdString();
        return run;
    }
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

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

const char kHeader[] = "id\tname\tamount\tprice\twhen\tflag\tbig\trate\tROWID\t证券 名称\n";
const char kRow1[] = "1\t青岚银行\t1500000\t12.3456\t2024-03-31\ttrue\t9007199254740993\t0.1\tAAA1\tA股\n";
const char kRow2[] = "2\ttab\\tline\\nback\\\\slash\\r\t-0.5\t\\N\t2024-02-29T13:45:10\tfalse\t\\N\t\\N\tAAA2\t\\N\n";
const char kRow3[] = "3\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\tAAA3\t\\N\n";

class BwctlRowset : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_file = write(u"fixture.xml"_s, kFixture);
    }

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
        SCOPED_TRACE(args.join(u' ').toStdString());
        const Outcome run = bwctl(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out.toStdString(), "");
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
    EXPECT_EQ(run.err.toStdString(), "");
}

TEST_F(BwctlRowset, printsRecordsInFilterAndSortOrder)
{
    Outcome run = bwctl({u"rowset"_s, m_file, u"--sort"_s, u"id DESC"_s});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), std::string(kHeader) + kRow3 + kRow2 + kRow1);

    run = bwctl({u"rowset"_s, u"--filter=ROWID='aaa2' and id=2"_s, m_file});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), std::string(kHeader) + kRow2);

    run = bwctl({u"rowset"_s, m_file, u"--filter"_s, u"name='青岚银行'"_s, u"--sort=when"_s});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), std::string(kHeader) + kRow1);
}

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
    if (qEnvironmentVariableIsEmpty("BW_SHARED_DIR") || !QFile::exists(path))
        GTEST_SKIP() << "../shared/testdata/ado-rowsets/vb6-soap-debtors-jet-currency.xml is not there (BW_SHARED_DIR)";
    const Outcome run = bwctl({u"rowset"_s, path});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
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

const char kPendingHeader[] = "ID\tFund Name\tJE\tSL\tSEQ\tT\tB\n";
const char kPendingRow1[] = "1\tAlpha\t922337203685477.5807\t\\N\t1\t2003-04-04\t\\N\n";
const char kPendingRow2[] = "2\tBeta\t-922337203685477.5808\t-999999999999.999999\t18446744073709551615\t2026-01-02T03:"
                            "04:05.123\t0a0b0c0d0e0f\n";
const char kPendingRow3[] = "3\tGamma\t0.0001\t0.000001\t9223372036854775808\t2003-04-05\t\\N\n";

} // namespace

TEST_F(BwctlRowset, printsPendingChangesWithEveryDigitAndMilliseconds)
{
    const QString file = write(u"pending.xml"_s, kPendingFixture);
    const Outcome run = bwctl({u"rowset"_s, file});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), std::string(kPendingHeader) + kPendingRow1 + kPendingRow2 + kPendingRow3);
    EXPECT_EQ(run.err.toStdString(), "");
}

TEST_F(BwctlRowset, sortsByBracketedNamesAndFiltersOnWhatItPrints)
{
    const QString file = write(u"pending.xml"_s, kPendingFixture);
    struct Case
    {
        QStringList options;
        std::string rows;
    };
    const Case cases[] = {
        {{u"--sort"_s, u"[Fund Name] DESC"_s}, std::string(kPendingRow3) + kPendingRow2 + kPendingRow1},
        {{u"--sort=JE"_s}, std::string(kPendingRow2) + kPendingRow3 + kPendingRow1},
        {{u"--sort"_s, u"SEQ DESC"_s}, std::string(kPendingRow2) + kPendingRow3 + kPendingRow1},
        {{u"--filter"_s, u"T=#2003-04-04#"_s}, kPendingRow1},
        {{u"--filter"_s, u"T='2026-01-02T03:04:05.123'"_s}, kPendingRow2},
        {{u"--filter"_s, u"JE=922337203685477.5807"_s}, kPendingRow1},
        {{u"--filter"_s, u"SL=-999999999999.999999"_s}, kPendingRow2},
        {{u"--filter"_s, u"SEQ=18446744073709551615"_s}, kPendingRow2},
        {{u"--filter"_s, u"[Fund Name]='gamma'"_s, u"--sort"_s, u"[Fund Name]"_s}, kPendingRow3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options.join(u' ').toStdString());
        const Outcome run = bwctl(QStringList{u"rowset"_s, file} + c.options);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out.toStdString(), kPendingHeader + c.rows);
    }
}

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

TEST_F(BwctlRowset, badFileOrCriteriaPrintsTheReasonAndExitsOne)
{
    expectFailure({u"rowset"_s, m_dir.filePath(u"missing.xml"_s)}, u"missing.xml"_s);
    expectFailure({u"rowset"_s, write(u"broken.xml"_s, "<xml><unclosed></xml>")}, u"格式错误"_s);
    expectFailure({u"rowset"_s, write(u"other.xml"_s, "<html/>")}, u"html"_s);
    expectFailure({u"rowset"_s, m_file, u"--filter"_s, u"id>1"_s}, u"id>1"_s);
    expectFailure({u"rowset"_s, m_file, u"--filter"_s, u"nosuch=1"_s}, u"nosuch"_s);
    expectFailure({u"rowset"_s, m_file, u"--sort"_s, u"nosuch"_s}, u"nosuch"_s);
}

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
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const Outcome made = bwctl({u"--database"_s, url(), u"--user"_s, u"admin"_s, u"init-db"_s, u"--demo"_s});
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    }

    QString url() const { return u"sqlite:"_s + m_dir.filePath(u"demo.sqlite"_s); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Imports `items` entries into book 1001 dated 2030-01-02; answers the batch number.
    QString import(int items, const QString &user = u"admin"_s)
    {
        QString text = u"<Param ztbh=\"1001\" file=\"一月.xlsx\" >"_s;
        for (int i = 0; i < items; ++i)
            text +=
                uR"(<Item date="20300102" zqnm="1" zqdm="600000" zqmc="x" sclb="1" cxs="1" ywlb="4100" tj="3" jsfs="" je="%1" fy="0" sl="0" jyds="-1" bfzh="" memo=""/>)"_s
                    .arg(i + 1);
        const Outcome run = bwctl({u"call"_s, u"UnderwriteTrade_Import"_s, text + u"</Param>"_s, u"--rows"_s,
                                   u"--database"_s, url(), u"--user"_s, user});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
        return lines.size() == 2 ? lines[1].section(u'\t', 1, 1) : QString();
    }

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

} // namespace

TEST_F(BwctlDatabase, optionsStandBeforeOrAfterTheCommand)
{
    const QString list = uR"(<Param fundid="1001" ksrq="2020-01-01" jsrq="2020-01-01" zqnm=""/>)"_s;
    for (const QStringList &args :
         {QStringList{u"--database"_s, url(), u"--user=admin"_s, u"call"_s, u"UnderwriteTrade_List"_s, list},
          QStringList{u"--user"_s, u"admin"_s, u"call"_s, u"UnderwriteTrade_List"_s, list, u"--database="_s + url()},
          QStringList{u"call"_s, u"UnderwriteTrade_List"_s, list, u"--database"_s, url(), u"--user"_s, u"admin"_s}}) {
        const Outcome run = bwctl(args);
        EXPECT_EQ(run.exitCode, 0) << args.join(u' ').toStdString() << run.err.toStdString();
        EXPECT_EQ(run.err, u"result: 0\n"_s) << args.join(u' ').toStdString();
    }
    const Outcome twice = bwctl({u"--user"_s, u"admin"_s, u"call"_s, u"UnderwriteTrade_List"_s, list, u"--user"_s,
                                 u"clerk"_s, u"--database"_s, url()});
    EXPECT_EQ(twice.exitCode, 1);
    EXPECT_TRUE(twice.err.startsWith(u"bwctl call：选项 --user 只能给一次\n"_s)) << twice.err.toStdString();
    const Outcome unknown = bwctl({u"--verbose"_s, u"call"_s});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.startsWith(u"bwctl：未知的选项“--verbose”\n"_s)) << unknown.err.toStdString();
    const Outcome bare = bwctl({u"--database"_s, url()});
    EXPECT_EQ(bare.exitCode, 1);
    EXPECT_TRUE(bare.err.startsWith(u"bwctl：缺少命令\n"_s)) << bare.err.toStdString();
}

TEST_F(BwctlDatabase, onlyInitDbMakesADatabase)
{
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

    const Outcome made = bwctl({u"init-db"_s, u"--database"_s, u"sqlite:"_s + missing, u"--user"_s, u"admin"_s});
    EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
    EXPECT_TRUE(QFileInfo(missing).isFile());
}

TEST_F(BwctlDatabase, argumentsThatAreNotUtf8AreRefused)
{
    QProcess process;
    process.start(u"/bin/sh"_s,
                  {u"-c"_s, u"\"$0\" call GetDatabaseDate \"$(printf '<Param x=\"\\377\"/>')\" --database \"$1\""_s,
                   QCoreApplication::applicationDirPath() + u"/bwctl"_s, url()});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()), u"bwctl：第3个参数不是有效的UTF-8文本\n"_s);
}

TEST_F(BwctlDatabase, theReadmeExampleRunsAsWritten)
{
    QFile readme(qEnvironmentVariable("BW_SOURCE_DIR") + u"/README.md"_s);
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    const qsizetype start = text.indexOf(u"`build/bin/bwctl call "_s);
    ASSERT_GE(start, 0);
    const QString command = text.mid(start + 1, text.indexOf(u'`', start + 1) - start - 1);
    // Words as a shell splits them, single quotes holding blanks.
    QStringList words;
    QString word;
    bool quoted = false;
    for (QChar c : command) {
        if (c == u'\'')
            quoted = !quoted;
        else if (c == u' ' && !quoted && !word.isEmpty())
            words.append(std::exchange(word, QString()));
        else if (c != u' ' || quoted)
            word += c;
    }
    words.append(word);
    ASSERT_EQ(words.takeFirst(), u"build/bin/bwctl"_s);
    const Outcome run = bwctl(words + QStringList{u"--database"_s, url()});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(u"L_ID\td_rq\tvc_zqdm"_s)) << run.out.left(200).toStdString();
}

TEST_F(BwctlDatabase, batchesListTheImportsAndRevokeBatchTakesOneBack)
{
    const QString first = import(3);
    const QString second = import(2);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(entriesOn20300102(), 5);

    const Outcome listed =
        bwctl({u"batches"_s, u"--book"_s, u"1001"_s, u"--database"_s, url(), u"--user"_s, u"admin"_s});
    EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    const QStringList lines = listed.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << listed.out.toStdString();
    EXPECT_EQ(lines[0], u"批次\t账套\t导入用户\t导入时间\t条数\t文件\t请求摘要\t撤销用户\t撤销时间"_s);
    const QStringList newest = lines[1].split(u'\t');
    ASSERT_EQ(newest.size(), 9);
    EXPECT_EQ(newest[0], second);
    EXPECT_EQ((QStringList{newest[1], newest[2], newest[4], newest[5], newest[7], newest[8]}),
              (QStringList{u"1001"_s, u"admin"_s, u"2"_s, u"一月.xlsx"_s, QString(), QString()}));
    EXPECT_EQ(newest[6].size(), 64);
    EXPECT_EQ(lines[2].section(u'\t', 0, 0), first);

    const Outcome clerk = bwctl({u"revoke-batch"_s, first, u"--database"_s, url(), u"--user"_s, u"clerk"_s});
    EXPECT_EQ(clerk.exitCode, 1);
    EXPECT_EQ(clerk.err, u"error: 用户“clerk”没有账套1001的删除权限\n"_s);
    EXPECT_EQ(entriesOn20300102(), 5);

    const Outcome revoked = bwctl({u"--user"_s, u"admin"_s, u"--database"_s, url(), u"revoke-batch"_s, first});
    EXPECT_EQ(revoked.exitCode, 0) << revoked.err.toStdString();
    EXPECT_EQ(revoked.out, u"已撤销导入批次%1，删除承分销业务条目3条\n"_s.arg(first));
    EXPECT_EQ(entriesOn20300102(), 2);
    const Outcome after = bwctl({u"batches"_s, u"--book=1001"_s, u"--database"_s, url(), u"--user"_s, u"admin"_s});
    const QStringList old = after.out.split(u'\n', Qt::SkipEmptyParts).value(2).split(u'\t');
    ASSERT_EQ(old.size(), 9);
    EXPECT_EQ(old[7], u"admin"_s);
    EXPECT_FALSE(old[8].isEmpty());

    const Outcome wrong = bwctl({u"revoke-batch"_s, u"x"_s, u"--database"_s, url()});
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_TRUE(wrong.err.startsWith(u"bwctl revoke-batch：批次号“x”不是整数\n"_s)) << wrong.err.toStdString();
    const Outcome noBook = bwctl({u"batches"_s, u"--database"_s, url()});
    EXPECT_TRUE(noBook.err.startsWith(u"bwctl batches：缺少 --book 账套\n"_s)) << noBook.err.toStdString();
}
