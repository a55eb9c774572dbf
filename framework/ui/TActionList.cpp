/*
 * Groups actions it does not own, to match keys against them, run their updates and announce new
 * images. Each action points back through m_list, which the destructor clears so that none keeps a
 * pointer to a dead list.
 */
#include "TActionList.h"

#include "TAction.h"
#include "TImageList.h"

#include <atomic>

namespace {
// Atomic, so lists created in different threads still get distinct numbers.
std::atomic<quint64> nextSerial{1};
}

TActionList::TActionList(QObject *owner)
    : QObject(owner)
    , m_serial(nextSerial++)
{
}

TActionList::~TActionList()
{
    for (TAction *action : std::as_const(m_actions))
        action->m_list = nullptr;
}

void TActionList::setImages(const TImageList *images)
{
    m_images = images;
    for (TAction *action : std::as_const(m_actions))
        emit action->changed();
}

TAction *TActionList::Actions(int index) const
{
    return index >= 0 && index < m_actions.size() ? m_actions.at(index) : nullptr;
}

int TActionList::IndexOf(const TAction *action) const
{
    return int(m_actions.indexOf(const_cast<TAction *>(action)));
}

bool TActionList::IsShortCut(QKeyCombination key)
{
    for (TAction *action : std::as_const(m_actions)) {
        // The search stops at the first match, even when that action is disabled and Execute
        // returns false.
        if (action->matchesShortCut(key))
            return action->Execute();
    }
    return false;
}

void TActionList::UpdateActions()
{
    // Guarded copy: an OnUpdate handler may add, remove or delete actions during the loop, and a
    // deleted one then reads null.
    const QList<QPointer<TAction>> actions(m_actions.cbegin(), m_actions.cend());
    for (const QPointer<TAction> &action : actions) {
        if (action)
            action->Update();
    }
}

void TActionList::add(TAction *action)
{
    if (!m_actions.contains(action))
        m_actions.append(action);
}

void TActionList::remove(TAction *action)
{
    m_actions.removeOne(action);
}
