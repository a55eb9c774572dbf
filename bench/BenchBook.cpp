#include "BenchBook.h"

#include "EntryCodes.h"
#include "EntryTable.h"
#include "RowStatement.h"
#include "Session.h"
#include "SqlRowset.h"

#include <QSqlQuery>

#include <array>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

void exec(Session &s, const QString &sql)
{
    QSqlQuery q = s.prepare(sql);
    Session::exec(q);
}

} // namespace

void InsertBenchBook(Session &s, int securities)
{
    const QString audit = u"'bench', '2023-01-01 00:00:00', 'bench', '2023-01-01 00:00:00'"_s;
    exec(s, u"INSERT INTO users VALUES ('bench', '压测', "_s + audit + u")"_s);
    exec(s, u"INSERT INTO account_books VALUES (1001, '压测基金', 1, "_s + audit + u")"_s);
    exec(s, u"INSERT INTO book_grants VALUES ('bench', 1001, 3, "_s + audit + u")"_s);
    exec(s, u"INSERT INTO own_accounts VALUES (1001, 'B881001001', '上海证券账户', "_s + audit + u")"_s);
    exec(s, u"INSERT INTO counterparties VALUES ('100001', '栖枫证券股份有限公司', 1, "_s + audit + u")"_s);
    s.begin();
    QSqlQuery q = s.prepare(u"INSERT INTO securities VALUES (?, ?, ?, 1, 1, 1, ?, NULL, 'bench', 't', 'bench', 't')"_s);
    for (int i = 1; i <= securities; ++i) {
        q.bindValue(0, i);
        q.bindValue(1, QString::number(600000 + i));
        q.bindValue(2, u"证券名称%1号"_s.arg(i));
        q.bindValue(3, QString::number(600000 + i));
        Session::exec(q);
    }
    s.commit();
}

void InsertBenchEntries(Session &s, int count, int securities, QDate first, int days)
{
    using EntryTable::Cell;
    s.begin();
    const auto insert = RowStatement::insertMany(s, QLatin1StringView(EntryTable::kTable), EntryTable::insertColumns());
    std::vector<QByteArray> codes;
    std::vector<QByteArray> names;
    for (int i = 1; i <= securities; ++i) {
        codes.push_back(QByteArray::number(600000 + i));
        names.push_back(u"证券名称%1号"_s.arg(i).toUtf8());
    }
    const auto view = [](const QByteArray &text) { return std::string_view(text.constData(), size_t(text.size())); };
    for (int i = 0; i < count; ++i) {
        const int security = i % securities;
        const QByteArray memo = i % 3 == 0 ? u"备注%1"_s.arg(i).toUtf8() : QByteArray();
        EntryTable::Row row;
        const auto set = [&row](const char *name, Cell cell) { row[size_t(EntryTable::indexOf(name))] = cell; };
        set("l_ztbh", Cell::of(qint64(1001)));
        set("d_rq", Cell::of(qint64(SqlRowset::dayNumber(first.addDays(i % days)))));
        set("l_zqnm", Cell::of(qint64(security + 1)));
        set("vc_zqdm", Cell::of(view(codes[size_t(security)])));
        set("vc_zqmc", Cell::of(view(names[size_t(security)])));
        set("l_sclb", Cell::of(qint64(1)));
        set("l_cxs", Cell::of(qint64(1)));
        set("l_ywlb", Cell::of(qint64(
                          EntryCodes::kBusinessTypes[size_t(i) % std::size(EntryCodes::kBusinessTypes)].code.number())));
        set("l_tj", Cell::of(qint64(3)));
        set("l_jsfs", Cell::of(qint64(1)));
        set("en_je", Cell::of(1000.0 + i * 1.25));
        set("en_fy", Cell::of((i % 7) * 0.5));
        set("l_sl", Cell::of(double(i % 1000 * 100)));
        set("vc_jyds", Cell::of(std::string_view("100001")));
        set("vc_bfzh", Cell::of(std::string_view("B881001001")));
        set("vc_memo", Cell::of(view(memo)));
        EntryTable::stampNew(row, "bench", "2023-01-01 00:00:00", std::nullopt);
        EntryTable::bindInsert(*insert, row);
        insert->step();
    }
    insert->finish();
    s.commit();
}
