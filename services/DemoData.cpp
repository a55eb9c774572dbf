#include "DemoData.h"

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
};

const QStringList kFirms = {u"华夏"_s, u"中信"_s, u"招商"_s, u"平安"_s, u"国泰"_s, u"民生"_s, u"光大"_s,
                            u"广发"_s, u"浦发"_s, u"兴业"_s, u"东方"_s, u"长江"_s, u"海通"_s, u"申万"_s,
                            u"中金"_s, u"南方"_s, u"博时"_s, u"嘉实"_s, u"天弘"_s, u"华泰"_s};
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

const std::array<Book, 3> kBooks = {Book{1001, u"华夏成长混合型证券投资基金"_s, 1},
                                    Book{1002, u"稳健收益债券型证券投资基金"_s, 1},
                                    Book{1003, u"集合资产管理计划一号"_s, 2}};

QStringList ownAccounts(int book)
{
    const QString n = QString::number(book);
    return {u"B88"_s + n + u"001"_s, u"0899"_s + n + u"002"_s, u"A"_s + n + u"003"_s};
}

int loadEntries(Writer &w, const std::vector<DemoSecurity> &secs, const std::vector<DemoParty> &parties)
{
    Sequence seq(20240917);
    const QDate today = w.session.databaseNow().date();
    QSqlQuery q = w.session.prepare(
        u"INSERT INTO underwrite_trades (l_ztbh, d_rq, l_zqnm, vc_zqdm, vc_zqmc, l_sclb, l_cxs, l_ywlb, "
        "l_tj, l_jsfs, en_je, en_fy, l_sl, vc_jyds, vc_bfzh, vc_memo, vc_creator, d_created, vc_changer, "
        "d_changed) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    static const QStringList memos = {u""_s,          u""_s, u"首次承销"_s, u"按合同约定交收"_s, u"费用含印花税"_s,
                                      u"分两期到账"_s};
    int count = 0;
    for (const Book &book : kBooks) {
        const QStringList accounts = ownAccounts(book.number);
        for (int type = 4100; type <= 4107; ++type) {
            for (int n = 0; n < 100; ++n) {
                const DemoSecurity &s = secs[size_t(seq.below(int(secs.size())))];
                const bool trade = type == 4100 || type == 4101 || type == 4107;
                const bool freeChannel =
                    (type == 4101 || type == 4107) && !(s.market == 52 && s.kind == 2 && s.detail == 4);
                const bool hasParty = type != 4104;
                const double amount = double(100000 + seq.below(50000000)) / 100.0 * 10;
                const double fee = type == 4100 ? double(seq.below(500000)) / 100.0 : 0.0;
                const double quantity = trade ? double((1 + seq.below(5000)) * 100) : 0.0;
                const int party = seq.below(int(parties.size()) + 10);
                q.bindValue(0, book.number);
                q.bindValue(1, SqlRowset::dayNumber(today.addDays(-seq.below(90))));
                q.bindValue(2, s.id);
                q.bindValue(3, s.code);
                q.bindValue(4, s.name);
                q.bindValue(5, s.market);
                q.bindValue(6, 1 + seq.below(3));
                q.bindValue(7, type);
                q.bindValue(8, freeChannel ? 1 + seq.below(3) : 3);
                q.bindValue(9, trade ? QVariant(1 + seq.below(4)) : QVariant(QMetaType::fromType<int>()));
                q.bindValue(10, amount);
                q.bindValue(11, fee);
                q.bindValue(12, quantity);
                q.bindValue(13, hasParty && party < int(parties.size()) && parties[size_t(party)].kind == 1
                                    ? parties[size_t(party)].number
                                    : u"-1"_s);
                q.bindValue(14, hasParty ? accounts[seq.below(int(accounts.size()))] : u""_s);
                q.bindValue(15, memos[seq.below(int(memos.size()))]);
                q.bindValue(16, w.user);
                q.bindValue(17, w.now);
                q.bindValue(18, w.user);
                q.bindValue(19, w.now);
                Session::exec(q);
                ++count;
            }
        }
    }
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
