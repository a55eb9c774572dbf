/*
 * Runs the gateway's service calls over a fresh SQLite database of demo data, and checks the XML
 * helpers and the choice of database around them. The fixture opens a session before each of its
 * tests and closes it afterwards; BussinessMethod takes no session argument and works on that
 * shared one. A call gives back a row count or a negative number, and fills a result variant and
 * an error text. XmlToRecordSet then turns the result, whether a held record set or its rowset
 * XML, into a record set to compare.
 */
#include "BussinessMethod.h"
#include "GatewaySession.h"
#include "XmlEscapeAttr.h"
#include "XmlToRecordSet.h"

#include "CaseName.h"

#include "DataError.h"
#include "DemoData.h"
#include "Session.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of QString,
// the global one. Failed comparisons then show the text in quotes.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// Each test gets its own directory and database file. The directory is a member, so it is removed
// only after TearDown has closed the session on the file in it.
class GatewayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QString error;
        // The new directory holds no file yet, so Create is needed: without it a missing database
        // file is refused.
        ASSERT_TRUE(
            OpenGatewaySession(u"sqlite:"_s + m_dir.filePath(u"gw.sqlite"_s), u"clerk"_s, &error, GatewayOpen::Create))
            << error.toStdString();
        DemoData::load(*CurrentGatewaySession(), u"clerk"_s);
    }
    // GoogleTest runs this even when an assertion in SetUp failed, so it can be reached with no
    // session opened.
    void TearDown() override { CloseGatewaySession(); }

    QTemporaryDir m_dir;
};

// Needs an open session, because today is taken from the database clock. Both ends count, hence 89
// and not 90: with today 2024-03-31 the range starts on 2024-01-02, which makes ninety days.
QString recentListParams()
{
    const QDate today = CurrentGatewaySession()->databaseNow().date();
    return uR"(<Param fundid="1001" ksrq="%1" jsrq="%2" zqnm=""/>)"_s.arg(today.addDays(-89).toString(u"yyyy-MM-dd"_s),
                                                                       today.toString(u"yyyy-MM-dd"_s));
}

TEST_F(GatewayTest, aListResultIsTheRecordSetItselfAndItsTextIsRowsetXml)
{
    // Both outputs start with old content, so the checks show that a successful call replaces the
    // result and empties the error.
    QVariant result = u"left over"_s;
    QString error = u"left over"_s;
    const int n = BussinessMethod(u"UnderwriteTrade_List"_s, recentListParams(), result, error);
    EXPECT_EQ(error, QString());
    ASSERT_GT(n, 0);
    ASSERT_EQ(result.metaType(), QMetaType::fromType<RecordsetPtr>());
    const RecordsetPtr held = result.value<RecordsetPtr>();
    // The cursor belongs to the shared object. With five rows it stands at 5 here, and position 1
    // below shows that XmlToRecordSet moved it back to the first row.
    held->moveLast();
    RecordsetPtr rs;
    EXPECT_TRUE(XmlToRecordSet(result, rs));
    EXPECT_EQ(rs, held);
    EXPECT_EQ(rs->recordCount(), n);
    EXPECT_EQ(rs->absolutePosition(), 1);
    EXPECT_GE(rs->fieldIndex(u"L_ID"), 0);
    EXPECT_GE(rs->fieldIndex(u"vc_jyds"), 0);

    // A caller asking for text gets the rowset XML, in 8-bit or wide characters.
    ASSERT_TRUE(result.canConvert<QByteArray>());
    const QByteArray xml = result.toByteArray();
    EXPECT_TRUE(xml.startsWith("<xml ")) << xml.left(80).toStdString();
    EXPECT_EQ(result.toString(), QString::fromUtf8(xml));
    RecordsetPtr fromText;
    EXPECT_TRUE(XmlToRecordSet(result.toString(), fromText));
    ASSERT_NE(fromText, nullptr);
    EXPECT_EQ(fromText->recordCount(), n);
}

// A service of the lists and its parameters over the demo data.
struct ListService
{
    const char *name;
    QString service;
    QString params; // empty: the entries of the last ninety days
    bool rows;      // the demo data gives it rows
};

// The fixture is a base, so SetUp runs again for every parameter and no case sees another's
// database.
class ListPathsTest : public GatewayTest, public ::testing::WithParamInterface<ListService>
{
};

// The record set handed in process and the one its rowset XML reads back as hold the
// same fields, the same values of the same types, the same Nulls, in the same order.
TEST_P(ListPathsTest, theRecordSetAndItsRowsetXmlGiveTheSameList)
{
    const ListService &c = GetParam();
    QVariant result;
    QString error;
    // The default parameters are built here and not in the table below, since that table is
    // evaluated before any session is open. Zero passes, as some services have no demo rows.
    ASSERT_GE(BussinessMethod(c.service, c.params.isEmpty() ? recentListParams() : c.params, result, error), 0)
        << error.toStdString();
    RecordsetPtr object;
    ASSERT_TRUE(XmlToRecordSet(result, object));
    RecordsetPtr text;
    ASSERT_TRUE(XmlToRecordSet(result.toByteArray(), text));
    // Two separate objects are needed, or the comparison below would check a record set against
    // itself.
    ASSERT_NE(object, text);
    if (c.rows) {
        ASSERT_GT(object->recordCount(), 0);
    }

    // This count and the row count are fatal checks, because the loops index both sets by the
    // bounds of the first.
    ASSERT_EQ(text->fieldCount(), object->fieldCount());
    for (int f = 0; f < object->fieldCount(); ++f)
        EXPECT_EQ(text->field(f), object->field(f)) << object->field(f).name.toStdString();
    ASSERT_EQ(text->recordCount(), object->recordCount());
    int nulls = 0;
    for (qsizetype i = 0; i < object->recordCount(); ++i) {
        // Each set gives its own bookmark for row i, and a bookmark is used only with the set it
        // came from.
        const Bookmark a = object->rowAt(i);
        const Bookmark b = text->rowAt(i);
        for (int f = 0; f < object->fieldCount(); ++f) {
            const std::string where = object->field(f).name.toStdString() + " of row " + std::to_string(i + 1);
            ASSERT_EQ(text->isNullAt(b, f), object->isNullAt(a, f)) << where;
            if (object->isNullAt(a, f)) {
                ++nulls;
                continue;
            }
            EXPECT_EQ(text->cellTypeAt(b, f), object->cellTypeAt(a, f)) << where;
            const QVariant x = object->valueAt(a, f);
            const QVariant y = text->valueAt(b, f);
            // QVariant equality may convert between numeric types, so an int 1 equals a double
            // 1.0. The type is therefore compared on its own.
            EXPECT_EQ(y.metaType(), x.metaType()) << where;
            EXPECT_EQ(y, x) << where << ": " << x.toString().toStdString() << " / " << y.toString().toStdString();
        }
    }
    // Without a Null in the data, the Null comparison above would pass while proving nothing.
    if (c.service == u"UnderwriteTrade_List" || c.service == u"Stock_List") {
        EXPECT_GT(nulls, 0) << "the demo list should hold Nulls";
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryListService, ListPathsTest,
    ::testing::Values(ListService{"entries", u"UnderwriteTrade_List"_s, QString(), true},
                      ListService{"oneEntry", u"UnderwriteTrade_Item"_s, u"<Param id=\"1\"/>"_s, true},
                      ListService{"securities", u"Stock_List"_s, uR"(<param ZQLB="" SCLB=""/>)"_s, true},
                      ListService{"oneSecurity", u"Stock_Info_Item"_s, uR"(<param ItemID="3"/>)"_s, true},
                      ListService{"counterparties", u"GetJyds_List"_s, uR"(<Param dsbh="" lb="1"/>)"_s, true},
                      ListService{"oneCounterparty", u"BondSale_GetJYDS"_s, uR"(<Param jydsid="100001"/>)"_s, true},
                      ListService{"ownAccounts", u"UnderwriteTrade_AccountCode_List"_s,
                                  uR"(<param FundID="1001"/>)"_s, true},
                      ListService{"batches", u"UnderwriteTrade_Batch_List"_s, uR"(<Param ztbh="1001"/>)"_s, false},
                      ListService{"dictionary", u"Dictionary_Items"_s, uR"(<Param name="交易市场"/>)"_s, true},
                      ListService{"books", u"UserBook_List"_s, uR"(<Param BookType="用户账套"/>)"_s, true},
                      ListService{"databaseDate", u"GetDatabaseDate"_s, u"<Param/>"_s, true},
                      ListService{"imported", u"UnderwriteTrade_IsImported"_s,
                                  uR"(<Param ztbh="1001" date="2024-03-05"/>)"_s, false}),
    caseName);

TEST_F(GatewayTest, stockListAnswersTheRecordSetItself)
{
    QVariant result;
    QString error;
    // Both filters are left blank, and rows are still expected.
    const int n = BussinessMethod(u"Stock_List"_s, uR"(<param ZQLB="" SCLB=""/>)"_s, result, error);
    ASSERT_GT(n, 0);
    ASSERT_EQ(result.metaType(), QMetaType::fromType<RecordsetPtr>());
    const RecordsetPtr rs = result.value<RecordsetPtr>();
    EXPECT_EQ(rs->recordCount(), n);
    EXPECT_GE(rs->fieldIndex(u"vc_isin"), 0);
}

TEST_F(GatewayTest, failuresAnswerNegativeWithATextAndClearTheResult)
{
    // A valid value to begin with, so that an invalid result afterwards proves the failing call
    // cleared it.
    QVariant result = u"left over"_s;
    QString error;
    EXPECT_EQ(BussinessMethod(u"NoSuchService"_s, u"<Param/>"_s, result, error), -1);
    EXPECT_EQ(error, u"业务服务“NoSuchService”不存在"_s);
    EXPECT_FALSE(result.isValid());

    result = u"left over"_s;
    // Only the sign is checked here. The error names the user and the account book of the entry,
    // so the refusal comes from the permission check.
    EXPECT_LT(BussinessMethod(u"UnderwriteTrade_Del"_s, u"<Param id=\"1\" />"_s, result, error), 0);
    EXPECT_EQ(error, u"用户“clerk”没有账套1001的删除权限"_s);
    EXPECT_FALSE(result.isValid());

    // TearDown closes once more after this, so closing must stay harmless when no session is open.
    CloseGatewaySession();
    EXPECT_EQ(BussinessMethod(u"Stock_List"_s, u"<param ZQLB=\"\" SCLB=\"\"/>"_s, result, error), -1);
    EXPECT_EQ(error, u"尚未连接数据库，无法调用业务服务“Stock_List”"_s);
}

TEST_F(GatewayTest, aBadDatabaseKeepsTheFormerSession)
{
    // The pointer is kept to show that a failed open leaves the very same session current, not an
    // equal new one.
    Session *before = CurrentGatewaySession();
    QString error;
    EXPECT_FALSE(OpenGatewaySession(u"mysql://x/y"_s, u"clerk"_s, &error));
    EXPECT_EQ(error, u"数据库地址应以sqlite:或postgresql://开头"_s);
    EXPECT_EQ(CurrentGatewaySession(), before);
}

TEST_F(GatewayTest, aMissingDatabaseFileIsNamedAndNotMade)
{
    Session *before = CurrentGatewaySession();
    QTemporaryDir dir;
    const QString path = dir.filePath(u"mistyped/underwrite.sqlite"_s);
    QString error;
    EXPECT_FALSE(OpenGatewaySession(u"sqlite:"_s + path, u"clerk"_s, &error));
    EXPECT_EQ(error, u"数据库文件不存在：%1"_s.arg(path));
    // Looks for the parent folder, which covers the file too: neither may be created by the failed
    // open.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"mistyped"_s)));
    EXPECT_EQ(CurrentGatewaySession(), before);
}

TEST(XmlEscapeAttrTest, refusesWhatXmlCannotCarry)
{
    // The position in the message counts from 1 in whole characters, not UTF-16 units. In the
    // third case the emoji takes two units, so U+001F is the fourth unit but is reported as
    // character 3. The last two cases are surrogates without their partner.
    const std::vector<std::pair<QString, QString>> cases = {
        {u"a"_s + QChar(0) + u"b"_s, u"文本中有XML不能表示的字符U+0000（第2个字符）"_s},
        {u"\u0001"_s, u"文本中有XML不能表示的字符U+0001（第1个字符）"_s},
        {u"😀x\u001F"_s, u"文本中有XML不能表示的字符U+001F（第3个字符）"_s},
        {u"\uFFFF"_s, u"文本中有XML不能表示的字符U+FFFF（第1个字符）"_s},
        {u"a"_s + QChar(0xDC00), u"文本中有XML不能表示的字符U+DC00（第2个字符）"_s},
        {QString(QChar(0xD800)) + u"b"_s, u"文本中有XML不能表示的字符U+D800（第1个字符）"_s},
    };
    for (const auto &[input, expected] : cases) {
        try {
            XmlEscapeAttr(input);
            ADD_FAILURE() << "written: " << input.toStdString();
        } catch (const DataError &e) {
            EXPECT_EQ(e.message(), expected);
        }
    }
    // A proper surrogate pair passes unchanged, unlike the lone halves above.
    EXPECT_EQ(XmlEscapeAttr(u"😀 &"_s), u"😀 &amp;"_s);
}

TEST(XmlToRecordSetTest, noTextMeansNoRowsAndBadTextRaises)
{
    // Starts non-null, so the null checks show that the output is reset when there is no text.
    RecordsetPtr rs = Recordset::empty({});
    EXPECT_FALSE(XmlToRecordSet(QString(), rs));
    EXPECT_EQ(rs, nullptr);
    EXPECT_FALSE(XmlToRecordSet(QByteArray("  "), rs));
    EXPECT_EQ(rs, nullptr);
    EXPECT_THROW(XmlToRecordSet(u"<nonsense/>"_s, rs), DataError);
    EXPECT_THROW(XmlToRecordSet(u"<xml"_s, rs), DataError);
}

TEST(XmlEscapeAttrTest, escapesWhatAnAttributeValueCannotHold)
{
    // The apostrophe stays as it is, so the result fits only attributes in double quotes. Tab,
    // line feed and carriage return become character references, because an XML parser would
    // otherwise normalise them to spaces. Text that already looks escaped is escaped again, so
    // that it reads back unchanged.
    const std::vector<std::pair<QString, QString>> cases = {
        {u"600000"_s, u"600000"_s},
        {u"远洋银行 2024"_s, u"远洋银行 2024"_s},
        {QString(), QString()},
        {u"it's"_s, u"it's"_s},
        {u"A&B"_s, u"A&amp;B"_s},
        {u"<x>"_s, u"&lt;x&gt;"_s},
        {u"say \"hi\""_s, u"say &quot;hi&quot;"_s},
        {u"a\tb\nc\rd"_s, u"a&#9;b&#10;c&#13;d"_s},
        {u"&amp;"_s, u"&amp;amp;"_s},
    };
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(XmlEscapeAttr(input), expected) << input.toStdString();
}

TEST(GatewaySessionTest, theDatabaseComesFromTheOptionThenTheEnvironment)
{
    // The environment is shared by the whole process, so the old value is put back at the end.
    // qgetenv gives a null array for an unset variable, which then stays unset.
    const QByteArray saved = qgetenv("BW_DATABASE");
    qputenv("BW_DATABASE", "sqlite:/tmp/from-env.sqlite");
    EXPECT_EQ(ResolveDatabaseUrl(u"sqlite:/tmp/explicit.sqlite"_s), u"sqlite:/tmp/explicit.sqlite"_s);
    EXPECT_EQ(ResolveDatabaseUrl(QString()), u"sqlite:/tmp/from-env.sqlite"_s);
    qunsetenv("BW_DATABASE");
    EXPECT_EQ(ResolveDatabaseUrl(QString()), u"sqlite:"_s + DefaultDatabaseFile());
    EXPECT_TRUE(DefaultDatabaseFile().endsWith(u"/bwunderwrite/underwrite.sqlite"_s));
    if (!saved.isNull())
        qputenv("BW_DATABASE", saved);
}
