/*
 * Records the component before OnPopup runs, so the handler can ask what the menu is for.
 */
#include "TPopupMenu.h"

TPopupMenu::TPopupMenu(QWidget *parent)
    : QMenu(parent)
{
}

void TPopupMenu::DoPopup()
{
    if (OnPopup)
        OnPopup(this);
}

void TPopupMenu::Popup(QObject *component, const QPoint &globalPos)
{
    m_popupComponent = component;
    DoPopup();
    popup(globalPos);
}
