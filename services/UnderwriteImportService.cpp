#include "UnderwriteImportService.h"

#include "BookAccess.h"
#include "BulkInsert.h"
#include "EntryRules.h"
#include "ServiceError.h"
#include "ServiceParams.h"
#include "ServiceRegistry.h"
#include "Session.h"
#include "SqlRowset.h"

#include <QByteArray>
#include <QHash>
#include <QSet>

#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct Security
{
    QByteArray code;     // vc_zqdm, UTF-8
    QByteArray userCode; // vc_isin, UTF-8
    qint64 market = 0;
};

struct Row
{
    int date = 0;
    qint64 security = 0;
    qint64 market = 0;
    qint64 role = 0;
    qint64 type = 0;
    qint64 channel = 0;
    std::optional<qint64> settlement;
    double amount = 0;
    double fee = 0;
    double quantity = 0;
    // UTF-8 inside the parsed request, which outlives the rows.
    std::string_view name;
    std::string_view counterparty;
    std::string_view ownAccount;
    std::string_view memo;
    const Security *info = nullptr;
};

enum Slot { Date, Zqnm, Zqdm, Zqmc, Sclb, Cxs, Ywlb, Tj, Jsfs, Je, Fy, Sl, Jyds, Bfzh, Memo, SlotCount };

constexpr const char *kSlotNames[SlotCount] = {"date", "zqnm", "zqdm", "zqmc", "sclb", "cxs",  "ywlb", "tj",
                                               "jsfs", "je",   "fy",   "sl",   "jyds", "bfzh", "memo"};

int slotOf(const char *name)
{
    for (int i = 0; i < SlotCount; ++i) {
        if (std::strcmp(name, kSlotNames[i]) == 0)
            return i;
    }
    return -1;
}

// Why one item cannot be stored; becomes the answer naming that item.
struct ItemFault
{
    QString reason;
};

[[noreturn]] void fault(const QString &reason)
{
    throw ItemFault{reason};
}

void check(const QString &reason)
{
    if (!reason.isEmpty())
        fault(reason);
}

const char *required(const char *const *values, Slot slot)
{
    if (!values[slot])
        fault(u"缺少属性“%1”"_s.arg(QString::fromLatin1(kSlotNames[slot])));
    return values[slot];
}

qint64 integerOf(const char *const *values, Slot slot)
{
    const char *text = required(values, slot);
    const auto v = ServiceParams::parseInteger(text);
    if (!v)
        fault(u"“%1”的值“%2”不是整数"_s.arg(QString::fromLatin1(kSlotNames[slot]), QString::fromUtf8(text)));
    return *v;
}

double numberOf(const char *const *values, Slot slot, bool optional)
{
    const char *text = values[slot];
    if (optional && (!text || !*text))
        return 0;
    text = required(values, slot);
    const auto v = ServiceParams::parseNumber(text);
    if (!v)
        fault(u"“%1”的值“%2”不是数字"_s.arg(QString::fromLatin1(kSlotNames[slot]), QString::fromUtf8(text)));
    return *v;
}

// Absent texts are stored empty, never Null.
std::string_view textOf(const char *const *values, Slot slot, std::string_view fallback = {})
{
    return values[slot] ? std::string_view(values[slot]) : fallback;
}

QString qtext(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// Characters of a UTF-8 text: bytes that do not continue a sequence.
qsizetype characters(std::string_view utf8)
{
    qsizetype n = 0;
    for (char c : utf8)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

bool contains(const QSet<QByteArray> &set, std::string_view utf8)
{
    return set.contains(QByteArray::fromRawData(utf8.data(), qsizetype(utf8.size())));
}

struct Lookups
{
    QHash<qint64, Security> securities;
    QSet<QByteArray> counterparties;
    QSet<QByteArray> ownAccounts;
};

Lookups loadLookups(const Session &session, qint64 book)
{
    Lookups l;
    QSqlQuery s = session.prepare(u"SELECT l_zqnm, vc_zqdm, vc_isin, l_sclb FROM securities"_s);
    Session::exec(s);
    while (s.next())
        l.securities.insert(s.value(0).toLongLong(), Security{s.value(1).toString().toUtf8(),
                                                              s.value(2).toString().toUtf8(), s.value(3).toLongLong()});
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

Row readItem(pugi::xml_node item, const Lookups &lookups, qint64 book)
{
    const char *values[SlotCount] = {};
    for (pugi::xml_attribute a = item.first_attribute(); a; a = a.next_attribute()) {
        const int slot = slotOf(a.name());
        if (slot >= 0)
            values[slot] = a.value();
    }

    Row r;
    const char *dateText = required(values, Date);
    const auto date = ServiceParams::parseDate(dateText);
    if (!date)
        fault(u"日期“%1”不正确"_s.arg(QString::fromUtf8(dateText)));
    r.date = SqlRowset::dayNumber(*date);
    r.type = integerOf(values, Ywlb);
    check(EntryRules::checkBusinessType(r.type));
    r.market = integerOf(values, Sclb);
    check(EntryRules::checkMarket(r.market));
    r.security = integerOf(values, Zqnm);
    const auto sec = lookups.securities.constFind(r.security);
    if (sec == lookups.securities.cend())
        fault(u"证券内码“%1”不存在"_s.arg(r.security));
    r.info = &*sec;
    const char *code = required(values, Zqdm);
    // The screen finds the security by this code ignoring case, so compare the same way.
    if (qstricmp(code, sec->userCode.constData()) != 0)
        fault(u"证券代码“%1”与证券内码“%2”不符"_s.arg(QString::fromUtf8(code)).arg(r.security));
    if (sec->market != r.market)
        fault(u"市场“%1”与证券内码“%2”不符"_s.arg(r.market).arg(r.security));
    r.role = integerOf(values, Cxs);
    check(EntryRules::checkRole(r.role));
    r.channel = integerOf(values, Tj);
    check(EntryRules::checkChannel(r.channel));
    if (values[Jsfs] && *values[Jsfs])
        r.settlement = integerOf(values, Jsfs);
    check(EntryRules::checkSettlement(r.settlement));
    r.amount = numberOf(values, Je, false);
    check(EntryRules::checkAmount(r.amount));
    r.fee = numberOf(values, Fy, true);
    r.quantity = numberOf(values, Sl, true);
    r.name = textOf(values, Zqmc);
    r.counterparty = textOf(values, Jyds, "-1");
    r.ownAccount = textOf(values, Bfzh);
    r.memo = textOf(values, Memo);
    check(EntryRules::checkTextLengths(characters(r.name), characters(r.counterparty), characters(r.ownAccount),
                                       characters(r.memo)));
    if (!r.counterparty.empty() && r.counterparty != "-1" && !contains(lookups.counterparties, r.counterparty))
        fault(u"交易对手“%1”不存在"_s.arg(qtext(r.counterparty)));
    if (!r.ownAccount.empty() && !contains(lookups.ownAccounts, r.ownAccount))
        fault(u"本方账号“%1”不是账套%2的账号"_s.arg(qtext(r.ownAccount)).arg(book));
    return r;
}

int import(ServiceCall &call)
{
    const qint64 book = call.params.integer("ztbh");
    BookAccess::requireWrite(call.session, book);
    const Lookups lookups = loadLookups(call.session, book);

    std::vector<Row> rows;
    int number = 0;
    for (pugi::xml_node item = call.params.root().first_child(); item; item = item.next_sibling()) {
        if (item.type() != pugi::node_element)
            continue;
        ++number;
        if (qstricmp(item.name(), "item") != 0)
            throw ServiceError(u"第%1条导入数据不是Item元素，未导入任何数据"_s.arg(number));
        try {
            rows.push_back(readItem(item, lookups, book));
        } catch (const ItemFault &f) {
            const char *code = item.attribute("zqdm").value();
            const QString which = *code ? u"第%1条导入数据（证券代码%2）"_s.arg(number).arg(QString::fromUtf8(code))
                                        : u"第%1条导入数据"_s.arg(number);
            throw ServiceError(which + u"不正确："_s + f.reason + u"，未导入任何数据"_s);
        }
    }

    const QByteArray user = call.session.userName().toUtf8();
    const QByteArray now = call.session.databaseNowText().toUtf8();
    const std::unique_ptr<BulkInsert> insert = BulkInsert::prepare(
        call.session, u"INSERT INTO underwrite_trades (l_ztbh, d_rq, l_zqnm, vc_zqdm, vc_zqmc, l_sclb, l_cxs, l_ywlb, "
                      "l_tj, l_jsfs, en_je, en_fy, l_sl, vc_jyds, vc_bfzh, vc_memo, vc_creator, d_created, vc_changer, "
                      "d_changed) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    const std::string_view userText(user.constData(), size_t(user.size()));
    const std::string_view nowText(now.constData(), size_t(now.size()));
    for (const Row &r : rows) {
        insert->bindInt(0, book);
        insert->bindInt(1, r.date);
        insert->bindInt(2, r.security);
        insert->bindText(3, std::string_view(r.info->code.constData(), size_t(r.info->code.size())));
        insert->bindText(4, r.name);
        insert->bindInt(5, r.market);
        insert->bindInt(6, r.role);
        insert->bindInt(7, r.type);
        insert->bindInt(8, r.channel);
        if (r.settlement)
            insert->bindInt(9, *r.settlement);
        else
            insert->bindNull(9);
        insert->bindDouble(10, r.amount);
        insert->bindDouble(11, r.fee);
        insert->bindDouble(12, r.quantity);
        insert->bindText(13, r.counterparty);
        insert->bindText(14, r.ownAccount);
        insert->bindText(15, r.memo);
        insert->bindText(16, userText);
        insert->bindText(17, nowText);
        insert->bindText(18, userText);
        insert->bindText(19, nowText);
        insert->step();
    }

    FieldDef count;
    count.name = u"l_count"_s;
    count.type = FieldType::Integer;
    RecordsetBuilder b({count});
    b.addRow();
    b.setInt(0, qint64(rows.size()));
    call.rows = b.build();
    return int(rows.size());
}

} // namespace

void UnderwriteImportService::registerAll(ServiceRegistry &registry)
{
    registry.add(u"UnderwriteTrade_Import"_s, import);
}
