#include "BenchBook.h"

#include "Session.h"

#include <QSqlQuery>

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
