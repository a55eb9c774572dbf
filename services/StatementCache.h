#pragma once

#include "ServicesGlobal.h"

#include <QSqlQuery>
#include <QString>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

// The prepared queries of one connection, kept by their SQL text for the next use of
// the same text: a service call then runs the statements the calls before it
// prepared. A holder has its query to itself; a second use of the text while the
// first holds it gets a query of its own, which is kept as well. A query comes back
// finished (its rows let go, so that it holds no read lock) with its values to be
// bound anew. Queries prepared inside a transaction stay good after it ends, committed
// or rolled back, on SQLite and PostgreSQL alike.
class SERVICES_EXPORT StatementCache
{
    struct Entry;

public:
    // A query taken from the cache, given back when the lease ends.
    class SERVICES_EXPORT Lease
    {
    public:
        Lease(Lease &&other) noexcept;
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;
        Lease &operator=(Lease &&) = delete;
        ~Lease();

        QSqlQuery &operator*() const;
        QSqlQuery *operator->() const;

    private:
        friend class StatementCache;
        explicit Lease(Entry *entry);

        Entry *m_entry; // Not owned; null once moved from.
    };

    StatementCache();
    ~StatementCache();
    StatementCache(const StatementCache &) = delete;
    StatementCache &operator=(const StatementCache &) = delete;

    // The query kept for `sql`, or a new one from `prepare` (which raises when the
    // text does not prepare; nothing is kept then).
    Lease take(const QString &sql, const std::function<QSqlQuery(const QString &)> &prepare);
    // Lets every query go that nobody holds; before the connection closes.
    void clear();
    // The queries kept, held or not.
    int size() const { return m_count; }

private:
    std::unordered_map<QString, std::vector<std::unique_ptr<Entry>>> m_entries;
    int m_count = 0;
};
