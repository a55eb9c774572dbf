#pragma once

class Session;

// The user "bench" with full grants on book 1001, its own account, one counterparty and
// securities 1..count coded 600001.., each in its own transaction.
void InsertBenchBook(Session &session, int securities);
