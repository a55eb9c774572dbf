/*
 * Caches the securities lists against the database's change count; current() returns a reference
 * to the cached lists, which a later call may refill in place.
 */
#include "StockChoices.h"

#include "bwPubUtils.h"

#include "Recordset.h"
#include "Variant.h"
#include "BussinessMethod.h"
#include "XmlToRecordSet.h"

using namespace Qt::StringLiterals;

const StockChoices::Lists &StockChoices::current()
{
    // Read before the lists, so a change made during loading shows as a newer count on the next
    // call.
    const std::optional<qint64> version = databaseVersion();
    if (m_version && version && *version == *m_version)
        return m_lists;
    // A count that cannot be read loads every time, as a screen without the count would.
    LoadStockList(QString(), QString(), &m_lists.keys, &m_lists.labels, &m_lists.names);
    // LoadStockList leaves the lists empty on failure too, so an empty result is not remembered
    // and the next call loads again.
    m_version = m_lists.keys.isEmpty() ? std::nullopt : version;
    return m_lists;
}

std::optional<qint64> StockChoices::databaseVersion() const
{
    QVariant result;
    QString errorText;
    if (BussinessMethod(u"Stock_Version"_s, u"<Param/>"_s, result, errorText) < 0)
        return std::nullopt;
    RecordsetPtr rows;
    XmlToRecordSet(result, rows);
    if (!rows || rows->recordCount() != 1 || rows->isNull(0))
        return std::nullopt;
    return rows->value(0).toLongLong();
}
