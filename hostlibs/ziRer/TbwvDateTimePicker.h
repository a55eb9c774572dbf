#pragma once

#include "ZiRerGlobal.h"

#include "DateTime.h"

#include <QDateEdit>

#include <functional>

// A date picker with a drop-down calendar. It holds a full date-time: the user
// changes the day, the time of day stays what code last set.
//
// OnChange is raised by the user's changes only (the calendar, typing, the arrow
// keys), not when code sets the date.
class ZIRER_EXPORT TbwvDateTimePicker : public QDateEdit
{
    Q_OBJECT

public:
    explicit TbwvDateTimePicker(QWidget *parent = nullptr);
    ~TbwvDateTimePicker() override;

    ::DateTime Date() const { return m_value; }
    void setDate(::DateTime value);
    using QDateEdit::setDate;

    bool ReadOnly() const { return isReadOnly(); }
    void setReadOnly(bool readOnly) { QDateEdit::setReadOnly(readOnly); }

    // Sender is the picker.
    std::function<void(QObject *Sender)> OnChange;

signals:
    void changed();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void shownDateChanged(QDate date);

    ::DateTime m_value;
    bool m_fromCode = false;
};
