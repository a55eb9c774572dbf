#pragma once

#include <QDate>

class Session;

// The user "bench" with full grants on book 1001, its own account, one counterparty and
// securities 1..count coded 600001.., each in its own transaction.
void InsertBenchBook(Session &session, int securities);

// `count` entries of book 1001 as the import writes them, in one transaction: entry i
// on day `first` + i % `days`, of security 1 + i % `securities`, the business types in
// turn, an amount of 1000 + 1.25 i, and the memo "备注i" on every third entry.
void InsertBenchEntries(Session &session, int count, int securities, QDate first, int days);
