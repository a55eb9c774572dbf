/*
 * Keeps the record of each import of underwrite entries, from its opening to its revoke. An import
 * calls open, which inserts the batch row and notes the highest entry key, then writes its
 * entries, then calls close, which stores the count, the digest and the key range. The revoke
 * relies on that range and on l_batch to find the entries again, and deletes them only while none
 * has been changed. The batch row stays after a revoke, marked with who did it and when, so the
 * list still shows it.
 */
#include "ImportBatches.h"

#include "BookAccess.h"
#include "RowStatement.h"
#include "ServiceError.h"
#include "ServiceParams.h"
#include "ServiceRegistry.h"
#include "Session.h"
#include "SqlRowset.h"

using namespace Qt::StringLiterals;
using SqlRowset::column;

namespace {

// One limit for two places: open refuses a longer name, and the list declares its answer field
// with the same length.
constexpr qsizetype kFileLength = 1000;

// Entries of a batch that a condition picks; found by the key range of the batch.
qint64 count(const Session &session, const QString &condition, qint64 batch, qint64 first, qint64 last)
{
    QSqlQuery q = session.prepare(u"SELECT COUNT(*) FROM underwrite_trades WHERE L_ID BETWEEN ? AND ? "
                                  "AND l_batch = ?"_s
                                  + condition);
    q.bindValue(0, first);
    q.bindValue(1, last);
    q.bindValue(2, batch);
    Session::exec(q);
    return q.next() ? q.value(0).toLongLong() : 0;
}

// On an empty table MAX still answers one row, holding Null, which toLongLong turns into 0; the
// first batch then starts at key 1.
qint64 highestKey(const Session &session)
{
    QSqlQuery q = session.prepare(u"SELECT MAX(L_ID) FROM underwrite_trades"_s);
    Session::exec(q);
    return q.next() ? q.value(0).toLongLong() : 0;
}

int list(ServiceCall &call)
{
    const qint64 book = call.params.integer("ztbh");
    BookAccess::requireRead(call.session, book);
    QSqlQuery q =
        call.session.prepare(u"SELECT L_ID, l_ztbh, vc_user, d_imported, l_count, vc_file, vc_hash, "
                             "vc_revoker, d_revoked FROM import_batches WHERE l_ztbh = ? ORDER BY L_ID DESC"_s);
    q.bindValue(0, book);
    Session::exec(q);
    const FieldDef imported = SqlRowset::field(u"d_imported"_s, FieldType::DateTime);
    const FieldDef revoked = SqlRowset::field(u"d_revoked"_s, FieldType::DateTime);
    call.rows = SqlRowset::read(q, {column(u"L_ID"_s, FieldType::Integer, 0, true),
                                    column(u"l_ztbh"_s, FieldType::Integer),
                                    column(u"vc_user"_s, FieldType::Text, 32),
                                    {imported, SqlStorage::DateTimeText},
                                    column(u"l_count"_s, FieldType::Integer),
                                    column(u"vc_file"_s, FieldType::Text, int(kFileLength)),
                                    column(u"vc_hash"_s, FieldType::Text, 64),
                                    column(u"vc_revoker"_s, FieldType::Text, 32),
                                    {revoked, SqlStorage::DateTimeText}});
    return int(call.rows->recordCount());
}

int revokeBatch(ServiceCall &call)
{
    const qint64 id = call.params.integer("id");
    QSqlQuery q = call.session.prepare(
        u"SELECT l_ztbh, vc_revoker, d_revoked, l_first, l_last FROM import_batches WHERE L_ID = ?"_s);
    q.bindValue(0, id);
    Session::exec(q);
    if (!q.next())
        throw ServiceError(u"导入批次“%1”不存在"_s.arg(id));
    const qint64 book = q.value(0).toLongLong();
    const qint64 first = q.value(3).toLongLong();
    const qint64 last = q.value(4).toLongLong();
    // A set d_revoked is what marks a batch as revoked, so a second revoke stops here. The time
    // and the user go into one arg call, which keeps a "%" sequence in the user's name from being
    // taken for a placeholder.
    if (!q.isNull(2))
        throw ServiceError(u"导入批次%1已于%2由用户“%3”撤销"_s.arg(id).arg(
            q.value(2).toString(), ServiceError::excerpt(q.value(1).toString())));
    q.finish();
    BookAccess::requireDelete(call.session, book);

    auto refuse = [&](qint64 changed) {
        return ServiceError(
            u"导入批次%1中有%2条承分销业务条目在导入后修改过，不能撤销；请先处理这些条目"_s.arg(id).arg(changed));
    };
    // Refuses before anything is written when an entry already has a revision above 0.
    if (const qint64 changed = count(call.session, u" AND l_revision <> 0"_s, id, first, last); changed > 0)
        throw refuse(changed);
    // Marked first, so that the history of each entry removed names the revoke.
    const SqlDialect &dialect = call.session.dialect();
    const auto mark = RowStatement::prepare(call.session, u"UPDATE import_batches SET vc_revoker = %1, d_revoked = %2 "
                                                          "WHERE L_ID = ?"_s.arg(dialect.userStamp(), dialect.timeStamp()));
    mark->bindInt(0, id);
    mark->step();
    // The revision is tested again because an entry may change after the count above. Of five
    // entries with one changed since, four are deleted, the next count finds 1 left and the revoke
    // is refused; the mark and the four deletes must then be rolled back with it.
    const auto remove = RowStatement::prepare(
        call.session, u"DELETE FROM underwrite_trades WHERE L_ID BETWEEN ? AND ? AND l_batch = ? AND l_revision = 0"_s);
    remove->bindInt(0, first);
    remove->bindInt(1, last);
    remove->bindInt(2, id);
    const qint64 removed = remove->step();
    // An entry changed by another desk meanwhile stays behind: then nothing is removed.
    if (const qint64 left = count(call.session, QString(), id, first, last); left > 0)
        throw refuse(left);

    RecordsetBuilder b(
        {SqlRowset::field(u"L_ID"_s, FieldType::Integer, 0, true), SqlRowset::field(u"l_count"_s, FieldType::Integer)});
    b.addRow();
    b.setInt(0, id);
    b.setInt(1, removed);
    call.rows = b.build();
    return int(removed);
}

} // namespace

void ImportBatches::registerAll(ServiceRegistry &registry)
{
    registry.add(u"UnderwriteTrade_Batch_List"_s, list);
    registry.add(u"UnderwriteTrade_Batch_Revoke"_s, revokeBatch, Session::Access::Write);
}

ImportBatches::Batch ImportBatches::open(const Session &session, qint64 book, const QString &file)
{
    if (file.size() > kFileLength)
        throw ServiceError(u"导入文件名不能超过%1个字符"_s.arg(kFileLength));
    const QByteArray name = file.toUtf8();
    // Who imported and when are the database's (SqlDialect).
    const SqlDialect &dialect = session.dialect();
    // Column names and values are filled in together or both left empty, so the two lists of the
    // INSERT always match. They come after the four placeholders, whose positions stay 0 to 3.
    const QString stamps = dialect.stampsInStatements() ? u", vc_user, d_imported"_s : QString();
    const QString values =
        dialect.stampsInStatements() ? u", %1, %2"_s.arg(dialect.userStamp(), dialect.timeStamp()) : QString();
    const auto insert = RowStatement::prepare(
        session, u"INSERT INTO import_batches (l_ztbh, l_count, vc_file, vc_hash%1) VALUES (?, ?, ?, ?%2) RETURNING L_ID"_s
                     .arg(stamps, values));
    insert->bindInt(0, book);
    insert->bindInt(1, 0);
    if (file.isEmpty())
        insert->bindNull(2);
    else
        insert->bindText(2, std::string_view(name.constData(), size_t(name.size())));
    // The digest comes with the count, in the same transaction.
    insert->bindText(3, std::string_view());
    Batch batch;
    batch.id = insert->stepReturningKey();
    // Must be read before the caller writes its first entry, or that entry would fall below the
    // range that close stores.
    batch.lastKeyBefore = highestKey(session);
    return batch;
}

void ImportBatches::close(const Session &session, const Batch &batch, qint64 count, const QByteArray &digest)
{
    // New keys are above every key before (SQLite never reuses one, PostgreSQL's
    // sequence only counts up), and the highest key this transaction sees is one of
    // its own or above them all.
    const auto update = RowStatement::prepare(
        session, u"UPDATE import_batches SET l_count = ?, l_first = ?, l_last = ?, vc_hash = ? WHERE L_ID = ?"_s);
    // With 40 as the highest key before and entries 41 to 45 written, the range is 41 to 45. An
    // import that wrote nothing, with no other new keys, gets 41 to 40, which BETWEEN matches with
    // no row.
    update->bindInt(0, count);
    update->bindInt(1, batch.lastKeyBefore + 1);
    update->bindInt(2, highestKey(session));
    update->bindText(3, std::string_view(digest.constData(), size_t(digest.size())));
    update->bindInt(4, batch.id);
    update->step();
}
