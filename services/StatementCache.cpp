/*
 * Hands out prepared queries by SQL text, marking an entry held while its Lease lives. A text has
 * a list of entries, one for each use that overlapped another, and m_count is the total over the
 * lists. Entries are allocated singly, so a Lease's pointer stays good while lists grow or the map
 * rehashes; the cache must outlive its leases.
 */
#include "StatementCache.h"

namespace {

// More texts than the services have: a caller building texts from values (which the
// services never do) would otherwise fill the cache without end.
constexpr int kMostKept = 256;

} // namespace

struct StatementCache::Entry
{
    QSqlQuery query;
    bool held = false;
};

StatementCache::Lease::Lease(Entry *entry)
    : m_entry(entry)
{
    m_entry->held = true;
}

StatementCache::Lease::Lease(Lease &&other) noexcept
    : m_entry(other.m_entry)
{
    other.m_entry = nullptr;
}

StatementCache::Lease::~Lease()
{
    if (!m_entry)
        return;
    m_entry->query.finish();
    m_entry->held = false;
}

QSqlQuery &StatementCache::Lease::operator*() const
{
    return m_entry->query;
}

QSqlQuery *StatementCache::Lease::operator->() const
{
    return &m_entry->query;
}

StatementCache::StatementCache() = default;

StatementCache::~StatementCache() = default;

StatementCache::Lease StatementCache::take(const QString &sql, const std::function<QSqlQuery(const QString &)> &prepare)
{
    auto it = m_entries.find(sql);
    if (it != m_entries.end()) {
        for (const std::unique_ptr<Entry> &entry : it->second) {
            if (!entry->held)
                return Lease(entry.get());
        }
    }
    auto entry = std::make_unique<Entry>();
    // Prepared before the map is touched, so that an exception leaves the cache as it was.
    entry->query = prepare(sql);
    // Held entries survive the clearing, so the count can still pass the limit.
    if (m_count >= kMostKept) {
        clear();
        // Clearing may have erased the list `it` pointed to.
        it = m_entries.find(sql);
    }
    if (it == m_entries.end())
        it = m_entries.emplace(sql, std::vector<std::unique_ptr<Entry>>()).first;
    it->second.push_back(std::move(entry));
    ++m_count;
    return Lease(it->second.back().get());
}

void StatementCache::clear()
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        std::vector<std::unique_ptr<Entry>> &entries = it->second;
        const auto before = entries.size();
        std::erase_if(entries, [](const std::unique_ptr<Entry> &entry) { return !entry->held; });
        m_count -= int(before - entries.size());
        it = entries.empty() ? m_entries.erase(it) : std::next(it);
    }
}
