/*
 * Checks how amounts, fees and quantities of underwriting entries are judged, stored and answered.
 * One table of cases sends the same three values through the single save and the import and
 * expects the same verdict from both. Other tests read the table behind the services, where SQLite
 * holds whole ten-thousandths and PostgreSQL holds numerics, and compare texts so that no digit is
 * lost in a double. The last fixture opens a copy of an older database file, which is converted as
 * the session opens, or refused with the file's values left alone.
 */
#include "ServiceFixture.h"
#include "CaseName.h"

#include "Migrations.h"
#include "ServiceError.h"
#include "ServiceRegistry.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <array>
#include <ostream>

using namespace Qt::StringLiterals;

namespace {

// The placeholders are numbered by argument, not by place: %1 is je although fy and sl stand
// before it in the text. Tests reshape the result by replacing literal parts of it, such as the
// date or the opening tag, so a change of that wording would make those replacements do nothing
// without any error.
QString addParams(const QString &je, const QString &fy, const QString &sl)
{
    return uR"(<Param ywlb="4100" ztbh="1001" date="2024-03-05" zqnm="1" zqmc="岚屿银行" fy="%2" sl="%3" je="%1" cxs="1" tj="3" jsfs="1" bfzh="" jyds="-1" memo=""/>)"_s
        .arg(je, fy, sl);
}

// The same entry as one import item, with the date written without dashes and the security code
// spelled out; that code reappears in the refusal text the import gives.
QString importParams(const QString &je, const QString &fy, const QString &sl)
{
    return uR"(<Param ztbh="1001" ><Item date="20240305" zqnm="1" zqdm="600000" zqmc="岚屿银行" sclb="1" cxs="1" ywlb="4100" tj="3" jsfs="1" je="%1" fy="%2" sl="%3" jyds="-1" bfzh="" memo=""/></Param>)"_s
        .arg(je, fy, sl);
}

// The range takes in 5 and 6 March, the two dates under which the listed entries here are saved.
const QString kList = uR"(<Param fundid="1001" ksrq="2024-03-01" jsrq="2024-03-31" zqnm=""/>)"_s;

// The file an older version of the program wrote: amounts and fees in NUMERIC(19,4)
// and quantities in REAL columns, which SQLite keeps as binary floating point. Its
// entries 1 to 4 were saved through UnderwriteTrade_Add (je, fy, sl):
//   1  999999999999.9899, 0, 0 (stored by that version as 999999999999.9897)
//   2  0.003, 0.0001, 1234567.891
//   3  1500000, 12.5, 100
//   4  123456789.1234, 999999999999.99, 999999999999.99
// and a fifth was removed, so the next key is 6.
QString oldFormatFile()
{
    // With the variable unset the path starts at /tests, where the file will normally be missing,
    // and the fixture's SetUp then skips the test instead of failing it.
    return qEnvironmentVariable("BW_SOURCE_DIR") + u"/tests/services/data/entries-before-exact-money.sqlite"_s;
}

// Holds the three values as text, with their storage types joined by commas, so a comparison sees
// each digit and also notices a right value kept in a wrong type.
struct StoredMoney
{
    QString type;
    QString je, fy, sl;

    bool operator==(const StoredMoney &) const = default;
};

// GoogleTest finds this function through the argument's namespace and uses it in failure messages,
// which would otherwise show the struct as raw bytes.
void PrintTo(const StoredMoney &m, std::ostream *os)
{
    *os << QString(m.type + u' ' + m.je + u' ' + m.fy + u' ' + m.sl).toStdString();
}

// What the database itself holds for an entry's money.
StoredMoney storedMoney(Session &s, qint64 id)
{
    const bool sqlite = s.dialect().kind() == DatabaseUrl::Kind::Sqlite;
    // The values are cast to text inside the database, so the driver cannot round them through a
    // double on the way out. SQLite's typeof gives the type of the single stored value, while
    // pg_typeof gives the type of the column expression.
    QSqlQuery q = s.prepare(sqlite ? u"SELECT typeof(en_je) || ',' || typeof(en_fy) || ',' || typeof(l_sl), "
                                     "CAST(en_je AS TEXT), CAST(en_fy AS TEXT), CAST(l_sl AS TEXT) "
                                     "FROM underwrite_trades WHERE L_ID = ?"_s
                                   : u"SELECT pg_typeof(en_je)::text || ',' || pg_typeof(en_fy)::text || ',' || "
                                     "pg_typeof(l_sl)::text, en_je::text, en_fy::text, l_sl::text "
                                     "FROM underwrite_trades WHERE L_ID = ?"_s);
    q.bindValue(0, id);
    Session::exec(q);
    // An unknown key yields four null strings, which match no expected entry, so the caller's
    // comparison fails instead of reading a row that is not there.
    if (!q.next())
        return {};
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
}


} // namespace

struct ValueCase
{
    const char *name;
    QString je, fy, sl;
    QString reason; // empty: accepted
};

class EntryValueRange : public ServiceFixture, public ::testing::WithParamInterface<ValueCase>
{};

// Saving and importing must agree on every case: the save answers the bare reason, and the import
// answers the same reason wrapped in its own sentence.
TEST_P(EntryValueRange, isCheckedAlikeWhenSavedAndWhenImported)
{
    const ValueCase &c = GetParam();
    const Answer added = call(u"UnderwriteTrade_Add"_s, addParams(c.je, c.fy, c.sl));
    EXPECT_EQ(added.error, c.reason);
    const Answer imported = call(u"UnderwriteTrade_Import"_s, importParams(c.je, c.fy, c.sl));
    // For a negative amount the whole text is 第1条导入数据（证券代码600000）不正确：金额应大于0，未导入任何数据: the position
    // of the item, its code, the reason, and the statement that nothing was imported.
    EXPECT_EQ(imported.error, c.reason.isEmpty()
                                  ? QString()
                                  : u"第1条导入数据（证券代码600000）不正确：%1，未导入任何数据"_s.arg(c.reason));
    // An accepted case leaves one row from the save and one from the import; a refused one must
    // leave none from either.
    EXPECT_EQ(countRows(u"underwrite_trades"_s), c.reason.isEmpty() ? 2 : 0);
    // Whatever was kept lists.
    const Answer list = call(u"UnderwriteTrade_List"_s, kList);
    EXPECT_EQ(list.error, QString());
    EXPECT_EQ(list.count(), c.reason.isEmpty() ? 2 : 0);
}

// The limit is 999999999999.99 with at most four decimals; an amount must be above 0, while a fee
// or quantity may be 0. Some cases fix which reason wins: 0.00001 is refused for its decimals, and
// -1e5000 for being negative. Others catch a detour through a double: 1e5000 would become
// infinity, 1e-5000 would become 0 and pass as a fee, and the forty-digit quantity would become
// exactly 1.
INSTANTIATE_TEST_SUITE_P(
    AmountFeeQuantity, EntryValueRange,
    ::testing::Values(
        ValueCase{"LargestAmount", u"999999999999.99"_s, u"0"_s, u"0"_s, QString()},
        ValueCase{"AmountOverTheLargest", u"1000000000000"_s, u"0"_s, u"0"_s, u"金额不能超过999,999,999,999.99"_s},
        ValueCase{"AmountOfAQuadrillion", u"1e15"_s, u"0"_s, u"0"_s, u"金额不能超过999,999,999,999.99"_s},
        ValueCase{"AmountJustOverTheLargest", u"999999999999.991"_s, u"0"_s, u"0"_s,
                  u"金额不能超过999,999,999,999.99"_s},
        ValueCase{"SmallestAmountKept", u"0.0001"_s, u"0"_s, u"0"_s, QString()},
        ValueCase{"AmountOfFiveDecimalsBelowTheUnit", u"0.00001"_s, u"0"_s, u"0"_s, u"金额的小数不能超过四位"_s},
        ValueCase{"AmountOfThreeDecimals", u"0.003"_s, u"0"_s, u"0"_s, QString()},
        ValueCase{"AmountOfFiveDecimals", u"12.34567"_s, u"0"_s, u"0"_s, u"金额的小数不能超过四位"_s},
        ValueCase{"NegativeAmount", u"-5"_s, u"0"_s, u"0"_s, u"金额应大于0"_s},
        ValueCase{"FeeOfFiveDecimals", u"1"_s, u"0.00005"_s, u"0"_s, u"费用的小数不能超过四位"_s},
        ValueCase{"QuantityOfFiveDecimals", u"1"_s, u"0"_s, u"1.00001"_s, u"数量的小数不能超过四位"_s},
        ValueCase{"AmountBeyondADouble", u"1e5000"_s, u"0"_s, u"0"_s, u"金额不能超过999,999,999,999.99"_s},
        ValueCase{"FeeBelowADouble", u"1"_s, u"1e-5000"_s, u"0"_s, u"费用的小数不能超过四位"_s},
        ValueCase{"NegativeQuantityBeyondADouble", u"1"_s, u"0"_s, u"-1e5000"_s, u"数量不能小于0"_s},
        ValueCase{"QuantityOfFortyDigits", u"1"_s, u"0"_s, u"1.000000000000000000000000000000000000001"_s,
                  u"数量的小数不能超过四位"_s},
        ValueCase{"ZeroAmount", u"0"_s, u"0"_s, u"0"_s, u"金额应大于0"_s},
        ValueCase{"LargestFee", u"1"_s, u"999999999999.99"_s, u"0"_s, QString()},
        ValueCase{"FeeOfTenQuadrillion", u"1"_s, u"1e16"_s, u"0"_s, u"费用不能超过999,999,999,999.99"_s},
        ValueCase{"NegativeFee", u"1"_s, u"-0.01"_s, u"0"_s, u"费用不能小于0"_s},
        ValueCase{"LargestQuantity", u"1"_s, u"0"_s, u"999999999999.99"_s, QString()},
        ValueCase{"QuantityOverTheLargest", u"1"_s, u"0"_s, u"1e13"_s, u"数量不能超过999,999,999,999.99"_s},
        ValueCase{"NegativeQuantity", u"1"_s, u"0"_s, u"-5"_s, u"数量不能小于0"_s}),
    caseName);

class StoredValues : public ServiceFixture
{};

// The first row has money that cannot be read and the second has times that cannot be read.
// Neither may make the list or the single answer fail; the bad fields come back as null.
TEST_F(StoredValues, aValueNoAnswerCanHoldStillListsAsNull)
{
    // As another client may have written them before the database stamped its entries
    // itself: the money columns hold ten-thousandths, and a fraction, a text or an
    // infinity there is no amount of ours.
    const QString audit = u"'x', '2024-01-01 00:00:00', 'x', '2024-01-01 00:00:00'"_s;
    // The trigger is dropped first so that the inserts reach the table without it. An INTEGER
    // column in SQLite still keeps 0.5 as a real and 'abc' as text, and the literal 1e400
    // overflows to infinity, so all three bad values are stored as written.
    exec({u"DROP TRIGGER underwrite_trades_stamp_new"_s,
          u"INSERT INTO underwrite_trades (l_ztbh, d_rq, l_zqnm, vc_zqdm, vc_zqmc, l_sclb, l_cxs, l_ywlb, l_tj, "
          "en_je, en_fy, l_sl, vc_jyds, vc_bfzh, vc_memo, vc_creator, d_created, vc_changer, d_changed) VALUES "
          "(1001, 20240305, 1, '600000', '大额', 1, 1, 4100, 3, 0.5, 'abc', 1e400, '-1', '', '', "_s
              + audit + u")"_s,
          u"INSERT INTO underwrite_trades (l_ztbh, d_rq, l_zqnm, vc_zqdm, vc_zqmc, l_sclb, l_cxs, l_ywlb, l_tj, "
          "en_je, en_fy, l_sl, vc_jyds, vc_bfzh, vc_memo, vc_creator, d_created, vc_changer, d_changed) VALUES "
          "(1001, 20240306, 1, '600000', '正常', 1, 1, 4100, 3, 9000000000000000000, 0, 0, '-1', '', '', "
          "'x', 'not a time', 'x', '2024-13-45 99:00:00')"_s});
    const Answer list = call(u"UnderwriteTrade_List"_s, kList);
    ASSERT_EQ(list.error, QString());
    ASSERT_EQ(list.count(), 2);
    // The name pins down which row came first, so that the null checks below look at the damaged
    // entry.
    EXPECT_EQ(list.text(0, "vc_zqmc"), u"大额"_s);
    EXPECT_FALSE(list.value(0, "en_je").isValid());
    EXPECT_FALSE(list.value(0, "en_fy").isValid());
    EXPECT_FALSE(list.value(0, "l_sl").isValid());
    // 9000000000000000000 ten-thousandths still fit a signed 64-bit integer and make
    // 900000000000000. That is far above what a save accepts, yet it is a readable amount and must
    // be listed. It lies below 2^53, so the comparison as a double is exact.
    EXPECT_EQ(list.value(1, "en_je").toDouble(), 900000000000000.0);

    // Asks for the second row, whose creation time is no time at all and whose change time has a
    // month 13.
    const Answer item =
        call(u"UnderwriteTrade_Item"_s, u"<Param id=\"%1\"/>"_s.arg(list.value(1, "L_ID").toLongLong()));
    ASSERT_EQ(item.error, QString());
    EXPECT_FALSE(item.value(0, "d_created").isValid());
    EXPECT_FALSE(item.value(0, "d_changed").isValid());
    // The entry can still be taken away.
    const Answer removed =
        call(u"UnderwriteTrade_Del"_s, u"<Param id=\"%1\" />"_s.arg(list.value(0, "L_ID").toLongLong()));
    EXPECT_EQ(removed.error, QString());
    EXPECT_EQ(removed.code, 1);
}

// Runs against both backends, so each expected value is given twice: once in ten-thousandths for
// SQLite and once as decimal text for PostgreSQL.
class ExactMoney : public BackendFixture
{
protected:
    // The stored texts an entry of those values has on this database.
    StoredMoney expected(const QString &jeUnits, const QString &je, const QString &fyUnits, const QString &fy,
                         const QString &slUnits, const QString &sl) const
    {
        // One unit is 0.0001, so 0.003 is expected as 30 and 1234567.891 as 12345678910.
        if (backend() == Backend::Sqlite)
            return {u"integer,integer,integer"_s, jeUnits, fyUnits, slUnits};
        // The numeric columns print all four decimals, so 0.003 is expected as 0.0030.
        return {u"numeric,numeric,numeric"_s, je, fy, sl};
    }
};

TEST_P(ExactMoney, isStoredAndAnsweredDigitForDigitWhenSavedImportedAndChanged)
{
    // Doubles just below 10^12 lie about 0.00012 apart, wider than the smallest step of 0.0001, so
    // this amount shows up any path that goes through a double.
    const qint64 id = addEntry(addParams(u"999999999999.9899"_s, u"0.0001"_s, u"1234567.891"_s));
    EXPECT_EQ(storedMoney(owner(), id), expected(u"9999999999999899"_s, u"999999999999.9899"_s, u"1"_s, u"0.0001"_s,
                                                 u"12345678910"_s, u"1234567.8910"_s));

    const Answer item = call(u"UnderwriteTrade_Item"_s, u"<Param id=\"%1\"/>"_s.arg(id));
    ASSERT_EQ(item.count(), 1);
    // Answers drop the trailing zeros on both backends: the quantity stored as 1234567.8910 comes
    // back as 1234567.891.
    EXPECT_EQ(item.text(0, "en_je"), u"999999999999.9899"_s);
    EXPECT_EQ(item.text(0, "en_fy"), u"0.0001"_s);
    EXPECT_EQ(item.text(0, "l_sl"), u"1234567.891"_s);

    // Through the bulk path: SQLite's own statement, PostgreSQL's COPY.
    const Answer imported =
        call(u"UnderwriteTrade_Import"_s, importParams(u"0.003"_s, u"999999999999.99"_s, u"999999999999.9899"_s).replace(u"20240305"_s, u"20240306"_s));
    ASSERT_EQ(imported.error, QString());
    // The import brought a single item, so the highest key belongs to its entry.
    const qint64 importedId = scalar(u"SELECT MAX(L_ID) FROM underwrite_trades"_s).toLongLong();
    EXPECT_EQ(storedMoney(owner(), importedId),
              expected(u"30"_s, u"0.0030"_s, u"9999999999999900"_s, u"999999999999.9900"_s, u"9999999999999899"_s,
                       u"999999999999.9899"_s));

    const Answer list = call(u"UnderwriteTrade_List"_s, kList);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.text(0, "en_je"), u"999999999999.9899"_s);
    EXPECT_EQ(list.text(0, "l_sl"), u"1234567.891"_s);
    EXPECT_EQ(list.text(1, "en_je"), u"0.003"_s);
    EXPECT_EQ(list.text(1, "en_fy"), u"999999999999.99"_s);
    EXPECT_EQ(list.text(1, "l_sl"), u"999999999999.9899"_s);

    // A change binds through the update.
    const Answer changed = call(u"UnderwriteTrade_Edit"_s, addParams(u"0.0001"_s, u"123.4567"_s, u"0.003"_s)
                                                              .replace(u"<Param"_s, u"<Param id=\"%1\""_s.arg(id)));
    // The edit request is an add request with an id attribute spliced into its opening tag.
    ASSERT_EQ(changed.error, QString());
    const Answer again = call(u"UnderwriteTrade_Item"_s, u"<Param id=\"%1\"/>"_s.arg(id));
    EXPECT_EQ(again.text(0, "en_je"), u"0.0001"_s);
    EXPECT_EQ(again.text(0, "en_fy"), u"123.4567"_s);
    EXPECT_EQ(again.text(0, "l_sl"), u"0.003"_s);
}

INSTANTIATE_ON_BOTH_BACKENDS(ExactMoney);

// Gives each test its own copy of the older file, because opening a session on it converts it in
// place.
class OldFormatFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so a missing file does not show
        // up as a failure.
        if (!QFile::exists(oldFormatFile()))
            GTEST_SKIP() << "the old-format database is missing: " << oldFormatFile().toStdString();
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QFile::copy(oldFormatFile(), file()));
        // QFile::copy carries the permissions over as well, and a read-only source would leave a
        // copy that neither rawExec nor the conversion could write to.
        QFile::setPermissions(file(), QFile::ReadOwner | QFile::WriteOwner);
    }

    QString file() const { return m_dir.filePath(u"old.sqlite"_s); }
    DatabaseUrl url() const { return DatabaseUrl::parse(u"sqlite:"_s + file()); }

    // Runs statements on the file without the services (and without their migrations).
    void rawExec(const QString &sql)
    {
        {
            // The inner block destroys the query and the connection object before removeDatabase
            // runs; Qt warns of a connection still in use when either is alive at that point.
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"raw"_s);
            db.setDatabaseName(file());
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
        }
        QSqlDatabase::removeDatabase(u"raw"_s);
    }

    // Owns the copy and any database created beside it, and deletes them when the test ends.
    QTemporaryDir m_dir;
};

TEST_F(OldFormatFile, isConvertedToExactColumnsKeepingEveryValueAndKey)
{
    // Opening the session is what runs the migrations; nothing else is called before the version
    // is compared.
    Session s(url(), u"admin"_s);
    EXPECT_EQ(Migrations::currentVersion(s), Migrations::latestVersion());

    // Reads the declared column types, while storedMoney below reads the type of each stored
    // value. Sorting by name puts en_fy before en_je.
    QSqlQuery columns = s.prepare(u"SELECT name, type FROM pragma_table_info('underwrite_trades') "
                                  "WHERE name IN ('en_je', 'en_fy', 'l_sl') ORDER BY name"_s);
    Session::exec(columns);
    QStringList types;
    while (columns.next())
        types << columns.value(0).toString() + u' ' + columns.value(1).toString();
    EXPECT_EQ(types, (QStringList{u"en_fy INTEGER"_s, u"en_je INTEGER"_s, u"l_sl INTEGER"_s}));

    // Each row is je, fy, sl in ten-thousandths, so the fee 12.5 becomes 125000 and the quantity
    // 100 becomes 1000000. The first entry keeps the 9897 its file held: the conversion preserves
    // what was stored, not what was once typed.
    const std::vector<std::array<QString, 4>> want = {
        {u"integer,integer,integer"_s, u"9999999999999897"_s, u"0"_s, u"0"_s},
        {u"integer,integer,integer"_s, u"30"_s, u"1"_s, u"12345678910"_s},
        {u"integer,integer,integer"_s, u"15000000000"_s, u"125000"_s, u"1000000"_s},
        {u"integer,integer,integer"_s, u"1234567891234"_s, u"9999999999999900"_s, u"9999999999999900"_s},
    };
    for (qint64 id = 1; id <= 4; ++id) {
        const std::array<QString, 4> &w = want[size_t(id - 1)];
        EXPECT_EQ(storedMoney(s, id), (StoredMoney{w[0], w[1], w[2], w[3]})) << "entry " << id;
    }

    // The table's indexes and triggers are those of a database made new, and no key is
    // given twice.
    const auto dependents = [](Session &session) {
        // Compares the SQL text too, so an index or trigger recreated with a different definition
        // is noticed, not just one that is absent.
        QSqlQuery q = session.prepare(u"SELECT type || ' ' || name || ': ' || sql FROM sqlite_master "
                                      "WHERE tbl_name = 'underwrite_trades' AND type <> 'table' ORDER BY name"_s);
        Session::exec(q);
        QStringList list;
        while (q.next())
            list << q.value(0).toString();
        return list;
    };
    Session fresh(DatabaseUrl::parse(u"sqlite:"_s + m_dir.filePath(u"new.sqlite"_s)), u"admin"_s, Session::Open::Create);
    const QStringList made = dependents(fresh);
    // Without this check two empty lists would count as equal and the comparison below would prove
    // nothing.
    EXPECT_TRUE(made.join(u'\n').contains(u"index underwrite_trades_book_date"_s)) << made.join(u'\n').toStdString();
    EXPECT_EQ(dependents(s), made);
    RecordsetPtr rows;
    QString error;
    // This fixture does not derive from ServiceFixture, so the service is run directly on the
    // converted session; its result is the key of the new entry.
    const int key = ServiceRegistry::standard().run(
        s, u"UnderwriteTrade_Add"_s,
        addParams(u"1"_s, u"0"_s, u"0"_s).replace(u"2024-03-05"_s, u"2026-12-06"_s), rows, error);
    EXPECT_EQ(error, QString());
    // The highest key left in the file is 4, so counting on from the rows would give 5 again, the
    // key of the removed entry. The answer 6 shows that the key counter survived the conversion.
    EXPECT_EQ(key, 6);
}

TEST_F(OldFormatFile, withAValueOfMoreThanFourDecimalsIsLeftAsItWasAndSaysWhichOne)
{
    // 0.12345 is 1234.5 ten-thousandths, which no whole number can hold. It is written past the
    // services, since opening a session first would already have converted the file.
    rawExec(u"UPDATE underwrite_trades SET l_sl = 0.12345 WHERE L_ID = 3"_s);
    try {
        Session s(url(), u"admin"_s);
        // Reached only if the constructor did not throw.
        FAIL() << "the file was converted";
    } catch (const ServiceError &e) {
        // The message has to name the entry's key, the field and the value, so that the user can
        // find and correct it.
        EXPECT_TRUE(e.message().contains(u"条目3的数量“0.12345”"_s)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(u"最多保留四位小数"_s)) << e.message().toStdString();
    }
    {
        // Looks through a plain connection, because a session would try the conversion again.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"check"_s);
        db.setDatabaseName(file());
        ASSERT_TRUE(db.open());
        QSqlQuery types(db);
        // One row gathers the stored type and value of the odd quantity, the declared type of the
        // amount column and the highest migration step recorded.
        ASSERT_TRUE(types.exec(u"SELECT typeof(l_sl), l_sl, (SELECT type FROM pragma_table_info('underwrite_trades') "
                               "WHERE name = 'en_je'), (SELECT MAX(l_version) FROM schema_migrations) "
                               "FROM underwrite_trades WHERE L_ID = 3"_s));
        ASSERT_TRUE(types.next());
        EXPECT_EQ(types.value(0).toString(), u"real"_s);
        EXPECT_EQ(types.value(1).toDouble(), 0.12345);
        // The amount column held nothing wrong, yet it keeps its old type too: the table is
        // converted as a whole or not at all.
        EXPECT_EQ(types.value(2).toString(), u"NUMERIC(19,4)"_s);
        // The steps before this one stand; this one and those after it wait for the value.
        EXPECT_LT(types.value(3).toInt(), Migrations::latestVersion());
    }
    // Comes after the block above for the same reason as in rawExec: the query and connection must
    // be gone first.
    QSqlDatabase::removeDatabase(u"check"_s);
}
