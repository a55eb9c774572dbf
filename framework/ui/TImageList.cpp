/*
 * Appends icons and never removes one, so an index from Add stays valid for the list's life.
 */
#include "TImageList.h"

TImageList::TImageList(QObject *owner, QSize size)
    : QObject(owner)
    , m_size(size)
{
}

int TImageList::Add(const QIcon &icon)
{
    m_icons.append(icon);
    return int(m_icons.size()) - 1;
}

QIcon TImageList::icon(int index) const
{
    return index >= 0 && index < m_icons.size() ? m_icons.at(index) : QIcon();
}
