/*
 * Calls two functions of the common library, found by name at run time, against a test database:
 * one fills key and label lists from a named dictionary, the other gives the database's time. The
 * fixture resolves both pointers before a test body runs and records message boxes, which is where
 * these functions report a failure. The dictionary test runs once per table entry.
 */
#include "CaseName.h"

#include "FillDictionaryToItems.h"
#include "GetDatabaseDate.h"
#include "GatewaySession.h"
#include "GetLibProcAddress.h"
#include "bwMsgBox.h"
#include "GatewayDatabase.h"

#include "DateTime.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The functions as the module finds them: by name in bwCommon.so beside the test.
class HostLookups : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(database.isOpen()) << database.error().toStdString();
        fill = GetLibProcAddressAs<decltype(&FillDictionaryToItems)>(u"bwCommon.dll"_s, u"FillDictionaryToItems"_s);
        databaseDate = GetLibProcAddressAs<decltype(&GetDatabaseDate)>(u"bwCommon.dll"_s, u"GetDatabaseDate"_s);
        ASSERT_NE(fill, nullptr);
        ASSERT_NE(databaseDate, nullptr);
    }

    GatewayDatabase database;
    MsgBoxRecorder messages;
    decltype(&FillDictionaryToItems) fill = nullptr;
    decltype(&GetDatabaseDate) databaseDate = nullptr;
};

// Key and label belong together by position, so both lists have the same length and order.
struct DictionaryCase
{
    const char *name;
    QString dictionary;
    QStringList keys;
    QStringList labels;
};

class HostDictionary : public HostLookups, public ::testing::WithParamInterface<DictionaryCase>
{};

} // namespace

TEST_P(HostDictionary, isFilledFromTheDatabase)
{
    const DictionaryCase &c = GetParam();
    // Starting with an entry shows that the lists are replaced, not appended to.
    QStringList keys{u"old"_s};
    QStringList labels{u"old"_s};
    EXPECT_EQ(fill(c.dictionary, &keys, &labels), c.keys.size());
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(labels, c.labels);
    // Either list may be null; the count is still answered, so a caller can ask for the size
    // alone.
    EXPECT_EQ(fill(c.dictionary, nullptr, nullptr), c.keys.size());
    EXPECT_TRUE(messages.calls().isEmpty());
}

// The user's account books are the fund books and the management books together: 1001 and 1002
// plus 1003.
INSTANTIATE_TEST_SUITE_P(
    Dictionaries, HostDictionary,
    ::testing::ValuesIn(std::vector<DictionaryCase>{
        {"markets",
         u"交易市场"_s,
         {u"1"_s, u"2"_s, u"3"_s, u"52"_s},
         {u"上海"_s, u"深圳"_s, u"国内银行间"_s, u"北交所"_s}},
        {"users", u"用户列表"_s, {u"admin"_s, u"clerk"_s}, {u"管理员"_s, u"业务员"_s}},
        {"usersBooks", u"用户账套"_s, {u"1001"_s, u"1002"_s, u"1003"_s}, {u"成长基金"_s, u"债券基金"_s, u"资管计划"_s}},
        {"fundBooks", u"基金账套"_s, {u"1001"_s, u"1002"_s}, {u"成长基金"_s, u"债券基金"_s}},
        {"managementBooks", u"管理账套"_s, {u"1003"_s}, {u"资管计划"_s}},
    }),
    caseName);

TEST_F(HostLookups, anUnknownDictionaryIsShownAndGivesNothing)
{
    QStringList keys{u"old"_s};
    // The old key must go even though the dictionary is unknown, so a caller is not left with
    // stale entries.
    EXPECT_EQ(fill(u"无此字典"_s, &keys, nullptr), 0);
    EXPECT_TRUE(keys.isEmpty());
    const QList<MsgBoxCall> expected{{u"字典“无此字典”不存在"_s, u"获取字典"_s, 48}};
    EXPECT_EQ(messages.calls(), expected);
}

TEST_F(HostLookups, databaseDateIsTheDatabasesClock)
{
    // Two seconds of slack on either side, so a time cut to whole seconds still lies within the
    // bounds.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    const QDateTime answered = DateTime(databaseDate()).toQDateTime();
    const QDateTime after = QDateTime::currentDateTime().addSecs(2);
    EXPECT_LE(before, answered);
    EXPECT_LE(answered, after);

    // Without a session the function shows a message and falls back to this machine's clock, so
    // the result is still a usable time.
    CloseGatewaySession();
    const QDateTime local = DateTime(databaseDate()).toQDateTime();
    EXPECT_LE(before, local);
    EXPECT_LE(local, QDateTime::currentDateTime().addSecs(2));
    const QList<MsgBoxCall> expected{{u"尚未连接数据库，无法调用业务服务“GetDatabaseDate”"_s, u"获取数据库日期"_s, 48}};
    EXPECT_EQ(messages.calls(), expected);
}
