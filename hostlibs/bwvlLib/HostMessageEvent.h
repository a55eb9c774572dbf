#pragma once

#include "BwvlLibGlobal.h"

#include <QEvent>
#include <QtGlobal>

// A window message of the host, delivered to a screen as an event: the host sends
// it with QCoreApplication::sendEvent, a screen takes it in event() or customEvent()
// by comparing the event's type with HostMessageEvent::Type.
class BWVLLIB_EXPORT HostMessageEvent : public QEvent
{
public:
    static constexpr quint32 WmUser = 0x0400;
    // The current account book changed; a first parameter of SelectCurrentBook asks
    // the screen to select the host's current book.
    static constexpr quint32 BookChanged = WmUser + 570;
    static constexpr qintptr SelectCurrentBook = 9999;

    // A fixed number, so that the host and every plug-in agree on it.
    static constexpr QEvent::Type Type = QEvent::Type(QEvent::User + 570);

    HostMessageEvent(quint32 msg, qintptr wParam, qintptr lParam);
    ~HostMessageEvent() override;

    quint32 msg() const { return m_msg; }
    qintptr wParam() const { return m_wParam; }
    qintptr lParam() const { return m_lParam; }

    // What a handler answers, as a window procedure would; 0 unless set.
    qintptr result() const { return m_result; }
    void setResult(qintptr result) { m_result = result; }

    HostMessageEvent *clone() const override;

private:
    quint32 m_msg;
    qintptr m_wParam;
    qintptr m_lParam;
    qintptr m_result = 0;
};
