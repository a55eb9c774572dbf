#include "bwPubUtils.h"

#include "GetLibProcAddress.h"
#include "bwMsgBox.h"
#include "BwCommonScript.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString dateTimeText(DateTime value)
{
    return value.toQDateTime().toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s);
}

// The module's lookups over the scripted bwCommon.so.
class ScriptedCommon : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetHostLibraryFolder(QStringLiteral(BW_STUB_FOLDER));
        const auto scriptFunction = GetLibProcAddressAs<BwCommonScriptFunction>(u"bwCommon.dll"_s, u"bwCommonScript"_s);
        ASSERT_NE(scriptFunction, nullptr);
        script = scriptFunction();
        *script = BwCommonScript();
        ASSERT_TRUE(dir.isValid());
        SetHostExecutablePath(dir.filePath(u"bwhost"_s));
    }
    void TearDown() override
    {
        SetHostLibraryFolder(QString());
        SetHostExecutablePath(QString());
    }

    void writeIni(const QByteArray &text)
    {
        QFile file(dir.filePath(u"bwhost.ini"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    BwCommonScript *script = nullptr;
    QTemporaryDir dir;
    MsgBoxRecorder messages;
};

struct DictionaryCase
{
    const char *what;
    QString name;
    bool fullForm;
    QVariant prefix;
    bool addAll;
    QStringList scriptedKeys;
    QStringList scriptedLabels;
    int count;
    QStringList keys;
    QStringList labels;
};

} // namespace

TEST_F(ScriptedCommon, LoadDictionaryPrefixesBooksAndAddsTheAllEntry)
{
    const QStringList books{u"1001"_s, u"1002"_s};
    const QStringList bookNames{u"成长基金"_s, u"债券基金"_s};
    const QStringList prefixed{u"1001_成长基金"_s, u"1002_债券基金"_s};
    const QStringList markets{u"1"_s, u"2"_s};
    const QStringList marketNames{u"上海"_s, u"深圳"_s};
    const QVariant automatic;
    const QList<DictionaryCase> cases{
        {"user books, short form", u"用户账套"_s, false, automatic, false, books, bookNames, 2, books, prefixed},
        {"fund books, short form", u"基金账套"_s, false, automatic, false, books, bookNames, 2, books, prefixed},
        {"management books, short form", u"管理账套"_s, false, automatic, false, books, bookNames, 2, books, prefixed},
        {"markets, short form", u"交易市场"_s, false, automatic, false, markets, marketNames, 2, markets, marketNames},
        {"users, short form", u"用户列表"_s, false, automatic, false, markets, marketNames, 2, markets, marketNames},
        {"user books, prefix false", u"用户账套"_s, true, QVariant(false), false, books, bookNames, 2, books,
         bookNames},
        {"markets, prefix true",
         u"交易市场"_s,
         true,
         QVariant(true),
         false,
         markets,
         marketNames,
         2,
         markets,
         {u"1_上海"_s, u"2_深圳"_s}},
        {"user books, prefix not a Boolean", u"用户账套"_s, true, QVariant(0), false, books, bookNames, 2, books,
         prefixed},
        {"markets, prefix not a Boolean", u"交易市场"_s, true, QVariant(1), false, markets, marketNames, 2, markets,
         marketNames},
        {"add-all with two entries",
         u"交易市场"_s,
         true,
         automatic,
         true,
         markets,
         marketNames,
         2,
         {u"0"_s, u"1"_s, u"2"_s},
         {u"<全部>"_s, u"上海"_s, u"深圳"_s}},
        {"add-all after prefixing",
         u"用户账套"_s,
         true,
         automatic,
         true,
         books,
         bookNames,
         2,
         {u"0"_s, u"1001"_s, u"1002"_s},
         {u"<全部>"_s, u"1001_成长基金"_s, u"1002_债券基金"_s}},
        {"add-all with one entry",
         u"交易市场"_s,
         true,
         automatic,
         true,
         {u"1"_s},
         {u"上海"_s},
         1,
         {u"1"_s},
         {u"上海"_s}},
        {"add-all with no entry", u"交易市场"_s, true, automatic, true, {}, {}, 0, {}, {}},
    };
    for (const DictionaryCase &c : cases) {
        script->dictionaryKeys = c.scriptedKeys;
        script->dictionaryLabels = c.scriptedLabels;
        QStringList keys{u"old"_s};
        QStringList labels{u"old"_s};
        const int count = c.fullForm ? LoadDictionary(c.name, &keys, &labels, c.prefix, c.addAll)
                                     : LoadDictionary(c.name, &keys, &labels);
        EXPECT_EQ(script->dictionaryAsked, c.name) << c.what;
        EXPECT_EQ(count, c.count) << c.what;
        EXPECT_EQ(keys, c.keys) << c.what;
        EXPECT_EQ(labels, c.labels) << c.what;
    }
    EXPECT_TRUE(messages.calls().isEmpty());
}

TEST_F(ScriptedCommon, LoadDictionaryFillsOnlyTheListsGiven)
{
    script->dictionaryKeys = {u"1"_s, u"2"_s};
    script->dictionaryLabels = {u"上海"_s, u"深圳"_s};
    QStringList labels;
    EXPECT_EQ(LoadDictionary(u"交易市场"_s, nullptr, &labels, QVariant(), true), 2);
    EXPECT_EQ(labels, (QStringList{u"<全部>"_s, u"上海"_s, u"深圳"_s}));
    QStringList keys;
    EXPECT_EQ(LoadDictionary(u"用户账套"_s, &keys, nullptr, QVariant(), true), 2);
    EXPECT_EQ(keys, (QStringList{u"0"_s, u"1"_s, u"2"_s}));
    EXPECT_EQ(LoadDictionary(u"用户账套"_s, nullptr, nullptr), 2);
}

TEST_F(ScriptedCommon, GetAccountDateMovesTheDatabaseDayByTheIniStep)
{
    script->databaseDate = DateTime::fromParts(2024, 1, 1, 10, 30).days();
    EXPECT_EQ(dateTimeText(GetServerDate()), u"2024-01-01 10:30:00.000"_s);

    // No ini file: step 0.
    EXPECT_EQ(dateTimeText(GetAccountDate()), u"2024-01-01 00:00:00.000"_s);

    writeIni("[SysInfo]\nAccountDateStep=-1\n");
    EXPECT_EQ(HostIniFileName(), dir.filePath(u"bwhost.ini"_s));
    EXPECT_EQ(dateTimeText(GetAccountDate()), u"2023-12-31 00:00:00.000"_s);
    EXPECT_EQ(GetAccountDate(), DateTime::fromParts(2023, 12, 31));

    writeIni("[SysInfo]\nOther=1\n");
    EXPECT_EQ(dateTimeText(GetAccountDate()), u"2024-01-01 00:00:00.000"_s);

    writeIni("[sysinfo]\naccountdatestep=3\n");
    EXPECT_EQ(dateTimeText(GetAccountDate()), u"2024-01-04 00:00:00.000"_s);
    EXPECT_TRUE(messages.calls().isEmpty());
}

TEST(HostIniFileName, ReplacesTheExecutablesExtension)
{
    const QList<std::pair<QString, QString>> cases{
        {u"/opt/host/bwhost"_s, u"/opt/host/bwhost.ini"_s},
        {u"/opt/host/bwhost.exe"_s, u"/opt/host/bwhost.ini"_s},
        {u"/opt/host.d/bw.host.exe"_s, u"/opt/host.d/bw.host.ini"_s},
        {u"/opt/host.d/bwhost"_s, u"/opt/host.d/bwhost.ini"_s},
    };
    for (const auto &[executable, ini] : cases) {
        SetHostExecutablePath(executable);
        EXPECT_EQ(HostIniFileName(), ini);
    }
    SetHostExecutablePath(QString());
    EXPECT_EQ(HostExecutablePath(), QCoreApplication::applicationFilePath());
    EXPECT_EQ(HostIniFileName(), QCoreApplication::applicationFilePath() + u".ini"_s);
}

TEST_F(ScriptedCommon, SelectCounterpartySendsItsParametersAndReadsTheChoice)
{
    script->pickAnswer = 1;
    script->pickResult = u"<party dsbh=\"100002\" dsmc=\"招商银行 &amp; 分行\"/>"_s;
    QString number;
    QString name = u"old"_s;
    EXPECT_TRUE(SelectCounterparty(number, name, u"1"_s, true, QString()));
    EXPECT_EQ(script->pickParams, u"<Param ID=\"\" Type=\"1\" AllowAdd=\"1\" PartyType=\"\"/>"_s);
    EXPECT_EQ(script->pickReserved, 0);
    EXPECT_EQ(number, u"100002"_s);
    EXPECT_EQ(name, u"招商银行 & 分行"_s);

    script->pickResult = u"<x dsbh=\"7\"/>"_s;
    number = u"a\"<b"_s;
    EXPECT_TRUE(SelectCounterparty(number, name, u"3"_s, false, u"P&Q"_s));
    EXPECT_EQ(script->pickParams, u"<Param ID=\"a&quot;&lt;b\" Type=\"3\" AllowAdd=\"0\" PartyType=\"P&amp;Q\"/>"_s);
    EXPECT_EQ(number, u"7"_s);
    EXPECT_EQ(name, QString());
    EXPECT_TRUE(messages.calls().isEmpty());
}

TEST_F(ScriptedCommon, SelectCounterpartyWithoutAChoiceKeepsTheOutputs)
{
    struct Case
    {
        int answer;
        QString result;
        QString error;
    };
    const QList<Case> cases{
        {0, QString(), QString()},
        {-1, QString(), QString()},
        {1, u"not xml"_s, QString()},
        {1, QString(), QString()},
    };
    for (const Case &c : cases) {
        script->pickAnswer = c.answer;
        script->pickResult = c.result;
        script->pickError = c.error;
        QString number = u"100001"_s;
        QString name = u"中信"_s;
        EXPECT_FALSE(SelectCounterparty(number, name, u"1"_s, true, QString())) << c.answer;
        EXPECT_EQ(number, u"100001"_s);
        EXPECT_EQ(name, u"中信"_s);
    }
    EXPECT_TRUE(messages.calls().isEmpty());
}

TEST_F(ScriptedCommon, SelectCounterpartyShowsThePickersErrorUnderTheKindsTitle)
{
    const QList<std::tuple<QString, QString, QString>> cases{
        {u"1"_s, QString(), u"选择交易对手"_s}, {u"2"_s, u"X"_s, u"选择投资客户_X"_s},
        {u"3"_s, QString(), u"选择受益人"_s},   {u"4"_s, u"A"_s, u"选择发行机构_A"_s},
        {u"5"_s, QString(), u"选择代持方"_s},   {u"9"_s, QString(), u"选择9"_s},
        {u"0"_s, QString(), u"选择0"_s},        {u"abc"_s, u"B"_s, u"选择abc_B"_s},
    };
    script->pickAnswer = 0;
    script->pickError = u"数据库不可用"_s;
    QList<MsgBoxCall> expected;
    for (const auto &[kind, partyType, title] : cases) {
        QString number = u"n"_s;
        QString name = u"m"_s;
        EXPECT_FALSE(SelectCounterparty(number, name, kind, true, partyType));
        EXPECT_EQ(number, u"n"_s);
        EXPECT_EQ(name, u"m"_s);
        expected.append({u"数据库不可用"_s, title, 48});
    }
    EXPECT_EQ(messages.calls(), expected);
}

TEST_F(ScriptedCommon, LoadExcelFilePassesTheCallThrough)
{
    RecordsetPtr sheet = Recordset::empty({FieldDef{u"F1"_s}});
    script->readAnswer = 1;
    script->readRecordset = sheet;
    RecordsetPtr read = Recordset::empty({});
    QString error = u"old"_s;
    EXPECT_TRUE(LoadExcelFile(u"select * from [$A1:IU65535]"_s, u"/tmp/导入.xlsx"_s, false, read, error));
    EXPECT_EQ(script->readQuery, u"select * from [$A1:IU65535]"_s);
    EXPECT_EQ(script->readFile, u"/tmp/导入.xlsx"_s);
    EXPECT_FALSE(script->readOption);
    EXPECT_EQ(read, sheet);
    EXPECT_EQ(error, QString());

    script->readAnswer = 0;
    script->readRecordset.reset();
    script->readError = u"文件不是工作簿"_s;
    EXPECT_FALSE(LoadExcelFile(u"q"_s, u"f"_s, true, read, error));
    EXPECT_TRUE(script->readOption);
    EXPECT_EQ(read, nullptr);
    EXPECT_EQ(error, u"文件不是工作簿"_s);

    // Only exactly 1 is success.
    script->readAnswer = 2;
    script->readError.clear();
    EXPECT_FALSE(LoadExcelFile(u"q"_s, u"f"_s, false, read, error));
    EXPECT_TRUE(messages.calls().isEmpty());
}

namespace {

void expectNeutralResults(const char *what)
{
    MsgBoxRecorder messages;
    QStringList keys{u"k"_s};
    QStringList labels{u"l"_s};
    EXPECT_EQ(LoadDictionary(u"用户账套"_s, &keys, &labels, QVariant(), true), 0) << what;
    EXPECT_EQ(LoadDictionary(u"交易市场"_s, &keys, &labels), 0) << what;
    EXPECT_EQ(keys, QStringList{u"k"_s}) << what;
    EXPECT_EQ(labels, QStringList{u"l"_s}) << what;

    const QDateTime before = QDateTime::currentDateTime();
    const DateTime server = GetServerDate();
    const QDateTime after = QDateTime::currentDateTime();
    EXPECT_LE(before.addMSecs(-1), server.toQDateTime()) << what;
    EXPECT_LE(server.toQDateTime(), after.addMSecs(1)) << what;
    EXPECT_EQ(GetAccountDate(), DateTime::fromDate(QDate::currentDate())) << what;

    QString number = u"100001"_s;
    QString name = u"中信"_s;
    EXPECT_FALSE(SelectCounterparty(number, name, u"1"_s, true, QString())) << what;
    EXPECT_EQ(number, u"100001"_s) << what;
    EXPECT_EQ(name, u"中信"_s) << what;

    RecordsetPtr read = Recordset::empty({});
    QString error = u"old"_s;
    EXPECT_FALSE(LoadExcelFile(u"select * from [$A1:IU65535]"_s, u"f.xlsx"_s, false, read, error)) << what;
    EXPECT_EQ(read, nullptr) << what;
    EXPECT_EQ(error, QString()) << what;

    EXPECT_TRUE(messages.calls().isEmpty()) << what;
}

} // namespace

TEST(WithoutHostFunctions, EveryLookupGivesItsNeutralResultSilently)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    SetHostLibraryFolder(folder.path());
    SetHostExecutablePath(folder.filePath(u"bwhost"_s));
    expectNeutralResults("no bwCommon.so");

    // A bwCommon.so that exports none of the functions.
    ASSERT_TRUE(
        QFile::copy(QCoreApplication::applicationDirPath() + u"/bwProbe.so"_s, folder.filePath(u"bwCommon.so"_s)));
    ASSERT_NE(GetLibProcAddress(u"bwCommon.dll"_s, u"ProbeAnswer"_s), nullptr);
    expectNeutralResults("bwCommon.so without the functions");

    SetHostLibraryFolder(QString());
    SetHostExecutablePath(QString());
}
