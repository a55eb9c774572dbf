#pragma once

#include "ServicesGlobal.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string_view>

class Session;

// A write statement run once per row inside the caller's transaction, its values
// bound by position (from 0). On SQLite the values go straight into the database's
// own statement, texts as the UTF-8 they arrived in; on PostgreSQL many rows travel
// as one COPY; elsewhere through Qt.
class SERVICES_EXPORT RowStatement
{
public:
    // The statement `sql`; raises ServiceError when it does not prepare.
    static std::unique_ptr<RowStatement> prepare(const Session &session, const QString &sql);
    // Rows into the columns of a table, many at a time: COPY of `columns` on
    // PostgreSQL, the prepared `insert` of the same columns elsewhere. The rows are in
    // the table once finish() has returned.
    static std::unique_ptr<RowStatement> insertMany(const Session &session, const QString &table,
                                                    const QStringList &columns, const QString &insert);
    virtual ~RowStatement();

    virtual void bindInt(int column, qint64 value) = 0;
    // Money in ten-thousandths, stored exactly: as that integer on SQLite, as the
    // decimal it stands for in PostgreSQL's NUMERIC.
    virtual void bindMoney(int column, qint64 units) = 0;
    // UTF-8 that must stay valid until step() returns; never Null.
    virtual void bindText(int column, std::string_view utf8) = 0;
    virtual void bindNull(int column) = 0;
    // Runs the statement with the values bound and answers the rows it changed;
    // raises ServiceError with the reason.
    virtual qint64 step() = 0;
    // Runs an INSERT ... RETURNING of one column and answers that value.
    virtual qint64 stepReturningKey() = 0;
    // Sends what is still held back. A statement destroyed before gives its rows up.
    virtual void finish();
};
