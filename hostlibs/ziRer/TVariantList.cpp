/*
 * Keeps an ordered list of variants addressed by int index. Get and Delete go through checkIndex,
 * which throws std::out_of_range before the list is touched.
 */
#include "TVariantList.h"

#include "Variant.h"

#include <stdexcept>
#include <string>

namespace {

void checkIndex(int index, qsizetype count)
{
    if (index < 0 || index >= count)
        throw std::out_of_range("TVariantList index " + std::to_string(index) + " out of range");
}

} // namespace

void TVariantList::Add(const QVariant &value)
{
    m_items.append(value);
}

QVariant TVariantList::Get(int index) const
{
    checkIndex(index, m_items.size());
    return m_items.at(index);
}

void TVariantList::Delete(int index)
{
    checkIndex(index, m_items.size());
    // Later items move down: deleting index 1 of three puts the third at 1.
    m_items.removeAt(index);
}

int TVariantList::IndexOf(const QVariant &value) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        // Equality is what Variant::sameNodeId says, and the first match wins among duplicates.
        if (Variant::sameNodeId(m_items.at(i), value))
            return static_cast<int>(i);
    }
    return -1;
}

void TVariantList::Clear()
{
    m_items.clear();
}

int TVariantList::Count() const
{
    return static_cast<int>(m_items.size());
}
