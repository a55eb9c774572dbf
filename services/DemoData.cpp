#include "DemoData.h"

#include "EntryCodes.h"
#include "EntryTable.h"
#include "RowStatement.h"
#include "ServiceError.h"
#include "Session.h"
#include "SqlRowset.h"

#include <QStringList>

#include <array>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A fixed linear congruential sequence: the same data on every machine.
class Sequence
{
public:
    explicit Sequence(quint64 seed)
        : m_state(seed)
    {
    }
    quint32 next()
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return quint32(m_state >> 33);
    }
    int below(int n) { return int(next() % quint32(n)); }

private:
    quint64 m_state;
};

struct DemoSecurity
{
    qint64 id;
    QString code;
    QString name;
    int market;
    int kind;
    int detail;
    QString userCode;
    QString marketCode; // empty: Null

    bool offExchangeOnly() const
    {
        return EntryCodes::OffExchangeOnly(QString::number(market), QString::number(kind), QString::number(detail));
    }
};

// Made-up names, so that no demo firm, fund or issuer can be taken for a real one.
const QStringList kFirms = {u"岚屿"_s, u"澄砚"_s, u"栖枫"_s, u"曜垣"_s, u"澜渡"_s, u"柏汀"_s, u"泓舟"_s,
                            u"砚溪"_s, u"鹭洲"_s, u"苇岸"_s, u"槿原"_s, u"蔚峤"_s, u"霁野"_s, u"棠屿"_s,
                            u"汀芷"_s, u"筠岚"_s, u"沐岑"_s, u"樾川"_s, u"溯禾"_s, u"璞澈"_s};
const QStringList kTrades = {u"科技"_s, u"银行"_s, u"能源"_s, u"医药"_s, u"电子"_s,
                             u"地产"_s, u"化工"_s, u"汽车"_s, u"食品"_s, u"传媒"_s};

QString stockName(int i)
{
    return kFirms[i % kFirms.size()] + kTrades[(i / kFirms.size()) % kTrades.size()];
}

QString bondName(int i, const QString &kind)
{
    return u"2%1%2%3%4"_s.arg(i % 5).arg(kFirms[i % kFirms.size()], kind).arg(i % 90 + 1, 2, 10, QLatin1Char('0'));
}

std::vector<DemoSecurity> securities()
{
    std::vector<DemoSecurity> list;
    qint64 id = 0;
    auto add = [&](QString code, QString name, int market, int kind, int detail, QString userCode,
                   QString marketCode = QString()) {
        list.push_back(DemoSecurity{++id, std::move(code), std::move(name), market, kind, detail, std::move(userCode),
                                    std::move(marketCode)});
    };
    for (int i = 0; i < 700; ++i) {
        const QString code = QString::number(600000 + i);
        add(code, stockName(i), 1, 1, 1, code);
    }
    for (int i = 0; i < 300; ++i) {
        const QString code = QString::number(110000 + i * 3);
        add(code, bondName(i, u"转债"_s), 1, 2, 1, code);
    }
    for (int i = 0; i < 700; ++i) {
        const QString code = u"%1"_s.arg(i + 1, 6, 10, QLatin1Char('0'));
        add(code, stockName(i + 7), 2, 1, 1, code);
    }
    for (int i = 0; i < 300; ++i) {
        const QString code = QString::number(128000 + i * 2);
        add(code, bondName(i + 3, u"公司债"_s), 2, 2, 1, code);
    }
    // Interbank bonds are written by their interbank code; vc_zqdm carries the market suffix.
    for (int i = 0; i < 500; ++i) {
        const QString code = i < 300 ? QString::number(2100001 + i) : QString::number(112100001 + i);
        add(code + u".IB"_s, bondName(i + 11, i < 300 ? u"中票"_s : u"同业存单"_s), 3, 2, 1, code);
    }
    for (int i = 0; i < 300; ++i) {
        const QString code = QString::number(9000001 + i);
        add(code, bondName(i + 17, u"资产支持证券"_s), 3, 5, 1, code);
    }
    for (int i = 0; i < 190; ++i) {
        const QString code = QString::number(830001 + i);
        add(code, stockName(i + 13) + u"北"_s, 52, 1, 1, code, u"BJ"_s);
    }
    for (int i = 0; i < 9; ++i) {
        const QString code = QString::number(820001 + i);
        add(code, bondName(i, u"北债"_s), 52, 2, 1, code, u"BJ"_s);
    }
    // The one directed convertible of the Beijing exchange: off-exchange only.
    add(u"810001"_s, u"北交定转01"_s, 52, 2, 4, u"810001"_s, u"BJ"_s);
    return list;
}

struct DemoParty
{
    QString number;
    QString name;
    int kind;
};

std::vector<DemoParty> parties()
{
    static const QStringList kinds = {u"证券股份有限公司"_s, u"银行股份有限公司"_s, u"基金管理有限公司"_s,
                                      u"保险资产管理有限公司"_s, u"信托有限责任公司"_s};
    std::vector<DemoParty> list;
    for (int i = 0; i < 60; ++i) {
        const int kind = i < 50 ? 1 : 2 + (i - 50) % 4;
        const QString name = kFirms[i % kFirms.size()]
                             + (i >= kFirms.size() ? QString::number(i / kFirms.size()) : QString())
                             + kinds[i % kinds.size()];
        list.push_back(DemoParty{QString::number(100001 + i), name, kind});
    }
    return list;
}

struct Writer
{
    Session &session;
    QString user;
    QString now;

    // INSERT ... ON CONFLICT DO NOTHING with the change columns appended.
    void insert(const QString &table, const QStringList &columns, const QVariantList &values)
    {
        QStringList marks;
        for (qsizetype i = 0; i < columns.size() + 4; ++i)
            marks.append(u"?"_s);
        QSqlQuery q = session.prepare(u"INSERT INTO "_s + table + u" ("_s + columns.join(u", "_s)
                                      + u", vc_creator, d_created, vc_changer, d_changed) VALUES ("_s
                                      + marks.join(u", "_s) + u") ON CONFLICT DO NOTHING"_s);
        int i = 0;
        for (const QVariant &v : values)
            q.bindValue(i++, v);
        q.bindValue(i++, user);
        q.bindValue(i++, now);
        q.bindValue(i++, user);
        q.bindValue(i++, now);
        Session::exec(q);
    }
};

struct Book
{
    int number;
    QString name;
    int kind;
};

const std::array<Book, 3> kBooks = {Book{1001, u"岚屿成长混合型证券投资基金（演示）"_s, 1},
                                    Book{1002, u"澄砚稳健收益债券型证券投资基金（演示）"_s, 1},
                                    Book{1003, u"栖枫集合资产管理计划一号（演示）"_s, 2}};

QStringList ownAccounts(int book)
{
    const QString n = QString::number(book);
    return {u"B88"_s + n + u"001"_s, u"0899"_s + n + u"002"_s, u"A"_s + n + u"003"_s};
}

int loadEntries(Writer &w, const std::vector<DemoSecurity> &secs, const std::vector<DemoParty> &parties)
{
    using EntryTable::Cell;
    Sequence seq(20240917);
    const QDate today = w.session.databaseNow().date();
    const auto view = [](const QByteArray &utf8) { return std::string_view(utf8.constData(), size_t(utf8.size())); };
    std::vector<QByteArray> codes, names;
    for (const DemoSecurity &s : secs) {
        codes.push_back(s.code.toUtf8());
        names.push_back(s.name.toUtf8());
    }
    std::vector<QByteArray> partyNumbers;
    for (const DemoParty &p : parties)
        partyNumbers.push_back(p.number.toUtf8());
    static const std::vector<QByteArray> memos = {"", "", "首次承销", "按合同约定交收", "费用含印花税", "分两期到账"};
    const auto insert =
        RowStatement::insertMany(w.session, QLatin1StringView(EntryTable::kTable), EntryTable::insertColumns(),
                                 EntryTable::insertStatement(w.session.dialect(), false));
    int count = 0;
    for (const Book &book : kBooks) {
        std::vector<QByteArray> accounts;
        for (const QString &a : ownAccounts(book.number))
            accounts.push_back(a.toUtf8());
        // Each business type's entries follow its field rules, as the editor would save them.
        for (const EntryCodes::BusinessType &businessType : EntryCodes::kBusinessTypes) {
            const int type = businessType.code.number();
            const EntryCodes::FieldRules &rules = businessType.rules;
            for (int n = 0; n < 100; ++n) {
                const size_t sec = size_t(seq.below(int(secs.size())));
                const DemoSecurity &s = secs[sec];
                const bool trade = rules.feeBand;
                const bool freeChannel = rules.channelFree && !s.offExchangeOnly();
                const bool hasParty = rules.counterpartyBand;
                // In ten-thousandths: amounts of whole tenths, fees of whole cents.
                const qint64 amount = qint64(100000 + seq.below(50000000)) * 1000;
                const qint64 fee = rules.feeBand && !rules.feeLocked ? qint64(seq.below(500000)) * 100 : 0;
                const qint64 quantity = trade ? qint64((1 + seq.below(5000)) * 100) * 10000 : 0;
                const int party = seq.below(int(parties.size()) + 10);
                EntryTable::Row row;
                EntryTable::setAbsent(row);
                auto set = [&row](const char *name, Cell cell) { row[size_t(EntryTable::indexOf(name))] = cell; };
                set("l_ztbh", Cell::of(qint64(book.number)));
                set("d_rq", Cell::of(qint64(SqlRowset::dayNumber(today.addDays(-seq.below(90))))));
                set("l_zqnm", Cell::of(s.id));
                set("vc_zqdm", Cell::of(view(codes[sec])));
                set("vc_zqmc", Cell::of(view(names[sec])));
                set("l_sclb", Cell::of(qint64(s.market)));
                set("l_cxs", Cell::of(qint64(1 + seq.below(3))));
                set("l_ywlb", Cell::of(qint64(type)));
                set("l_tj", Cell::of(qint64(freeChannel ? 1 + seq.below(3) : 3)));
                set("l_jsfs", trade ? Cell::of(qint64(1 + seq.below(4))) : Cell());
                set("en_je", Cell::money(amount));
                set("en_fy", Cell::money(fee));
                set("l_sl", Cell::money(quantity));
                set("vc_jyds", Cell::of(hasParty && party < int(parties.size()) && parties[size_t(party)].kind == 1
                                            ? view(partyNumbers[size_t(party)])
                                            : std::string_view("-1")));
                set("vc_bfzh",
                    Cell::of(hasParty ? view(accounts[size_t(seq.below(int(accounts.size())))]) : std::string_view()));
                set("vc_memo", Cell::of(view(memos[size_t(seq.below(int(memos.size())))])));
                EntryTable::markBatch(row, std::nullopt);
                EntryTable::bindInsert(*insert, row);
                insert->step();
                ++count;
            }
        }
    }
    insert->finish();
    return count;
}

} // namespace

DemoData::Counts DemoData::load(Session &session, const QString &operatorUser)
{
    Counts counts;
    session.begin();
    try {
        Writer w{session, u"admin"_s, session.databaseNowText()};
        struct User
        {
            QString code;
            QString name;
            std::array<int, 3> grants; // -1: no grant entry
        };
        std::vector<User> users = {{u"admin"_s, u"系统管理员"_s, {3, 3, 3}},
                                   {u"clerk"_s, u"业务员"_s, {1, 1, -1}},
                                   {u"auditor"_s, u"稽核员"_s, {0, 0, 0}}};
        if (!operatorUser.isEmpty() && operatorUser != u"admin"_s && operatorUser != u"clerk"_s
            && operatorUser != u"auditor"_s)
            users.push_back({operatorUser, operatorUser, {3, 3, 3}});
        for (const User &u : users)
            w.insert(u"users"_s, {u"vc_code"_s, u"vc_name"_s}, {u.code, u.name});
        for (const Book &b : kBooks) {
            w.insert(u"account_books"_s, {u"l_ztbh"_s, u"vc_ztmc"_s, u"l_lx"_s}, {b.number, b.name, b.kind});
            const QStringList accounts = ownAccounts(b.number);
            const QStringList names = {u"上海证券账户"_s, u"深圳证券账户"_s, u"银行间托管账户"_s};
            for (qsizetype i = 0; i < accounts.size(); ++i)
                w.insert(u"own_accounts"_s, {u"l_ztbh"_s, u"vc_zh"_s, u"vc_zhmc"_s}, {b.number, accounts[i], names[i]});
        }
        for (const User &u : users) {
            for (size_t i = 0; i < kBooks.size(); ++i) {
                if (u.grants[i] >= 0)
                    w.insert(u"book_grants"_s, {u"vc_user"_s, u"l_ztbh"_s, u"l_grant"_s},
                             {u.code, kBooks[i].number, u.grants[i]});
            }
        }
        const std::vector<DemoSecurity> secs = securities();
        for (const DemoSecurity &s : secs)
            w.insert(u"securities"_s,
                     {u"l_zqnm"_s, u"vc_zqdm"_s, u"vc_zqmc"_s, u"l_sclb"_s, u"l_zqlb"_s, u"l_zqlbmx1"_s, u"vc_isin"_s,
                      u"vc_scbm"_s},
                     {s.id, s.code, s.name, s.market, s.kind, s.detail, s.userCode,
                      s.marketCode.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s.marketCode)});
        counts.securities = int(secs.size());
        const std::vector<DemoParty> ps = parties();
        for (const DemoParty &p : ps)
            w.insert(u"counterparties"_s, {u"vc_dsbh"_s, u"vc_name"_s, u"l_lb"_s}, {p.number, p.name, p.kind});
        counts.counterparties = int(ps.size());

        // The entries go in once; the marker keeps a second load from doubling them.
        QSqlQuery marker = session.prepare(u"SELECT vc_value FROM settings WHERE vc_key = 'demo_entries'"_s);
        Session::exec(marker);
        if (!marker.next()) {
            counts.entries = loadEntries(w, secs, ps);
            QSqlQuery set = session.prepare(u"INSERT INTO settings (vc_key, vc_value) VALUES ('demo_entries', ?)"_s);
            set.bindValue(0, QString::number(counts.entries));
            Session::exec(set);
        }
        session.commit();
    } catch (...) {
        session.rollback();
        throw;
    }
    return counts;
}
