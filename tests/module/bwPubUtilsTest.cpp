/*
 * Drives the dictionary, date, ini-path, counterparty and Excel lookups against a stub bwCommon
 * library whose replies are set through a shared script object. The fixture resolves that object,
 * resets it and points the host executable into a temporary folder. A test then fills in answers,
 * calls a lookup, and compares both the results and the arguments the stub recorded. A message-box
 * recorder shows whether the lookup stayed silent. The last test runs the same lookups with no
 * usable library and expects fallback values instead.
 */
#include "bwPubUtils.h"

#include "GetLibProcAddress.h"
#include "bwMsgBox.h"
#include "BwCommonScript.h"
#include "CaseName.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using namespace Qt::StringLiterals;

namespace {

// Keeps the milliseconds so that a comparison also catches a leftover time of day, not just a
// wrong date.
QString dateTimeText(DateTime value)
{
    return value.toQDateTime().toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s);
}

// The module's lookups over the scripted bwCommon.so.
class ScriptedCommon : public ::testing::Test
{
protected:
    // The library folder has to be set before the script function is looked up, because the lookup
    // searches that folder. If an assertion here fails, GoogleTest skips the test body, so a null
    // script is never used there, but TearDown still runs.
    void SetUp() override
    {
        SetHostLibraryFolder(QStringLiteral(BW_STUB_FOLDER));
        const auto scriptFunction = GetLibProcAddressAs<BwCommonScriptFunction>(u"bwCommon.dll"_s, u"bwCommonScript"_s);
        ASSERT_NE(scriptFunction, nullptr);
        // The script object belongs to the library and not to the fixture, so it is reset to
        // defaults; otherwise answers left by an earlier test would leak into this one.
        script = scriptFunction();
        *script = BwCommonScript();
        ASSERT_TRUE(dir.isValid());
        // Only the path matters, and no executable is created there. The ini file name is derived
        // from it, so a test sees no ini file until it calls writeIni.
        SetHostExecutablePath(dir.filePath(u"bwhost"_s));
    }
    // Both settings outlive the fixture, while the temporary folder is deleted with it. Without
    // the reset, later tests would look into a folder that is gone.
    void TearDown() override
    {
        SetHostLibraryFolder(QString());
        SetHostExecutablePath(QString());
    }

    // Each call replaces the whole file, since WriteOnly truncates. The QFile closes on return, so
    // the text is on disk before the next lookup reads it.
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

// One call of LoadDictionary with the scripted reply and the expected outcome. When fullForm is
// false the three-argument form is called, and prefix and addAll play no part.
struct DictionaryCase
{
    const char *name;
    QString dictionary;
    bool fullForm;
    // Only a real boolean decides about prefixing. Any other value tried here leaves the choice to
    // the dictionary name: QVariant(0) still prefixes the user books, and QVariant(1) does not
    // prefix the markets.
    QVariant prefix;
    bool addAll;
    QStringList scriptedKeys;
    QStringList scriptedLabels;
    // The expected return value, which counts the scripted entries and not the added one: with
    // addAll and two markets the lists hold three items but the count is 2.
    int count;
    QStringList keys;
    QStringList labels;
};

class LoadDictionaryForms : public ScriptedCommon, public ::testing::WithParamInterface<DictionaryCase>
{};

const QStringList kBooks{u"1001"_s, u"1002"_s};
const QStringList kBookNames{u"成长基金"_s, u"债券基金"_s};
const QStringList kPrefixed{u"1001_成长基金"_s, u"1002_债券基金"_s};
const QStringList kMarkets{u"1"_s, u"2"_s};
const QStringList kMarketNames{u"上海"_s, u"深圳"_s};
// A default-constructed QVariant is invalid, which selects the dictionary's own prefix rule.
const QVariant kAutomatic;

} // namespace

TEST_P(LoadDictionaryForms, prefixBooksAndAddTheAllEntry)
{
    const DictionaryCase &c = GetParam();
    script->dictionaryKeys = c.scriptedKeys;
    script->dictionaryLabels = c.scriptedLabels;
    // The lists start with a stale item, so a match proves that the lookup replaces their content,
    // even when the dictionary has no entries.
    QStringList keys{u"old"_s};
    QStringList labels{u"old"_s};
    const int count = c.fullForm ? LoadDictionary(c.dictionary, &keys, &labels, c.prefix, c.addAll)
                                 : LoadDictionary(c.dictionary, &keys, &labels);
    EXPECT_EQ(script->dictionaryAsked, c.dictionary);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(labels, c.labels);
    EXPECT_TRUE(messages.calls().isEmpty());
}

// A prefixed label is key, underscore, label: 1001 and 成长基金 give 1001_成长基金. The three book
// dictionaries do this by default, the markets and users do not. The entry 0 / <全部> goes in front
// after prefixing, so it stays bare, and it is left out when there are one or no entries.
INSTANTIATE_TEST_SUITE_P(
    Dictionaries, LoadDictionaryForms,
    ::testing::Values(DictionaryCase{"userBooksShortForm", u"用户账套"_s, false, kAutomatic, false, kBooks, kBookNames,
                                     2, kBooks, kPrefixed},
                      DictionaryCase{"fundBooksShortForm", u"基金账套"_s, false, kAutomatic, false, kBooks, kBookNames,
                                     2, kBooks, kPrefixed},
                      DictionaryCase{"managementBooksShortForm", u"管理账套"_s, false, kAutomatic, false, kBooks,
                                     kBookNames, 2, kBooks, kPrefixed},
                      DictionaryCase{"marketsShortForm", u"交易市场"_s, false, kAutomatic, false, kMarkets,
                                     kMarketNames, 2, kMarkets, kMarketNames},
                      DictionaryCase{"usersShortForm", u"用户列表"_s, false, kAutomatic, false, kMarkets, kMarketNames,
                                     2, kMarkets, kMarketNames},
                      DictionaryCase{"userBooksPrefixFalse", u"用户账套"_s, true, QVariant(false), false, kBooks,
                                     kBookNames, 2, kBooks, kBookNames},
                      DictionaryCase{"marketsPrefixTrue", u"交易市场"_s, true, QVariant(true), false, kMarkets,
                                     kMarketNames, 2, kMarkets, QStringList{u"1_上海"_s, u"2_深圳"_s}},
                      DictionaryCase{"userBooksPrefixNotABoolean", u"用户账套"_s, true, QVariant(0), false, kBooks,
                                     kBookNames, 2, kBooks, kPrefixed},
                      DictionaryCase{"marketsPrefixNotABoolean", u"交易市场"_s, true, QVariant(1), false, kMarkets,
                                     kMarketNames, 2, kMarkets, kMarketNames},
                      DictionaryCase{"addAllWithTwoEntries", u"交易市场"_s, true, kAutomatic, true, kMarkets,
                                     kMarketNames, 2, QStringList{u"0"_s, u"1"_s, u"2"_s},
                                     QStringList{u"<全部>"_s, u"上海"_s, u"深圳"_s}},
                      DictionaryCase{"addAllAfterPrefixing", u"用户账套"_s, true, kAutomatic, true, kBooks, kBookNames,
                                     2, QStringList{u"0"_s, u"1001"_s, u"1002"_s},
                                     QStringList{u"<全部>"_s, u"1001_成长基金"_s, u"1002_债券基金"_s}},
                      DictionaryCase{"addAllWithOneEntry", u"交易市场"_s, true, kAutomatic, true, QStringList{u"1"_s},
                                     QStringList{u"上海"_s}, 1, QStringList{u"1"_s}, QStringList{u"上海"_s}},
                      DictionaryCase{"addAllWithNoEntry", u"交易市场"_s, true, kAutomatic, true, {}, {}, 0, {}, {}}),
    caseName);

// Either list pointer may be null. The other list is still filled in full, with the added entry,
// and the count is returned even when both are null.
TEST_F(ScriptedCommon, loadDictionaryFillsOnlyTheListsGiven)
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

TEST_F(ScriptedCommon, getAccountDateMovesTheDatabaseDayByTheIniStep)
{
    // The scripted time is a day count, so 10:30 is carried as the fraction 10.5 / 24 = 0.4375.
    // The server date keeps it; the account date must drop it.
    script->databaseDate = DateTime::fromParts(2024, 1, 1, 10, 30).days();
    EXPECT_EQ(dateTimeText(GetServerDate()), u"2024-01-01 10:30:00.000"_s);

    // No ini file: step 0.
    EXPECT_EQ(dateTimeText(GetAccountDate()), u"2024-01-01 00:00:00.000"_s);

    // Step -1 moves 2024-01-01 back across the year boundary to 2023-12-31. The ini file is read
    // anew on each call, so later rewrites in this test take effect at once.
    writeIni("[SysInfo]\nAccountDateStep=-1\n");
    EXPECT_EQ(HostIniFileName(), dir.filePath(u"bwhost.ini"_s));
    EXPECT_EQ(dateTimeText(GetAccountDate()), u"2023-12-31 00:00:00.000"_s);
    EXPECT_EQ(GetAccountDate(), DateTime::fromParts(2023, 12, 31));

    // A section without the key counts as step 0, just like a missing file.
    writeIni("[SysInfo]\nOther=1\n");
    EXPECT_EQ(dateTimeText(GetAccountDate()), u"2024-01-01 00:00:00.000"_s);

    // Section and key names match regardless of case; step 3 turns January 1 into January 4.
    writeIni("[sysinfo]\naccountdatestep=3\n");
    EXPECT_EQ(dateTimeText(GetAccountDate()), u"2024-01-04 00:00:00.000"_s);
    EXPECT_TRUE(messages.calls().isEmpty());
}

// Only the last extension of the file name is replaced: bw.host.exe becomes bw.host.ini. A dot in
// a folder name does not count, so /opt/host.d/bwhost simply gets .ini appended.
TEST(HostIniFileName, replacesTheExecutablesExtension)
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
    // With the override cleared, the path falls back to the running program. The last check relies
    // on the test binary having no extension of its own.
    SetHostExecutablePath(QString());
    EXPECT_EQ(HostExecutablePath(), QCoreApplication::applicationFilePath());
    EXPECT_EQ(HostIniFileName(), QCoreApplication::applicationFilePath() + u".ini"_s);
}

TEST_F(ScriptedCommon, selectCounterpartySendsItsParametersAndReadsTheChoice)
{
    script->pickAnswer = 1;
    script->pickResult = u"<party dsbh=\"100002\" dsmc=\"青岚银行 &amp; 分行\"/>"_s;
    // The number is input as well as output: its value on entry is sent as the ID attribute, here
    // empty.
    QString number;
    QString name = u"old"_s;
    EXPECT_TRUE(SelectCounterparty(number, name, u"1"_s, true, QString()));
    EXPECT_EQ(script->pickParams, u"<Param ID=\"\" Type=\"1\" AllowAdd=\"1\" PartyType=\"\"/>"_s);
    EXPECT_EQ(script->pickReserved, 0);
    EXPECT_EQ(number, u"100002"_s);
    EXPECT_EQ(name, u"青岚银行 & 分行"_s);

    // The element name is irrelevant, since x works as well as party. A missing dsmc attribute
    // clears the name on success instead of keeping the previous one.
    script->pickResult = u"<x dsbh=\"7\"/>"_s;
    // Markup characters in the inputs must be escaped, or the parameter text would no longer be
    // well-formed XML.
    number = u"a\"<b"_s;
    EXPECT_TRUE(SelectCounterparty(number, name, u"3"_s, false, u"P&Q"_s));
    EXPECT_EQ(script->pickParams, u"<Param ID=\"a&quot;&lt;b\" Type=\"3\" AllowAdd=\"0\" PartyType=\"P&amp;Q\"/>"_s);
    EXPECT_EQ(number, u"7"_s);
    EXPECT_EQ(name, QString());
    EXPECT_TRUE(messages.calls().isEmpty());
}

namespace {

struct NoChoiceCase
{
    const char *name;
    int answer;
    QString result;
};

class SelectCounterpartyWithoutAChoice : public ScriptedCommon, public ::testing::WithParamInterface<NoChoiceCase>
{};

struct PickerTitleCase
{
    const char *name;
    QString kind;
    QString partyType;
    QString title;
};

class SelectCounterpartyTitles : public ScriptedCommon, public ::testing::WithParamInterface<PickerTitleCase>
{};

} // namespace

// The outputs may be written only after the answer is 1 and the result parses as XML. An answer of
// 1 with unusable text therefore behaves like a cancel: false, old values kept, no message.
TEST_P(SelectCounterpartyWithoutAChoice, keepsTheOutputs)
{
    script->pickAnswer = GetParam().answer;
    script->pickResult = GetParam().result;
    QString number = u"100001"_s;
    QString name = u"星河"_s;
    EXPECT_FALSE(SelectCounterparty(number, name, u"1"_s, true, QString()));
    EXPECT_EQ(number, u"100001"_s);
    EXPECT_EQ(name, u"星河"_s);
    EXPECT_TRUE(messages.calls().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Answers, SelectCounterpartyWithoutAChoice,
                         ::testing::Values(NoChoiceCase{"cancelled", 0, QString()},
                                           NoChoiceCase{"failedSilently", -1, QString()},
                                           NoChoiceCase{"resultNotXml", 1, u"not xml"_s},
                                           NoChoiceCase{"emptyResult", 1, QString()}),
                         caseName);

// An error text from the picker is what triggers the message box; the same answer 0 without one
// stays silent.
TEST_P(SelectCounterpartyTitles, showThePickersErrorUnderTheKindsTitle)
{
    script->pickAnswer = 0;
    script->pickError = u"数据库不可用"_s;
    QString number = u"n"_s;
    QString name = u"m"_s;
    EXPECT_FALSE(SelectCounterparty(number, name, GetParam().kind, true, GetParam().partyType));
    EXPECT_EQ(number, u"n"_s);
    EXPECT_EQ(name, u"m"_s);
    EXPECT_EQ(messages.calls(), (QList<MsgBoxCall>{{u"数据库不可用"_s, GetParam().title, 48}}));
}

// The title is 选择 plus the kind's label, then an underscore and the party type if one is given:
// kind 2 with X gives 选择投资客户_X. A kind without a label appears as passed, so 9 gives 选择9.
INSTANTIATE_TEST_SUITE_P(Kinds, SelectCounterpartyTitles,
                         ::testing::Values(PickerTitleCase{"counterparty", u"1"_s, QString(), u"选择交易对手"_s},
                                           PickerTitleCase{"investorOfAType", u"2"_s, u"X"_s, u"选择投资客户_X"_s},
                                           PickerTitleCase{"beneficiary", u"3"_s, QString(), u"选择受益人"_s},
                                           PickerTitleCase{"issuerOfAType", u"4"_s, u"A"_s, u"选择发行机构_A"_s},
                                           PickerTitleCase{"nominee", u"5"_s, QString(), u"选择代持方"_s},
                                           PickerTitleCase{"unknownNumber", u"9"_s, QString(), u"选择9"_s},
                                           PickerTitleCase{"zero", u"0"_s, QString(), u"选择0"_s},
                                           PickerTitleCase{"notANumber", u"abc"_s, u"B"_s, u"选择abc_B"_s}),
                         caseName);

TEST_F(ScriptedCommon, loadExcelFilePassesTheCallThrough)
{
    RecordsetPtr sheet = Recordset::empty({FieldDef{u"F1"_s}});
    script->readAnswer = 1;
    script->readRecordset = sheet;
    // The recordset and the error text start with other values, to show that a successful read
    // overwrites both.
    RecordsetPtr read = Recordset::empty({});
    QString error = u"old"_s;
    EXPECT_TRUE(LoadExcelFile(u"select * from [$A1:IU65535]"_s, u"/tmp/导入.xlsx"_s, false, read, error));
    EXPECT_EQ(script->readQuery, u"select * from [$A1:IU65535]"_s);
    EXPECT_EQ(script->readFile, u"/tmp/导入.xlsx"_s);
    EXPECT_FALSE(script->readOption);
    EXPECT_EQ(read, sheet);
    EXPECT_EQ(error, QString());

    // A failed read hands back the null recordset and the library's error text, so the caller does
    // not keep the sheet from the previous call.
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

    // 2 is a range read from a sheet that goes on below it: the caller who asks is told.
    script->readRecordset = sheet;
    // Answer 2 still returns false, yet the recordset and the error text are both delivered, and
    // the optional flag tells this case apart from a plain failure.
    script->readError = u"工作表“甲”第65536行起还有数据，超出了读取的区域A1:IU65535。"_s;
    bool below = false;
    EXPECT_FALSE(LoadExcelFile(u"q"_s, u"f"_s, false, read, error, &below));
    EXPECT_TRUE(below);
    EXPECT_EQ(error, script->readError);
    EXPECT_EQ(read, sheet);
    // The recordset and error text from the previous step stay scripted, so the flag must follow
    // the answer alone. It is written on each of these calls: true is reset to false for answer 0
    // and for answer 1.
    script->readAnswer = 0;
    EXPECT_FALSE(LoadExcelFile(u"q"_s, u"f"_s, false, read, error, &below));
    EXPECT_FALSE(below);
    script->readAnswer = 1;
    below = true;
    EXPECT_TRUE(LoadExcelFile(u"q"_s, u"f"_s, false, read, error, &below));
    EXPECT_FALSE(below);
    EXPECT_TRUE(messages.calls().isEmpty());
}

namespace {

// Expects the fallback of each lookup; the what text tells in a failure message which library
// state was being tried. It needs its own recorder because the calling test has no fixture.
void expectNeutralResults(const char *what)
{
    MsgBoxRecorder messages;
    QStringList keys{u"k"_s};
    QStringList labels{u"l"_s};
    EXPECT_EQ(LoadDictionary(u"用户账套"_s, &keys, &labels, QVariant(), true), 0) << what;
    EXPECT_EQ(LoadDictionary(u"交易市场"_s, &keys, &labels), 0) << what;
    EXPECT_EQ(keys, QStringList{u"k"_s}) << what;
    EXPECT_EQ(labels, QStringList{u"l"_s}) << what;

    // Without the library the server date comes from the local clock, so it must lie between two
    // readings taken around the call. The millisecond of slack on each side allows for rounding in
    // the conversion.
    const QDateTime before = QDateTime::currentDateTime();
    const DateTime server = GetServerDate();
    const QDateTime after = QDateTime::currentDateTime();
    EXPECT_LE(before.addMSecs(-1), server.toQDateTime()) << what;
    EXPECT_LE(server.toQDateTime(), after.addMSecs(1)) << what;
    EXPECT_EQ(GetAccountDate(), DateTime::fromDate(QDate::currentDate())) << what;

    QString number = u"100001"_s;
    QString name = u"星河"_s;
    EXPECT_FALSE(SelectCounterparty(number, name, u"1"_s, true, QString())) << what;
    EXPECT_EQ(number, u"100001"_s) << what;
    EXPECT_EQ(name, u"星河"_s) << what;

    // Unlike the dictionary lists and the counterparty fields, which keep their content, the
    // recordset and the error text are cleared here.
    RecordsetPtr read = Recordset::empty({});
    QString error = u"old"_s;
    EXPECT_FALSE(LoadExcelFile(u"select * from [$A1:IU65535]"_s, u"f.xlsx"_s, false, read, error)) << what;
    EXPECT_EQ(read, nullptr) << what;
    EXPECT_EQ(error, QString()) << what;

    EXPECT_TRUE(messages.calls().isEmpty()) << what;
}

} // namespace

// Covers two states in turn: a folder with no library, then a library that loads but lacks the
// wanted functions. The executable path is moved to the same folder so that no ini step shifts the
// account date.
TEST(WithoutHostFunctions, everyLookupGivesItsNeutralResultSilently)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    SetHostLibraryFolder(folder.path());
    SetHostExecutablePath(folder.filePath(u"bwhost"_s));
    expectNeutralResults("no bwCommon.so");

    // A bwCommon.so that exports none of the functions.
    ASSERT_TRUE(
        QFile::copy(QCoreApplication::applicationDirPath() + u"/bwProbe.so"_s, folder.filePath(u"bwCommon.so"_s)));
    // Finding ProbeAnswer proves the copied library really loads under the bwCommon name.
    // Otherwise the second round would merely repeat the first.
    ASSERT_NE(GetLibProcAddress(u"bwCommon.dll"_s, u"ProbeAnswer"_s), nullptr);
    expectNeutralResults("bwCommon.so without the functions");

    // Done by hand because there is no fixture to restore these settings for later tests.
    SetHostLibraryFolder(QString());
    SetHostExecutablePath(QString());
}
