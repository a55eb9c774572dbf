#pragma once

#include <QDate>
#include <QString>

class Session;
struct sqlite3;

// The user "bench" with full grants on book 1001, its own account, one counterparty and
// securities 1..count coded 600001.., each in its own transaction.
void InsertBenchBook(Session &session, int securities);

// `count` entries of book 1001 as the import writes them, in one transaction: entry i
// on day `first` + i % `days`, of security 1 + i % `securities`, the business types in
// turn, an amount of 1000 + 1.25 i, and the memo "备注i" on every third entry.
void InsertBenchEntries(Session &session, int count, int securities, QDate first, int days);

// On a connection of the bench's own: bw_user() and bw_now() as a session registers
// them (the user "bench"), so that the database's triggers run on its writes as well.
void RegisterStampFunctions(sqlite3 *db);
// Empties the entries and their history of a SQLite file between runs, writing no
// history of that (the history's triggers are dropped for it and made again), and
// vacuums it: each run starts from the same compact file.
void EmptyEntries(const QString &file);
// Drops the triggers that write the entries' history: a database without it, for the
// measure of what the history costs. On SQLite or PostgreSQL, through `session`.
void DropHistoryTriggers(Session &session);
