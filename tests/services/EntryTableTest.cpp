/*
 * Checks that the description of the entry table in EntryTable::kColumns agrees with the real
 * table and with what the services store. The schema test compares names and text lengths with
 * SQLite's own answer; the parameterised tests then send values through a save and through an
 * import and read back the columns. Both ways share one set of defaults: importParams() reshapes
 * the text that saveParams() builds, so a case names just the attribute it changes. The last test
 * needs no database and looks at a row before any attribute is read.
 */
#include "ServiceFixture.h"

#include "EntryTable.h"
#include "CaseName.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <map>

using namespace Qt::StringLiterals;

namespace {

QString latin1(std::string_view text)
{
    // A string_view need not end in a zero byte, so its length is passed along.
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// A save of the editor with every optional band filled; `changes` replaces attributes.
QString saveParams(const std::map<QString, QString> &changes = {})
{
    // A list of pairs and not a map, so the attributes keep this order. Values are written into
    // the XML as they are and must be escaped by the caller.
    const std::vector<std::pair<QString, QString>> defaults = {
        {u"ywlb"_s, u"4100"_s}, {u"ztbh"_s, u"1001"_s}, {u"date"_s, u"2024-03-05"_s},
        {u"zqnm"_s, u"1"_s},    {u"zqmc"_s, u"名称"_s}, {u"fy"_s, u"1"_s},
        {u"sl"_s, u"2"_s},      {u"je"_s, u"3"_s},      {u"cxs"_s, u"1"_s},
        {u"tj"_s, u"3"_s},      {u"jsfs"_s, u"1"_s},    {u"bfzh"_s, u""_s},
        {u"jyds"_s, u"-1"_s},   {u"memo"_s, u""_s}};
    QString text = u"<Param"_s;
    // A copy from which each change is struck once it has replaced its default. What is left has
    // no default, such as zqdm of an import, and is appended at the end, so no attribute appears
    // twice, which XML forbids.
    std::map<QString, QString> rest = changes;
    for (const auto &[name, value] : defaults) {
        const auto it = rest.find(name);
        text += u' ' + name + u"=\""_s + (it != rest.end() ? it->second : value) + u'"';
        if (it != rest.end())
            rest.erase(it);
    }
    for (const auto &[name, value] : rest)
        text += u' ' + name + u"=\""_s + value + u'"';
    return text + u"/>"_s;
}

// The same entry as one item of an import into book `book`.
QString importParams(const std::map<QString, QString> &changes = {}, const QString &book = u"1001"_s)
{
    // An import item needs the code and the market besides the security's id, and its date is
    // written without dashes. Changes of the caller come afterwards and win over these.
    std::map<QString, QString> item = {{u"zqdm"_s, u"600000"_s}, {u"sclb"_s, u"1"_s}, {u"date"_s, u"20240305"_s}};
    for (const auto &[name, value] : changes)
        item[name] = value;
    // The defaults describe security 1. A case that changes zqnm means security 2, whose code and
    // market must change with it or the item would contradict itself. A caller that sets zqdm
    // keeps its own values.
    if (changes.contains(u"zqnm"_s) && !changes.contains(u"zqdm"_s)) {
        item[u"zqdm"_s] = u"000001"_s;
        item[u"sclb"_s] = u"2"_s;
    }
    QString text = saveParams(item);
    // An item carries no book: the book stands once, on the Param around the items, so the
    // attribute taken over from the save is cut out. The text is joined after arg(), so percent
    // signs in it stay untouched.
    text.replace(u"<Param"_s, u"<Item"_s).replace(QRegularExpression(u" ztbh=\"[^\"]*\""_s), QString());
    return u"<Param ztbh=\"%1\" >"_s.arg(book) + text + u"</Param>"_s;
}

} // namespace

class EntryTableTest : public ServiceFixture
{};

TEST_F(EntryTableTest, theDescriptionHoldsEveryColumnOfTheTableWithItsLength)
{
    QSqlQuery q = session().prepare(u"PRAGMA table_info(underwrite_trades)"_s);
    Session::exec(q);
    std::map<QString, QString> declared;
    // In the answer of table_info, column 1 is the name and column 2 the declared type.
    while (q.next())
        declared[q.value(1).toString()] = q.value(2).toString();
    std::map<QString, QString> described;
    for (const EntryTable::Column &c : EntryTable::kColumns) {
        const auto it = declared.find(latin1(c.name));
        // A described column that the table lacks stays in the map under a marker, so the
        // comparison of sizes at the end notices it.
        described[latin1(c.name)] = it == declared.end() ? u"(not in the table)"_s : it->second;
        if (c.type == FieldType::Text && it != declared.end()) {
            EXPECT_EQ(it->second, u"VARCHAR(%1)"_s.arg(c.length)) << c.name;
        }
    }
    for (const auto &[name, type] : declared)
        EXPECT_TRUE(described.count(name)) << name.toStdString() << " is in the table but not described";
    // Each column of the table was found in the description; with equal sizes the description
    // cannot hold one more.
    EXPECT_EQ(described.size(), declared.size());
}

struct ClientValue
{
    const char *name;
    QString attribute;
    QString value;
    QString column;
    QString stored; // the text of the stored column; "<null>" for Null
    // Set when one attribute decides a second column too, as the security's id does for its code.
    // Left empty, the second check is skipped.
    QString alsoColumn = QString();
    QString alsoStored = QString();
};

class ClientAttribute : public EntryTableTest, public ::testing::WithParamInterface<ClientValue>
{
protected:
    // Reads the entry back through the service. A failed ASSERT leaves just this helper, not the
    // test that called it.
    void expectStored(qint64 id)
    {
        const ClientValue &c = GetParam();
        const Answer a = call(u"UnderwriteTrade_Item"_s, u"<Param id=\"%1\"/>"_s.arg(id));
        ASSERT_EQ(a.count(), 1);
        const QVariant value = a.value(0, c.column.toLatin1().constData());
        // An invalid value stands for Null and is shown as "<null>", which keeps a missing
        // settlement apart from an empty memo: both would otherwise read as an empty text.
        EXPECT_EQ(value.isValid() ? a.text(0, c.column.toLatin1().constData()) : u"<null>"_s, c.stored);
        if (!c.alsoColumn.isEmpty()) {
            EXPECT_EQ(a.text(0, c.alsoColumn.toLatin1().constData()), c.alsoStored);
        }
    }
};

TEST_P(ClientAttribute, landsInItsColumnWhenSavedAndWhenImported)
{
    const ClientValue &c = GetParam();
    expectStored(addEntry(saveParams({{c.attribute, c.value}})));

    // importParams() cuts ztbh out of the item, so the case about the book has to hand its value
    // over as the book of the whole import.
    const QString book = c.attribute == u"ztbh"_s ? c.value : u"1001"_s;
    const Answer imported = call(u"UnderwriteTrade_Import"_s, importParams({{c.attribute, c.value}}, book));
    ASSERT_EQ(imported.error, QString());
    ASSERT_EQ(imported.code, 1);
    // The entry just imported has the highest id, as the saved one came before it.
    expectStored(scalar(u"SELECT MAX(L_ID) FROM underwrite_trades"_s).toLongLong());
}

// In ten-thousandths 999999999999.9899 is 9999999999999899, an odd number above 2^53 that a double
// cannot hold: an amount scaled through one would come back changed. The line break in the memo is
// written as &#10; because an XML parser turns a bare one in an attribute into a space.
INSTANTIATE_TEST_SUITE_P(
    EntryColumns, ClientAttribute,
    ::testing::Values(ClientValue{"Book", u"ztbh"_s, u"1002"_s, u"l_ztbh"_s, u"1002"_s},
                      ClientValue{"Date", u"date"_s, u"2024-12-31"_s, u"d_rq"_s, u"2024-12-31 00:00:00"_s},
                      ClientValue{"Security", u"zqnm"_s, u"2"_s, u"l_zqnm"_s, u"2"_s, u"vc_zqdm"_s, u"000001"_s},
                      ClientValue{"Name", u"zqmc"_s, u"别名 &amp; 简称"_s, u"vc_zqmc"_s, u"别名 & 简称"_s},
                      ClientValue{"Role", u"cxs"_s, u"3"_s, u"l_cxs"_s, u"3"_s},
                      ClientValue{"BusinessType", u"ywlb"_s, u"4107"_s, u"l_ywlb"_s, u"4107"_s},
                      ClientValue{"Channel", u"tj"_s, u"2"_s, u"l_tj"_s, u"2"_s},
                      ClientValue{"Settlement", u"jsfs"_s, u"4"_s, u"l_jsfs"_s, u"4"_s},
                      ClientValue{"NoSettlement", u"jsfs"_s, u""_s, u"l_jsfs"_s, u"<null>"_s},
                      ClientValue{"Amount", u"je"_s, u"12.3456"_s, u"en_je"_s, u"12.3456"_s},
                      ClientValue{"AmountOfSixteenDigits", u"je"_s, u"999999999999.9899"_s, u"en_je"_s,
                                  u"999999999999.9899"_s},
                      ClientValue{"AmountOfThreeDecimals", u"je"_s, u"0.003"_s, u"en_je"_s, u"0.003"_s},
                      ClientValue{"Fee", u"fy"_s, u"0.5"_s, u"en_fy"_s, u"0.5"_s},
                      ClientValue{"Quantity", u"sl"_s, u"77"_s, u"l_sl"_s, u"77"_s},
                      ClientValue{"QuantityOfThreeDecimals", u"sl"_s, u"1234567.891"_s, u"l_sl"_s, u"1234567.891"_s},
                      ClientValue{"QuantityOfSixteenDigits", u"sl"_s, u"999999999999.9899"_s, u"l_sl"_s,
                                  u"999999999999.9899"_s},
                      ClientValue{"Counterparty", u"jyds"_s, u"100002"_s, u"vc_jyds"_s, u"100002"_s},
                      ClientValue{"OwnAccount", u"bfzh"_s, u"B881001001"_s, u"vc_bfzh"_s, u"B881001001"_s},
                      ClientValue{"Memo", u"memo"_s, u"备注&#10;第二行"_s, u"vc_memo"_s, u"备注\n第二行"_s},
                      ClientValue{"EmptyMemoIsNotNull", u"memo"_s, u""_s, u"vc_memo"_s, u""_s}),
    caseName);

// A new entry starts at revision 0 without a batch, and each of the two changes adds 1. The memo
// differs every time, so each is a real change.
TEST_F(EntryTableTest, changesCountTheRevisionUpAndKeepTheCreator)
{
    const qint64 id = addEntry(saveParams());
    EXPECT_EQ(scalar(u"SELECT l_revision FROM underwrite_trades WHERE L_ID = %1"_s.arg(id)).toLongLong(), 0);
    EXPECT_TRUE(scalar(u"SELECT l_batch FROM underwrite_trades WHERE L_ID = %1"_s.arg(id)).isNull());
    for (int n = 1; n <= 2; ++n) {
        // The id is put into the finished text, which turns the save into a change of that entry.
        // Another user makes it, so creator and changer can be told apart at the end.
        const Answer e =
            call(u"UnderwriteTrade_Edit"_s,
                 saveParams({{u"memo"_s, u"第%1次"_s.arg(n)}}).replace(u"<Param"_s, u"<Param id=\"%1\""_s.arg(id)),
                 u"clerk"_s);
        ASSERT_EQ(e.error, QString());
        EXPECT_EQ(scalar(u"SELECT l_revision FROM underwrite_trades WHERE L_ID = %1"_s.arg(id)).toLongLong(), n);
    }
    EXPECT_EQ(scalar(u"SELECT vc_creator || '/' || vc_changer FROM underwrite_trades"_s).toString(), u"admin/clerk"_s);
}

struct TooLong
{
    const char *name;
    // The index into EntryTable::kColumns, from which the test takes the attribute, the length and
    // the label.
    int column;
};

// Every text the client sends, at its column's length and one character more.
class TextLength : public EntryTableTest, public ::testing::WithParamInterface<TooLong>
{};

TEST_P(TextLength, isKeptUpToItsColumnAndRefusedBeyond)
{
    const EntryTable::Column &c = EntryTable::kColumns[GetParam().column];
    const QString attribute = latin1(c.attribute);
    // The length counts characters, not bytes: 测 takes three bytes in UTF-8, so a limit applied to
    // bytes would refuse this text at a third of its column.
    const QString fits(c.length, u'测');
    const QString over = fits + u'测';
    // Texts the database checks against its lists must be there to be accepted.
    exec({u"INSERT INTO counterparties VALUES ('%1', '长编号', 1, 't', 't', 't', 't')"_s.arg(fits),
          u"INSERT INTO own_accounts VALUES (1001, '%1', '长账号', 't', 't', 't', 't')"_s.arg(fits)});
    const QString label = EntryTable::label(GetParam().column);

    EXPECT_GT(addEntry(saveParams({{attribute, fits}})), 0);
    const Answer added = call(u"UnderwriteTrade_Add"_s, saveParams({{attribute, over}}));
    EXPECT_EQ(added.error, u"%1不能超过%2个字符"_s.arg(label).arg(c.length));

    EXPECT_EQ(call(u"UnderwriteTrade_Import"_s, importParams({{attribute, fits}})).code, 1);
    const Answer imported = call(u"UnderwriteTrade_Import"_s, importParams({{attribute, over}}));
    EXPECT_EQ(imported.error,
              u"第1条导入数据（证券代码600000）不正确：%1不能超过%2个字符，未导入任何数据"_s.arg(label).arg(c.length));
    // One saved and one imported entry, both of the fitting length; the two refused ones wrote
    // nothing.
    EXPECT_EQ(countRows(u"underwrite_trades"_s), 2);
}

// The cases come from the description itself, so a text column the client sends is tested as soon
// as it is described.
std::vector<TooLong> clientTexts()
{
    std::vector<TooLong> list;
    for (int i = 0; i < EntryTable::kColumnCount; ++i) {
        const EntryTable::Column &c = EntryTable::kColumns[i];
        // The name is kept as a plain pointer into the table, so the views there must end in a
        // zero byte, as views of string literals do.
        if (c.source == EntryTable::Source::Client && c.type == FieldType::Text)
            list.push_back({c.name.data(), i});
    }
    return list;
}

INSTANTIATE_TEST_SUITE_P(ClientTexts, TextLength, ::testing::ValuesIn(clientTexts()), caseName);

TEST(EntryTableRows, startAsTheirAbsenceLeavesEveryClientColumn)
{
    EntryTable::Row row;
    // Two columns are filled beforehand, so the test shows that setAbsent() overwrites old values:
    // the 7 must become 0 and the 2 must become Null.
    row[size_t(EntryTable::indexOf("en_fy"))] = EntryTable::Cell::of(qint64(7));
    row[size_t(EntryTable::indexOf("l_jsfs"))] = EntryTable::Cell::of(qint64(2));
    EntryTable::setAbsent(row);
    for (int i = 0; i < EntryTable::kColumnCount; ++i) {
        const EntryTable::Column &c = EntryTable::kColumns[i];
        if (c.source != EntryTable::Client)
            continue;
        const EntryTable::Cell &cell = row[size_t(i)];
        // A column with a fallback must hold a value, while the others must be Null.
        EXPECT_EQ(cell.isNull(), c.absent != EntryTable::Fallback) << c.name;
    }
    // The fee's fallback is an amount of zero and not a bare integer, although the cell held one
    // before.
    EXPECT_EQ(int(row[size_t(EntryTable::indexOf("en_fy"))].kind), int(EntryTable::Cell::Kind::Money));
    EXPECT_EQ(row[size_t(EntryTable::indexOf("en_fy"))].integer, 0);
    EXPECT_EQ(row[size_t(EntryTable::indexOf("vc_jyds"))].text, std::string_view("-1"));
    // Together with the loop above this tells an empty text from Null: the memo's cell holds a
    // text of length 0 if its column has a fallback.
    EXPECT_EQ(row[size_t(EntryTable::indexOf("vc_memo"))].text, std::string_view());
    EXPECT_TRUE(row[size_t(EntryTable::indexOf("l_jsfs"))].isNull());
}
