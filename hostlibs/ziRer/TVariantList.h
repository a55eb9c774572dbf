#pragma once

#include "ZiRerGlobal.h"

#include <QVariant>
#include <QVariantList>

// A list of variants whose lookup compares as node IDs do (Variant::sameNodeId).
class ZIRER_EXPORT TVariantList
{
public:
    void Add(const QVariant &value);
    // Raises std::out_of_range outside 0..Count()-1.
    QVariant Get(int index) const;
    void Delete(int index);
    // Index of the first equal entry; -1 when there is none.
    int IndexOf(const QVariant &value) const;
    void Clear();
    int Count() const;

private:
    QVariantList m_items;
};
