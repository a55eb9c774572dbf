#include "EntryTable.h"

#include "EntryColumns.h"
#include "RowStatement.h"
#include "ServiceError.h"
#include "ServiceParams.h"
#include "SqlDialect.h"

#include "Decimal.h"

#include <QSqlQuery>

#include <pugixml.hpp>

#include <array>
#include <cstring>

using namespace Qt::StringLiterals;

namespace EntryTable {

namespace {

QString nameOf(int column)
{
    return QString::fromLatin1(kColumns[column].name.data(), qsizetype(kColumns[column].name.size()));
}

QString attributeOf(int column)
{
    return QString::fromLatin1(kColumns[column].attribute.data(), qsizetype(kColumns[column].attribute.size()));
}

// The list answers the key, the columns of the list's description and the revision
// (hidden: a delete sends it).
constexpr bool listed(const Column &c)
{
    return c.source == Key || c.source == Revision || EntryColumns::IsListed(c.name);
}

// Every column the list shows is one of the table.
static_assert([] {
    int found = 0;
    for (const Column &c : kColumns)
        found += EntryColumns::IsListed(c.name);
    return found == int(std::size(EntryColumns::kListColumns));
}());

// What a write binds: the change columns and the revision are the database's.
bool written(const Column &c)
{
    return c.source == Client || c.source == Security || c.source == Batch;
}

bool changed(const Column &c)
{
    return c.source == Client || c.source == Security;
}

// The change columns as a statement on this database names them, with their values.
QStringList stampsOf(const SqlDialect &dialect, bool creator)
{
    QStringList stamps;
    if (!dialect.stampsInStatements())
        return stamps;
    for (int i = 0; i < kColumnCount; ++i) {
        const Column &c = kColumns[i];
        if (c.source == Changer || (creator && c.source == Creator))
            stamps.append(nameOf(i) + u'\t' + (c.type == Text ? dialect.userStamp() : dialect.timeStamp()));
    }
    return stamps;
}

QList<SqlColumn> sqlColumns(Selection which)
{
    QList<SqlColumn> list;
    for (const Column &c : kColumns) {
        if (which == Selection::Listed && !listed(c))
            continue;
        FieldDef field;
        field.name = QString::fromLatin1(c.name.data(), qsizetype(c.name.size()));
        field.type = c.type;
        field.size = c.length;
        field.key = c.source == Key;
        if (c.type == Numeric) {
            // What the money columns hold: NUMERIC(19,4).
            field.precision = 19;
            field.scale = 4;
        }
        // The list carries each row's revision for a delete to send, as no field of
        // the screen's.
        field.hidden = which == Selection::Listed && c.source == Revision;
        list.append({field, c.storage});
    }
    return list;
}

QString columnList(Selection which)
{
    QStringList names;
    for (int i = 0; i < kColumnCount; ++i) {
        if (which == Selection::All || listed(kColumns[i]))
            names.append(nameOf(i));
    }
    return names.join(u", "_s);
}

void bind(RowStatement &statement, int position, const Cell &cell)
{
    switch (cell.kind) {
    case Cell::Kind::Null: statement.bindNull(position); break;
    case Cell::Kind::Integer: statement.bindInt(position, cell.integer); break;
    case Cell::Kind::Money: statement.bindMoney(position, cell.integer); break;
    case Cell::Kind::Text: statement.bindText(position, cell.text); break;
    }
}

// The texts of one refusal in each voice.
struct Refusal
{
    static ServiceError missing(int column, Voice voice)
    {
        return ServiceError(prefix(voice) + u"缺少属性“%1”"_s.arg(attributeOf(column)), attributeOf(column));
    }
    static ServiceError notA(int column, const char *text, Voice voice)
    {
        return ServiceError(notAText(column, text, voice), attributeOf(column));
    }
    static QString notAText(int column, const char *text, Voice voice)
    {
        const QString value = ServiceError::excerpt(std::string_view(text));
        switch (kColumns[column].type) {
        case Integer: return prefix(voice) + u"“%1”的值“%2”不是整数"_s.arg(attributeOf(column), value);
        case DateTime:
            if (voice == Voice::Item)
                return u"日期“%1”不正确"_s.arg(value);
            return prefix(voice) + u"“%1”的值“%2”不是有效日期"_s.arg(attributeOf(column), value);
        default: return prefix(voice) + u"“%1”的值“%2”不是数字"_s.arg(attributeOf(column), value);
        }
    }
    static QString prefix(Voice voice) { return voice == Voice::Parameter ? u"参数"_s : QString(); }
};

// The cell a text gives in a column of that type, checked by the money rule for a
// money column; false when it does not parse. Raises ServiceError when the rule
// refuses the value.
bool parse(int column, std::string_view text, Cell &cell)
{
    const Column &c = kColumns[column];
    if (c.rule.money) {
        qint64 units = 0;
        bool isNumber = false;
        const QString reason = EntryRules::readMoney(c.rule.which, text, units, isNumber);
        if (!isNumber)
            return false;
        if (!reason.isEmpty())
            throw ServiceError(reason, attributeOf(column));
        cell = Cell::money(units);
        return true;
    }
    switch (c.type) {
    case Integer:
        if (const auto v = ServiceParams::parseInteger(text)) {
            cell = Cell::of(*v);
            return true;
        }
        return false;
    case DateTime:
        if (const auto v = ServiceParams::parseDate(text)) {
            cell = Cell::of(qint64(SqlRowset::dayNumber(*v)));
            return true;
        }
        return false;
    default: cell = Cell::of(text); return true;
    }
}

// The columns an attribute names, and those the client fills, found once.
struct Named
{
    const char *attribute; // the literal of the description
    int column;
};

constexpr int kNamedCount = [] {
    int n = 0;
    for (const Column &c : kColumns)
        n += !c.attribute.empty();
    return n;
}();

constexpr std::array<Named, kNamedCount> kNamed = [] {
    std::array<Named, kNamedCount> named{};
    int at = 0;
    for (int i = 0; i < kColumnCount; ++i) {
        if (!kColumns[i].attribute.empty())
            named[size_t(at++)] = Named{kColumns[i].attribute.data(), i};
    }
    return named;
}();

constexpr int kClientCount = [] {
    int n = 0;
    for (const Column &c : kColumns)
        n += c.source == Client;
    return n;
}();

constexpr std::array<int, kClientCount> kClient = [] {
    std::array<int, kClientCount> client{};
    int at = 0;
    for (int i = 0; i < kColumnCount; ++i) {
        if (kColumns[i].source == Client)
            client[size_t(at++)] = i;
    }
    return client;
}();

// A rule's refusal of a column's value.
void check(const QString &reason, int column)
{
    if (!reason.isEmpty())
        throw ServiceError(reason, attributeOf(column));
}

// Characters of a UTF-8 text: bytes that do not continue a sequence.
qsizetype characters(std::string_view utf8)
{
    qsizetype n = 0;
    for (char c : utf8)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

} // namespace

std::string_view OwnedRow::keep(QByteArray utf8)
{
    texts.push_back(std::move(utf8));
    return std::string_view(texts.back().constData(), size_t(texts.back().size()));
}

const QList<SqlColumn> &answerColumns(Selection which)
{
    static const QList<SqlColumn> all = sqlColumns(Selection::All);
    static const QList<SqlColumn> listed = sqlColumns(Selection::Listed);
    return which == Selection::All ? all : listed;
}

QString select(Selection which, const QStringList &conditions, const QString &order)
{
    QString sql = u"SELECT "_s + columnList(which) + u" FROM "_s + QLatin1StringView(kTable);
    if (!conditions.isEmpty())
        sql += u" WHERE "_s + conditions.join(u" AND "_s);
    if (!order.isEmpty())
        sql += u" ORDER BY "_s + order;
    return sql;
}

QStringList insertColumns()
{
    QStringList names;
    for (int i = 0; i < kColumnCount; ++i) {
        if (written(kColumns[i]))
            names.append(nameOf(i));
    }
    return names;
}

QString insertStatement(const SqlDialect &dialect, bool returningKey)
{
    QStringList names = insertColumns();
    QStringList marks;
    for (qsizetype i = 0; i < names.size(); ++i)
        marks.append(u"?"_s);
    for (const QString &stamp : stampsOf(dialect, true)) {
        names.append(stamp.section(u'\t', 0, 0));
        marks.append(stamp.section(u'\t', 1));
    }
    QString sql =
        u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(QLatin1StringView(kTable), names.join(u", "_s), marks.join(u", "_s));
    if (returningKey)
        sql += u" RETURNING "_s + nameOf(kKey);
    return sql;
}

QString updateStatement(const SqlDialect &dialect, bool atRevision, const Kept &kept)
{
    QStringList sets;
    const QString revision = nameOf(kRevision);
    for (int i = 0; i < kColumnCount; ++i) {
        if (changed(kColumns[i]) && !kept[size_t(i)])
            sets.append(nameOf(i) + u" = ?"_s);
    }
    for (const QString &stamp : stampsOf(dialect, false))
        sets.append(stamp.section(u'\t', 0, 0) + u" = "_s + stamp.section(u'\t', 1));
    if (dialect.stampsInStatements())
        sets.append(revision + u" = "_s + revision + u" + 1"_s);
    QString sql = u"UPDATE %1 SET %2 WHERE %3 = ?"_s.arg(QLatin1StringView(kTable), sets.join(u", "_s), nameOf(kKey));
    if (atRevision)
        sql += u" AND "_s + revision + u" = ?"_s;
    return sql;
}

void bindInsert(RowStatement &statement, const Row &row)
{
    int position = 0;
    for (int i = 0; i < kColumnCount; ++i) {
        if (written(kColumns[i]))
            bind(statement, position++, row[size_t(i)]);
    }
}

void bindUpdate(RowStatement &statement, const Row &row, const Kept &kept, qint64 key,
                std::optional<qint64> revision)
{
    int position = 0;
    for (int i = 0; i < kColumnCount; ++i) {
        if (changed(kColumns[i]) && !kept[size_t(i)])
            bind(statement, position++, row[size_t(i)]);
    }
    statement.bindInt(position++, key);
    if (revision)
        statement.bindInt(position, *revision);
}

void collect(pugi::xml_node element, Attributes &attributes)
{
    attributes.fill(nullptr);
    bool others = false;
    int next = 0;
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        const char *name = a.name();
        int column = -1;
        // Texts mostly give the attributes in the order of the table: the search starts
        // after the last one found.
        for (int k = 0; k < kNamedCount; ++k) {
            const Named &n = kNamed[size_t((next + k) % kNamedCount)];
            if (n.attribute[0] == name[0] && n.attribute[1] == name[1] && std::strcmp(n.attribute, name) == 0) {
                column = n.column;
                next = (next + k + 1) % kNamedCount;
                break;
            }
        }
        if (column < 0) {
            others = true;
            continue;
        }
        if (attributes[size_t(column)])
            ServiceParams::requireDistinctAttributes(element);
        attributes[size_t(column)] = a.value();
    }
    // Attributes of no column may repeat each other too.
    if (others)
        ServiceParams::requireDistinctAttributes(element);
}

void readClient(const Attributes &attributes, Row &row, Voice voice)
{
    for (const int i : kClient) {
        const Column &c = kColumns[i];
        Cell &cell = row[size_t(i)];
        const char *text = attributes[size_t(i)];
        const bool blank = text && !*text && c.type != Text;
        if (!text || (blank && c.absent != Required)) {
            switch (c.absent) {
            case Required: throw Refusal::missing(i, voice);
            case Null:
            case SecurityName: cell = Cell(); break;
            case Fallback: parse(i, c.fallback, cell); break;
            }
        } else if (!parse(i, text, cell)) {
            throw Refusal::notA(i, text, voice);
        }
        if (cell.kind == Cell::Kind::Integer && c.rule.code)
            check(c.rule.code(cell.integer), i);
    }
}

QString storedStatement(const SqlDialect &dialect)
{
    QStringList names{nameOf(kRevision)};
    for (const int i : kClient)
        names.append(nameOf(i));
    return u"SELECT %1 FROM %2 WHERE %3 = ?"_s.arg(names.join(u", "_s), QLatin1StringView(kTable), nameOf(kKey))
           + dialect.lockForChange();
}

Placement keepLeftOut(const QSqlQuery &query, const SqlDialect &dialect, Attributes &attributes, Kept &kept,
                      OwnedRow &keeper)
{
    kept.fill(false);
    Placement placement;
    placement.revision = query.value(0).toLongLong();
    for (int k = 0; k < kClientCount; ++k) {
        const int i = kClient[size_t(k)];
        const QVariant stored = query.value(k + 1);
        if (i == kBook)
            placement.book = stored.toLongLong();
        else if (i == kSecurity)
            placement.security = stored.toLongLong();
        if (attributes[size_t(i)])
            continue;
        kept[size_t(i)] = true;
        if (stored.isNull())
            continue;
        // The text the change would have sent, read below as the attributes it did send.
        QString text = stored.toString();
        if (kColumns[i].storage == Money && dialect.moneyInUnits()) {
            // Ten-thousandths are whole: another value there (written past the services)
            // would be read as something else.
            if (stored.metaType().id() != QMetaType::LongLong && stored.metaType().id() != QMetaType::Int)
                throw ServiceError(
                    u"条目所存的%1“%2”无法读取，修改时请一并给出%1"_s.arg(label(i), ServiceError::excerpt(text)),
                    attributeOf(i));
            text = Decimal::fromCurrencyUnits(stored.toLongLong()).toString();
        }
        attributes[size_t(i)] = keeper.keep(text.toUtf8()).data();
    }
    return placement;
}

void setAbsent(Row &row)
{
    for (const int i : kClient) {
        Cell &cell = row[size_t(i)];
        if (kColumns[i].absent != Fallback || !parse(i, kColumns[i].fallback, cell))
            cell = Cell();
    }
}

void checkLengths(const Row &row)
{
    for (const int i : kClient) {
        const Column &c = kColumns[i];
        const Cell &cell = row[size_t(i)];
        // A text of bytes no more than its length cannot be longer in characters.
        if (c.length > 0 && cell.kind == Cell::Kind::Text && cell.text.size() > size_t(c.length)
            && characters(cell.text) > c.length)
            throw ServiceError(u"%1不能超过%2个字符"_s.arg(label(i)).arg(c.length), attributeOf(i));
    }
}

void markBatch(Row &row, std::optional<qint64> batch)
{
    row[size_t(kBatch)] = batch ? Cell::of(*batch) : Cell();
}

QString label(int column)
{
    return QString::fromUtf8(kColumns[column].label.data(), qsizetype(kColumns[column].label.size()));
}

} // namespace EntryTable
