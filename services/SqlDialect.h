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

    // Schema text with {ID} (a generated integer key column), {MONEY} and {REAL}
    // replaced by this database's types.
    QString schemaText(QString ddl) const;

    // The statement that begins a transaction: a SQLite writer takes the write lock at
    // once (a deferred transaction that reads first cannot wait for the lock later).
    QString beginStatement(bool write) const;

    // A SELECT answering the database's local date and time as "yyyy-MM-dd hh:mm:ss".
    QString nowQuery() const;

    // Triggers that count every change of `table` (rows added, changed, removed) up in
    // the one row of `counter`'s column l_version, within the changing transaction.
    QStringList changeCounterTriggers(const QString &table, const QString &counter) const;

private:
    DatabaseUrl::Kind m_kind;
};
