#include "TbwvDateTimePicker.h"

#include <QMouseEvent>

using namespace Qt::StringLiterals;

TbwvDateTimePicker::TbwvDateTimePicker(QWidget *parent)
    : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(u"yyyy-MM-dd"_s);
    setMinimumDate(QDate(100, 1, 1));
    setMaximumDate(QDate(9999, 12, 31));
    connect(this, &QDateEdit::dateChanged, this, &TbwvDateTimePicker::shownDateChanged);
    setDate(::DateTime::fromDate(QDate::currentDate()));
}

TbwvDateTimePicker::~TbwvDateTimePicker() = default;

void TbwvDateTimePicker::setDate(::DateTime value)
{
    m_fromCode = true;
    m_value = value;
    QDateEdit::setDate(value.date());
    m_fromCode = false;
}

void TbwvDateTimePicker::mousePressEvent(QMouseEvent *event)
{
    // A read-only picker opens no calendar either.
    if (isReadOnly()) {
        event->ignore();
        return;
    }
    QDateEdit::mousePressEvent(event);
}

void TbwvDateTimePicker::shownDateChanged(QDate date)
{
    if (m_fromCode)
        return;
    m_value = ::DateTime::fromDateTime(QDateTime(date, m_value.time(), Qt::UTC));
    emit changed();
    if (OnChange)
        OnChange(this);
}
