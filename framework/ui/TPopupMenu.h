#pragma once

#include "FrameworkUiGlobal.h"

#include <QMenu>
#include <QPointer>

#include <functional>

// A context menu with a before-popup handler that owners may chain, and the component
// it popped up for.
class FRAMEWORKUI_EXPORT TPopupMenu : public QMenu
{
    Q_OBJECT

public:
    explicit TPopupMenu(QWidget *parent = nullptr);

    // The control the menu last popped up for; null before the first popup.
    QObject *PopupComponent() const { return m_popupComponent; }
    void setPopupComponent(QObject *component) { m_popupComponent = component; }

    // Runs OnPopup, then shows the menu at the screen point (not modal).
    void Popup(QObject *component, const QPoint &globalPos);
    // Runs OnPopup as the menu does before it shows.
    void DoPopup();

    std::function<void(QObject *Sender)> OnPopup;

private:
    QPointer<QObject> m_popupComponent;
};
