#pragma once

#include "EntryRules.h"
#include "ServicesGlobal.h"
#include "SqlRowset.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <list>
#include <optional>
#include <string_view>

class QSqlQuery;
class RowStatement;
class SqlDialect;

namespace pugi {
class xml_node;
}

// The table of underwrite entries, described once. The statements, their binds, the
// length checks, the fields of the answers and the demo rows are all built from this
// list: a new column is one line here and a migration that adds it to the table. The
// list answers the key and the columns of the list's description (EntryColumns).
namespace EntryTable {

inline constexpr char kTable[] = "underwrite_trades";

// Who gives a column its value.
enum class Source : quint8 {
    Key,      // the database numbers the entry
    Client,   // the attribute of the save and import texts
    Security, // the entry's security; the import sends it too, to be checked
    Creator,  // who wrote the entry first and when: the database's
    Changer,  // who wrote it last and when: the database's
    Batch,    // the import batch that wrote it; Null for entries saved one by one
    Revision, // 0 when written, one more at every change: the database's
};

// What a client column of a new entry (a save, an import item) becomes when its
// attribute is absent (a number or a code also when it is empty). A change keeps the
// stored value of every attribute it leaves out instead (keepLeftOut).
enum class Absent : quint8 {
    Required,     // refused
    Null,         // stored as Null
    Fallback,     // the column's fallback text
    SecurityName, // the name of the entry's security
};

struct Rule
{
    QString (*code)(qint64) = nullptr; // for an integer column
    bool money = false;                // a money column, read by the money rule
    EntryRules::Money which = EntryRules::Money::Amount;
};

struct Column
{
    std::string_view name;
    FieldType type;
    SqlStorage storage;
    int length; // characters of a text column
    Source source;
    std::string_view attribute; // in the save and import texts
    std::string_view label;     // what a message calls it (UTF-8)
    Absent absent;
    std::string_view fallback;
    Rule rule;
};

using enum FieldType;
using enum Source;
using enum Absent;
inline constexpr SqlStorage Day = SqlStorage::DayNumber;
inline constexpr SqlStorage Stamp = SqlStorage::DateTimeText;
inline constexpr SqlStorage Plain = SqlStorage::Plain;
inline constexpr SqlStorage Money = SqlStorage::Money;
inline constexpr Rule Codes(QString (*check)(qint64))
{
    return Rule{check, false, {}};
}
inline constexpr Rule MoneyOf(EntryRules::Money which)
{
    return Rule{nullptr, true, which};
}

// clang-format off
inline constexpr Column kColumns[] = {
//   name          type      storage length source    attribute label           absent        fallback rule
    {"L_ID",       Integer,  Plain,  0,     Key,      "",       "",             Required,     "",      {}},
    {"l_ztbh",     Integer,  Plain,  0,     Client,   "ztbh",   "账套",         Required,     "",      {}},
    {"d_rq",       DateTime, Day,    0,     Client,   "date",   "日期",         Required,     "",      {}},
    {"l_zqnm",     Integer,  Plain,  0,     Client,   "zqnm",   "证券内码",     Required,     "",      {}},
    {"vc_zqdm",    Text,     Plain,  32,    Security, "zqdm",   "证券代码",     Required,     "",      {}},
    {"vc_zqmc",    Text,     Plain,  100,   Client,   "zqmc",   "证券名称",     SecurityName, "",      {}},
    {"l_sclb",     Integer,  Plain,  0,     Security, "sclb",   "市场",         Required,     "",      Codes(EntryRules::checkMarket)},
    {"l_cxs",      Integer,  Plain,  0,     Client,   "cxs",    "承销商类别",   Required,     "",      Codes(EntryRules::checkRole)},
    {"l_ywlb",     Integer,  Plain,  0,     Client,   "ywlb",   "业务类型",     Required,     "",      Codes(EntryRules::checkBusinessType)},
    {"l_tj",       Integer,  Plain,  0,     Client,   "tj",     "途径",         Required,     "",      Codes(EntryRules::checkChannel)},
    {"l_jsfs",     Integer,  Plain,  0,     Client,   "jsfs",   "交收方式",     Null,         "",      Codes(EntryRules::checkSettlement)},
    {"en_je",      Currency, Money,  0,     Client,   "je",     "金额",         Required,     "",      MoneyOf(EntryRules::Money::Amount)},
    {"en_fy",      Currency, Money,  0,     Client,   "fy",     "费用",         Fallback,     "0",     MoneyOf(EntryRules::Money::Fee)},
    {"l_sl",       Numeric,  Money,  0,     Client,   "sl",     "数量",         Fallback,     "0",     MoneyOf(EntryRules::Money::Quantity)},
    {"vc_jyds",    Text,     Plain,  32,    Client,   "jyds",   "交易对手编号", Fallback,     "-1",    {}},
    {"vc_bfzh",    Text,     Plain,  64,    Client,   "bfzh",   "本方账号",     Fallback,     "",      {}},
    {"vc_memo",    Text,     Plain,  400,   Client,   "memo",   "备注",         Fallback,     "",      {}},
    {"vc_creator", Text,     Plain,  32,    Creator,  "",       "",             Required,     "",      {}},
    {"d_created",  DateTime, Stamp,  0,     Creator,  "",       "",             Required,     "",      {}},
    {"vc_changer", Text,     Plain,  32,    Changer,  "",       "",             Required,     "",      {}},
    {"d_changed",  DateTime, Stamp,  0,     Changer,  "",       "",             Required,     "",      {}},
    {"l_batch",    Integer,  Plain,  0,     Batch,    "",       "",             Null,         "",      {}},
    {"l_revision", Integer,  Plain,  0,     Revision, "",       "",             Required,     "",      {}},
};
// clang-format on

inline constexpr int kColumnCount = int(std::size(kColumns));

constexpr int indexOf(std::string_view name)
{
    for (int i = 0; i < kColumnCount; ++i) {
        if (kColumns[i].name == name)
            return i;
    }
    return -1;
}

// The columns the services treat on their own.
inline constexpr int kKey = indexOf("L_ID");
inline constexpr int kBook = indexOf("l_ztbh");
inline constexpr int kSecurity = indexOf("l_zqnm");
inline constexpr int kCode = indexOf("vc_zqdm");
inline constexpr int kName = indexOf("vc_zqmc");
inline constexpr int kMarket = indexOf("l_sclb");
inline constexpr int kChannel = indexOf("l_tj");
inline constexpr int kCounterparty = indexOf("vc_jyds");
inline constexpr int kOwnAccount = indexOf("vc_bfzh");
inline constexpr int kRevision = indexOf("l_revision");
inline constexpr int kBatch = indexOf("l_batch");
static_assert(kKey >= 0 && kBook >= 0 && kSecurity >= 0 && kCode >= 0 && kName >= 0 && kMarket >= 0
              && kCounterparty >= 0 && kOwnAccount >= 0 && kRevision >= 0 && kBatch >= 0);

// One value of a row as it is bound.
struct Cell
{
    enum class Kind : quint8 { Null, Integer, Money, Text };
    Kind kind = Kind::Null;
    qint64 integer = 0;    // an integer, or money in ten-thousandths
    std::string_view text; // UTF-8 that someone else keeps

    bool isNull() const { return kind == Kind::Null; }
    static Cell of(qint64 value) { return {Kind::Integer, value, {}}; }
    static Cell of(std::string_view utf8) { return {Kind::Text, 0, utf8}; }
    // Money in ten-thousandths: 1 is 0.0001.
    static Cell money(qint64 units) { return {Kind::Money, units, {}}; }
};

using Row = std::array<Cell, kColumnCount>;

// A row with the texts that only it keeps.
struct OwnedRow
{
    Row cells;
    std::list<QByteArray> texts;

    // Keeps `utf8` for as long as the row lives; answers a view of it.
    std::string_view keep(QByteArray utf8);
};

// The text of each column's attribute in an element, by column; null when absent.
using Attributes = std::array<const char *, kColumnCount>;

// The columns a change leaves as they are stored, by column.
using Kept = std::array<bool, kColumnCount>;

// Where a stored entry stands: its book, its security and its revision.
struct Placement
{
    qint64 book = 0;
    qint64 security = 0;
    qint64 revision = 0;
};

// How a refusal names a value: as a parameter of one call, or as an item of an import.
enum class Voice { Parameter, Item };

// Which columns a SELECT reads.
enum class Selection { All, Listed };

// The fields of an answer, and the storage of each, for the columns of `which`.
SERVICES_EXPORT const QList<SqlColumn> &answerColumns(Selection which);
// SELECT of the columns of `which` with the conditions joined by AND, in `order`.
SERVICES_EXPORT QString select(Selection which, const QStringList &conditions, const QString &order = QString());
// The columns an INSERT binds (client, security, batch), in the order of bindInsert.
// The key, the change columns and the revision are the database's (SqlDialect).
SERVICES_EXPORT QStringList insertColumns();
// INSERT of a whole row; with `returningKey` it answers the new key.
SERVICES_EXPORT QString insertStatement(const SqlDialect &dialect, bool returningKey);
// UPDATE of what a change writes (client and security columns but the `kept` ones; the
// database stamps it and counts its revision up) of the entry whose key is bound after
// them; with `atRevision` only while its revision is still the one bound last.
SERVICES_EXPORT QString updateStatement(const SqlDialect &dialect, bool atRevision, const Kept &kept);
SERVICES_EXPORT void bindInsert(RowStatement &statement, const Row &row);
SERVICES_EXPORT void bindUpdate(RowStatement &statement, const Row &row, const Kept &kept, qint64 key,
                                std::optional<qint64> revision);

// Takes the attributes of an element into `attributes`. Raises ServiceError when one
// is given twice.
SERVICES_EXPORT void collect(pugi::xml_node element, Attributes &attributes);
// The client columns from their attributes: each parsed by its type, made what its
// absence gives, and checked by its rule. The security's name stays Null where it
// is to be filled in. Raises ServiceError with the reason, in the voice given.
SERVICES_EXPORT void readClient(const Attributes &attributes, Row &row, Voice voice);
// The SELECT of what a change finds stored of entry `?` (keepLeftOut reads it). It
// locks the row against other writers until the transaction ends, so that the entry
// a change checks is the one it writes.
SERVICES_EXPORT QString storedStatement(const SqlDialect &dialect);
// Completes the attributes of a change by the stored entry that `query` (of
// storedStatement) stands on: each client column the change leaves out gets the text
// of its stored value, as its attribute would carry it, and is set in `kept` (a Null
// stays left out). The texts live as long as `keeper`. Answers where the entry stands.
SERVICES_EXPORT Placement keepLeftOut(const QSqlQuery &query, const SqlDialect &dialect, Attributes &attributes,
                                      Kept &kept, OwnedRow &keeper);
// Every client column as its absence leaves it: the fallback, else Null. Rows made by
// the services themselves start so, and a column they know nothing of gets its due.
SERVICES_EXPORT void setAbsent(Row &row);
// Raises ServiceError for a client text longer than its column.
SERVICES_EXPORT void checkLengths(const Row &row);
// The batch of a new row; none for an entry saved on its own.
SERVICES_EXPORT void markBatch(Row &row, std::optional<qint64> batch);

// The label of a column as a message shows it.
SERVICES_EXPORT QString label(int column);

} // namespace EntryTable
