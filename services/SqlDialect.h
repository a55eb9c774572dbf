#pragma once

#include "DatabaseUrl.h"
#include "ServicesGlobal.h"

#include <QString>
#include <QStringList>

// Everything that differs between SQLite and PostgreSQL. All other SQL is written
// once, in the part both run.
class SERVICES_EXPORT SqlDialect
{
public:
    explicit SqlDialect(DatabaseUrl::Kind kind)
        : m_kind(kind)
    {
    }

    DatabaseUrl::Kind kind() const { return m_kind; }
    QString driverName() const;

    // Schema text with {ID} (a generated integer key column), {KEY} (the same for rows
    // never removed), {MONEY} and {REAL} replaced by this database's types, and
    // {EXACT_MONEY}: a money column as the money rule keeps it (SqlStorage::Money), an
    // integer of ten-thousandths on SQLite and NUMERIC(19,4) on PostgreSQL. The older
    // steps' {MONEY} and {REAL} are not exact on SQLite.
    QString schemaText(QString ddl) const;

    // The statement that begins a transaction: a SQLite writer takes the write lock at
    // once (a deferred transaction that reads first cannot wait for the lock later).
    QString beginStatement(bool write) const;

    // A SELECT answering the database's local date and time as "yyyy-MM-dd hh:mm:ss".
    QString nowQuery() const;

    // Who writes and when is the database's to say. On PostgreSQL a write names no
    // change column: the server's defaults and triggers fill them from session_user
    // and the transaction's time, and desks may not name them. On SQLite, whose
    // triggers cannot change a row, a write gives them these expressions, the
    // functions the session registers on its connection, and the triggers refuse any
    // other value.
    bool stampsInStatements() const { return m_kind == DatabaseUrl::Kind::Sqlite; }
    // Who is signed in and the time of the transaction as "yyyy-MM-dd hh:mm:ss", as
    // SQL expressions.
    QString userStamp() const;
    QString timeStamp() const;

    // The SELECT of the book and the security (l_ztbh, l_zqnm) of entry `?`, whichever
    // book it is in; no row when there is no such entry. A desk without a grant on that
    // book is then told so, rather than that the entry is missing (on PostgreSQL row
    // security hides the entry itself).
    QString storedEntryQuery() const;

    // The clause that ends a SELECT of rows the transaction goes on to change: it locks
    // them against other writers until the transaction ends. None on SQLite, whose
    // writing transaction holds the database's write lock from its start.
    QString lockForChange() const;
    // How the money columns (SqlStorage::Money) come back: integers of ten-thousandths
    // on SQLite, a NUMERIC's text on PostgreSQL.
    bool moneyInUnits() const { return m_kind == DatabaseUrl::Kind::Sqlite; }

    // Triggers that count every change of `table` (rows added, changed, removed) up in
    // the one row of `counter`'s column l_version, within the changing transaction.
    QStringList changeCounterTriggers(const QString &table, const QString &counter) const;

private:
    DatabaseUrl::Kind m_kind;
};
