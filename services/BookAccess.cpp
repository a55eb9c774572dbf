/*
 * Decides whether the session's user may read, change or delete in an account book, and raises
 * ServiceError with a Chinese reason when not. The three checks on one book share a helper that
 * fetches the book and the user's grant in one query and then tests a bit. The check for any book
 * asks the grant table alone.
 */
#include "BookAccess.h"

#include "ServiceError.h"
#include "Session.h"

using namespace Qt::StringLiterals;

namespace {

// The grant bits, or -1 without a grant entry.
int grantOf(const Session &session, qint64 book)
{
    // The left join keeps the book's row when the user has no entry: no row means no such book, a
    // Null grant means no entry.
    const auto q = session.cached(u"SELECT g.l_grant FROM account_books b LEFT JOIN book_grants g "
                                  "ON g.l_ztbh = b.l_ztbh AND g.vc_user = ? WHERE b.l_ztbh = ?"_s);
    q->bindValue(0, session.userName());
    q->bindValue(1, book);
    Session::exec(*q);
    if (!q->next())
        throw ServiceError(u"账套“%1”不存在"_s.arg(book));
    return q->isNull(0) ? -1 : q->value(0).toInt();
}

void require(const Session &session, qint64 book, int bit, const QString &what)
{
    const int grant = grantOf(session, book);
    if (grant < 0)
        throw ServiceError(u"用户“%1”没有账套%2的权限"_s.arg(ServiceError::excerpt(session.userName())).arg(book));
    // Bit 0 asks for an entry alone, so a grant of 0 still reads. With grant 1, Write passes (1 &
    // 1) and Delete is refused (1 & 2 = 0).
    if (bit != 0 && (grant & bit) == 0)
        throw ServiceError(
            u"用户“%1”没有账套%2的%3权限"_s.arg(ServiceError::excerpt(session.userName())).arg(book).arg(what));
}

} // namespace

void BookAccess::requireRead(const Session &session, qint64 book)
{
    require(session, book, 0, QString());
}

void BookAccess::requireWrite(const Session &session, qint64 book)
{
    require(session, book, Write, u"修改"_s);
}

void BookAccess::requireDelete(const Session &session, qint64 book)
{
    require(session, book, Delete, u"删除"_s);
}

void BookAccess::requireWriteOnAnyBook(const Session &session, const QString &what)
{
    const auto q = session.cached(u"SELECT 1 FROM book_grants WHERE vc_user = ? AND (l_grant & ?) <> 0"_s);
    q->bindValue(0, session.userName());
    q->bindValue(1, int(Write));
    Session::exec(*q);
    if (!q->next())
        throw ServiceError(
            u"用户“%1”没有任何账套的修改权限，不能%2"_s.arg(ServiceError::excerpt(session.userName()), what));
}
