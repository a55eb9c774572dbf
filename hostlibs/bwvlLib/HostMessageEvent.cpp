/*
 * Builds the host's message event with its fixed type; a clone carries the handler's result too.
 */
#include "HostMessageEvent.h"

HostMessageEvent::HostMessageEvent(quint32 msg, qintptr wParam, qintptr lParam)
    : QEvent(Type)
    , m_msg(msg)
    , m_wParam(wParam)
    , m_lParam(lParam)
{
}

HostMessageEvent::~HostMessageEvent() = default;

HostMessageEvent *HostMessageEvent::clone() const
{
    return new HostMessageEvent(*this);
}
