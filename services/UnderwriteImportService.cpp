/*
 * Turns the items of one request into rows of the entry table, or lists the items that could not
 * become rows. The importing and the checking service take the same path: write access to the
 * book, lookups loaded once, then forEachItem handing each element to readItem, which raises
 * ServiceError at the first fault it finds. The import adds the item's number to that error and
 * lets it end the call, while the check records it and goes on. A rule placed in readItem
 * therefore holds for both services.
 */
#include "UnderwriteImportService.h"

#include "ImportDigest.h"

#include "BookAccess.h"
#include "EntryCodes.h"
#include "EntryTable.h"
#include "ImportBatches.h"
#include "RowStatement.h"
#include "ServiceError.h"
#include "ServiceParams.h"
#include "ServiceRegistry.h"
#include "Session.h"
#include "SqlRowset.h"

#include <QByteArray>
#include <QHash>
#include <QSet>

#include <cstring>
#include <future>
#include <optional>
#include <string_view>

using namespace Qt::StringLiterals;
using EntryTable::Cell;

namespace {

struct Security
{
    QByteArray code;     // vc_zqdm, UTF-8
    QByteArray name;     // vc_zqmc, UTF-8
    QByteArray userCode; // vc_isin, UTF-8
    qint64 market = 0;
    bool offExchangeOnly = false; // EntryCodes::OffExchangeOnly
};

// Copies nothing, so the view is good only while the array lives unchanged. The views readItem
// takes point into the Lookups, which both services keep const until the last item is done.
std::string_view viewOf(const QByteArray &utf8)
{
    return std::string_view(utf8.constData(), size_t(utf8.size()));
}

// Wraps the bytes without copying them, as the key is needed only for the search. The match is
// exact, so case matters here, unlike in the comparison of security codes.
bool contains(const QSet<QByteArray> &set, std::string_view utf8)
{
    return set.contains(QByteArray::fromRawData(utf8.data(), qsizetype(utf8.size())));
}

// Read once per call, so that checking an item costs hash lookups rather than queries.
struct Lookups
{
    QHash<qint64, Security> securities;
    QSet<QByteArray> counterparties;
    QSet<QByteArray> ownAccounts;
};

// Securities and counterparties are loaded whole, own accounts only for the given book. An account
// of another book is thus missing from the set, and readItem refuses it like one that does not
// exist.
Lookups loadLookups(const Session &session, qint64 book)
{
    Lookups l;
    QSqlQuery s =
        session.prepare(u"SELECT l_zqnm, vc_zqdm, vc_zqmc, vc_isin, l_sclb, l_zqlb, l_zqlbmx1 FROM securities"_s);
    Session::exec(s);
    while (s.next())
        l.securities.insert(s.value(0).toLongLong(),
                            Security{s.value(1).toString().toUtf8(), s.value(2).toString().toUtf8(),
                                     s.value(3).toString().toUtf8(), s.value(4).toLongLong(),
                                     EntryCodes::OffExchangeOnly(s.value(4).toString(), s.value(5).toString(),
                                                                 s.value(6).toString())});
    QSqlQuery c = session.prepare(u"SELECT vc_dsbh FROM counterparties"_s);
    Session::exec(c);
    while (c.next())
        l.counterparties.insert(c.value(0).toString().toUtf8());
    QSqlQuery a = session.prepare(u"SELECT vc_zh FROM own_accounts WHERE l_ztbh = ?"_s);
    a.bindValue(0, book);
    Session::exec(a);
    while (a.next())
        l.ownAccounts.insert(a.value(0).toString().toUtf8());
    return l;
}

// The integer an item sends for a column it only has checked.
qint64 integerOf(const EntryTable::Attributes &values, int column)
{
    const char *text = values[size_t(column)];
    const QString attribute = QString::fromLatin1(EntryTable::kColumns[column].attribute.data(),
                                                  qsizetype(EntryTable::kColumns[column].attribute.size()));
    // Null means the attribute was not sent, which gets a message of its own, apart from text that
    // is no integer.
    if (!text)
        throw ServiceError(u"缺少属性“%1”"_s.arg(attribute), attribute);
    const auto v = ServiceParams::parseInteger(text);
    if (!v)
        throw ServiceError(u"“%1”的值“%2”不是整数"_s.arg(attribute, ServiceError::excerpt(std::string_view(text))),
                           attribute);
    return *v;
}

// One item as a row of the table; raises ServiceError with the reason it cannot be stored.
void readItem(pugi::xml_node item, const Lookups &lookups, qint64 book, const char *bookText, EntryTable::Row &row)
{
    EntryTable::Attributes values;
    EntryTable::collect(item, values);
    // The book is the request's, whatever an item says.
    values[EntryTable::kBook] = bookText;
    EntryTable::readClient(values, row, EntryTable::Voice::Item);

    const qint64 market = integerOf(values, EntryTable::kMarket);
    if (const QString reason = EntryRules::checkMarket(market); !reason.isEmpty())
        throw ServiceError(reason, u"sclb"_s);
    const qint64 security = row[EntryTable::kSecurity].integer;
    const auto sec = lookups.securities.constFind(security);
    if (sec == lookups.securities.cend())
        throw ServiceError(u"证券内码“%1”不存在"_s.arg(security), u"zqnm"_s);
    const char *code = values[EntryTable::kCode];
    if (!code)
        throw ServiceError(u"缺少属性“zqdm”"_s, u"zqdm"_s);
    // The screen finds the security by this code ignoring case, so compare the same way.
    if (qstricmp(code, sec->userCode.constData()) != 0)
        throw ServiceError(
            u"证券代码“%1”与证券内码“%2”不符"_s.arg(ServiceError::excerpt(std::string_view(code))).arg(security),
            u"zqdm"_s);
    // A market that exists is not enough, it has to be the security's own. With sclb="2" and a
    // security whose l_sclb is 1, the item is refused even if checkMarket accepts 2.
    if (sec->market != market)
        throw ServiceError(u"市场“%1”与证券内码“%2”不符"_s.arg(market).arg(security), u"sclb"_s);
    if (sec->offExchangeOnly) {
        if (const QString reason = EntryRules::checkOffExchangeChannel(row[EntryTable::kChannel].integer);
            !reason.isEmpty())
            throw ServiceError(reason, u"tj"_s);
    }
    // The code the item sent was only compared, and with vc_isin; the row gets the security's
    // vc_zqdm, which may differ from it. A name the item sent is kept, and only a null one is
    // filled from the security.
    row[EntryTable::kCode] = Cell::of(viewOf(sec->code));
    row[EntryTable::kMarket] = Cell::of(market);
    if (row[EntryTable::kName].isNull())
        row[EntryTable::kName] = Cell::of(viewOf(sec->name));
    // Runs after code and name are filled in, so that values taken from the database are measured
    // as well.
    EntryTable::checkLengths(row);

    // An empty jyds and -1 both pass without a lookup. Any other value must be a known vc_dsbh.
    const std::string_view counterparty = row[EntryTable::kCounterparty].text;
    if (!counterparty.empty() && counterparty != "-1" && !contains(lookups.counterparties, counterparty))
        throw ServiceError(u"交易对手“%1”不存在"_s.arg(ServiceError::excerpt(counterparty)), u"jyds"_s);
    const std::string_view account = row[EntryTable::kOwnAccount].text;
    if (!account.empty() && !contains(lookups.ownAccounts, account))
        throw ServiceError(u"本方账号“%1”不是账套%2的账号"_s.arg(ServiceError::excerpt(account)).arg(book), u"bfzh"_s);
}

// Answers a single row. Without a batch l_batch is left unset rather than 0, which tells a request
// without items from one that opened a batch.
RecordsetPtr countRowset(qint64 count, std::optional<qint64> batch)
{
    RecordsetBuilder b(
        {SqlRowset::field(u"l_count"_s, FieldType::Integer), SqlRowset::field(u"l_batch"_s, FieldType::Integer)});
    b.addRow();
    b.setInt(0, count);
    if (batch)
        b.setInt(1, *batch);
    return b.build();
}

bool blank(const char *text)
{
    for (; *text; ++text) {
        if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n')
            return false;
    }
    return true;
}

// Counts an element of any name, so a request holding only misnamed elements goes on to be refused
// instead of being answered as an empty one.
bool hasItems(pugi::xml_node request)
{
    for (pugi::xml_node item = request.first_child(); item; item = item.next_sibling()) {
        if (item.type() == pugi::node_element)
            return true;
    }
    return false;
}

// Calls `each` with every element of the request in order and its number from 1 (an
// element of another name than Item too); raises for text between them.
template <typename Each>
void forEachItem(pugi::xml_node request, Each each)
{
    // Only elements advance the number: for an Item, a comment and another Item, `each` gets 1 and
    // 2.
    int number = 0;
    for (pugi::xml_node item = request.first_child(); item; item = item.next_sibling()) {
        if (item.type() != pugi::node_element) {
            if ((item.type() == pugi::node_pcdata || item.type() == pugi::node_cdata) && !blank(item.value()))
                throw ServiceError(u"导入数据的Item元素之间只能有空白，未导入任何数据"_s);
            continue;
        }
        each(++number, item);
    }
}

bool isItem(pugi::xml_node element)
{
    return qstricmp(element.name(), "item") == 0;
}

// Each item is written once checked, in order: the first bad one raises, and the
// transaction then takes back every row written before it.
int import(ServiceCall &call)
{
    const pugi::xml_node request = call.params.root();
    const qint64 book = call.params.integer("ztbh");
    const QString file = call.params.text("file", QString());
    BookAccess::requireWrite(call.session, book);
    if (!hasItems(request)) {
        call.rows = countRowset(0, std::nullopt);
        return 0;
    }
    const Lookups lookups = loadLookups(call.session, book);
    // The batch is opened before the rows are written because each row is marked with its id.
    const ImportBatches::Batch batch = ImportBatches::open(call.session, book, file);
    // The digest of a large request takes as long as checking its items: it is worked
    // out beside the writing.
    std::future<QByteArray> digest =
        std::async(std::launch::async, [&params = call.params] { return ImportContentDigest(params.sourceText()); });
    const auto insert =
        RowStatement::insertMany(call.session, QLatin1StringView(EntryTable::kTable), EntryTable::insertColumns(),
                                 EntryTable::insertStatement(call.session.dialect(), false));

    const char *bookText = request.attribute("ztbh").value();
    EntryTable::Row row;
    // Kept outside the loop so that the last item's number remains as the count: three items end
    // with 3, which goes to the batch, the answer and the return value.
    int number = 0;
    forEachItem(request, [&](int n, pugi::xml_node item) {
        number = n;
        if (!isItem(item))
            throw ServiceError(u"第%1条导入数据不是Item元素，未导入任何数据"_s.arg(number));
        try {
            readItem(item, lookups, book, bookText, row);
        } catch (const ServiceError &e) {
            const char *code = item.attribute("zqdm").value();
            const QString which = *code ? u"第%1条导入数据（证券代码%2）"_s.arg(number).arg(
                                      ServiceError::excerpt(std::string_view(code)))
                                        : u"第%1条导入数据"_s.arg(number);
            throw ServiceError(which + u"不正确："_s + e.message() + u"，未导入任何数据"_s);
        }
        EntryTable::markBatch(row, batch.id);
        EntryTable::bindInsert(*insert, row);
        insert->step();
    });
    insert->finish();
    // get waits for the digest and passes on an error raised while it was made. If an item is
    // refused first, the destructor of the future waits for the task instead, so the task does not
    // outlive the call.params it refers to.
    ImportBatches::close(call.session, batch, number, digest.get());
    call.rows = countRowset(number, batch.id);
    return number;
}

// The import's checks of every item, nothing written: one row for each item the import
// would refuse, its number (from 1), the attribute the refusal is about (empty when
// none in particular) and the reason, in the order of the items.
int checkImport(ServiceCall &call)
{
    const pugi::xml_node request = call.params.root();
    const qint64 book = call.params.integer("ztbh");
    // What would stop the import stops its check too.
    BookAccess::requireWrite(call.session, book);
    RecordsetBuilder refusals({SqlRowset::field(u"l_item"_s, FieldType::Integer),
                               SqlRowset::field(u"vc_attribute"_s, FieldType::Text),
                               SqlRowset::field(u"vc_message"_s, FieldType::Text)});
    int refused = 0;
    const auto refuse = [&](int number, const QString &attribute, const QString &reason) {
        refusals.addRow();
        refusals.setInt(0, number);
        refusals.setText(1, attribute);
        refusals.setText(2, reason);
        ++refused;
    };
    if (hasItems(request)) {
        const Lookups lookups = loadLookups(call.session, book);
        const char *bookText = request.attribute("ztbh").value();
        EntryTable::Row row;
        forEachItem(request, [&](int number, pugi::xml_node item) {
            if (!isItem(item)) {
                refuse(number, QString(), u"不是Item元素"_s);
                return;
            }
            // An item yields one refusal at most, since readItem stops at its first fault; a
            // second one shows up only once the first is corrected. Text between items is raised
            // by forEachItem outside this try and ends the whole check.
            try {
                readItem(item, lookups, book, bookText, row);
            } catch (const ServiceError &e) {
                refuse(number, e.attribute(), e.message());
            }
        });
    }
    call.rows = refusals.build();
    return refused;
}

} // namespace

void UnderwriteImportService::registerAll(ServiceRegistry &registry)
{
    registry.add(u"UnderwriteTrade_Import"_s, import, Session::Access::Write);
    registry.add(u"UnderwriteTrade_Import_Check"_s, checkImport);
}
