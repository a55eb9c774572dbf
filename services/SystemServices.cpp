/*
 * Answers the general services: dictionaries of codes and names, the database's clock, and the
 * books of the signed-in user. A handler leaves its record set in call.rows and returns the row
 * count. Both the dictionary and the book list get books through userBooks, which limits them to
 * those granted to the session's user.
 */
#include "SystemServices.h"

#include "ServiceError.h"
#include "ServiceParams.h"
#include "ServiceRegistry.h"
#include "Session.h"
#include "SqlRowset.h"

#include "DateTime.h"

using namespace Qt::StringLiterals;
using SqlRowset::column;
using SqlRowset::field;

namespace {

// The kind of book a book-type name stands for; 0 for every kind.
int bookKind(const QString &bookType)
{
    if (bookType.isEmpty() || bookType == u"用户账套"_s)
        return 0;
    if (bookType == u"基金账套"_s)
        return 1;
    if (bookType == u"管理账套"_s)
        return 2;
    throw ServiceError(u"账套类别“%1”不正确"_s.arg(ServiceError::excerpt(bookType)));
}

// The session user's books of that kind, in number order.
StatementCache::Lease userBooks(const Session &session, int kind)
{
    // The join leaves out books without a grant for this user. The kind is bound twice: with 0 the
    // first test is true for every row and the filter is off, while with 1 just books whose l_lx
    // is 1 remain.
    auto q = session.cached(u"SELECT b.l_ztbh, b.vc_ztmc, b.l_lx, g.l_grant FROM account_books b "
                            "JOIN book_grants g ON g.l_ztbh = b.l_ztbh AND g.vc_user = ? "
                            "WHERE ? = 0 OR b.l_lx = ? ORDER BY b.l_ztbh"_s);
    q->bindValue(0, session.userName());
    q->bindValue(1, kind);
    q->bindValue(2, kind);
    Session::exec(*q);
    // The lease goes to the caller with its rows unread; they must be read before it ends, as its
    // end finishes the query.
    return q;
}

int dictionary(ServiceCall &call)
{
    const QString name = call.params.text("name");
    // Reading stops at the columns listed, so of the four that userBooks selects the dictionary
    // takes the first two: l_ztbh as the text of vc_code, and vc_ztmc as vc_name.
    const QList<SqlColumn> columns{column(u"vc_code"_s, FieldType::Text, 32),
                                   column(u"vc_name"_s, FieldType::Text, 100)};
    if (name == u"交易市场"_s) {
        QSqlQuery q = call.session.prepare(u"SELECT l_sclb, vc_name FROM markets ORDER BY l_sclb"_s);
        Session::exec(q);
        call.rows = SqlRowset::read(q, columns);
    } else if (name == u"用户列表"_s) {
        QSqlQuery q = call.session.prepare(u"SELECT vc_code, vc_name FROM users ORDER BY vc_code"_s);
        Session::exec(q);
        call.rows = SqlRowset::read(q, columns);
    } else if (name == u"用户账套"_s || name == u"基金账套"_s || name == u"管理账套"_s) {
        const auto q = userBooks(call.session, bookKind(name));
        call.rows = SqlRowset::read(*q, columns);
    } else {
        throw ServiceError(u"字典“%1”不存在"_s.arg(ServiceError::excerpt(name)));
    }
    return int(call.rows->recordCount());
}

int databaseDate(ServiceCall &call)
{
    RecordsetBuilder b({field(u"d_now"_s, FieldType::DateTime)});
    b.addRow();
    b.setDateTime(0, DateTime::fromDateTime(call.session.databaseNow()));
    call.rows = b.build();
    return 1;
}

int books(ServiceCall &call)
{
    // A missing BookType counts as empty and so gives books of every kind.
    const auto q = userBooks(call.session, bookKind(call.params.text("BookType", QString())));
    call.rows = SqlRowset::read(*q, {column(u"l_ztbh"_s, FieldType::Integer, 0, true),
                                     column(u"vc_ztmc"_s, FieldType::Text, 100), column(u"l_lx"_s, FieldType::Integer),
                                     column(u"l_grant"_s, FieldType::Integer)});
    return int(call.rows->recordCount());
}

} // namespace

void SystemServices::registerAll(ServiceRegistry &registry)
{
    registry.add(u"Dictionary_Items"_s, dictionary);
    registry.add(u"GetDatabaseDate"_s, databaseDate);
    registry.add(u"UserBook_List"_s, books);
}
