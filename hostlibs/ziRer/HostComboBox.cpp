#include "HostComboBox.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

HostComboBox::HostComboBox(QWidget *parent)
    : QComboBox(parent)
{
}

HostComboBox::~HostComboBox() = default;

void HostComboBox::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    applyReadOnlyToEdit();
    if (readOnly)
        hidePopup();
}

void HostComboBox::applyReadOnlyToEdit()
{
    if (QLineEdit *edit = lineEdit())
        edit->setReadOnly(m_readOnly);
}

int HostComboBox::DropDownWidth() const
{
    QAbstractItemView *list = view();
    const int scrollBar = count() > maxVisibleItems() ? list->verticalScrollBar()->sizeHint().width() : 0;
    return list->sizeHintForColumn(0) + 2 * list->frameWidth() + scrollBar;
}

void HostComboBox::showPopup()
{
    if (m_readOnly)
        return;
    if (m_dropDownAutoWidth)
        view()->setMinimumWidth(qMax(width(), DropDownWidth()));
    QComboBox::showPopup();
}

void HostComboBox::keyPressEvent(QKeyEvent *event)
{
    if (m_readOnly) {
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void HostComboBox::wheelEvent(QWheelEvent *event)
{
    if (m_readOnly) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}
