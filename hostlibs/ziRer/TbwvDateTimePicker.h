#pragma once

#include "ZiRerGlobal.h"

#include "DateTime.h"

#include <QDateEdit>

#include <functional>

// A date picker with a drop-down calendar, in Chinese whatever the system's locale.
// It holds a full date-time: the user changes the day, the time of day stays what
// code last set.
//
// Typing is free text ("2026-12-20", "2026-2-3", "20261220"; "-", "/" or "." between
// the parts): it is taken on Enter or when the focus leaves; a date that is
// incomplete or does not exist is dropped then and the former date shows again. The
// arrow keys and the calendar change the date at once.
//
// OnChange is raised by the user's changes only, and only when the day changed; not
// when code sets the date.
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

    // A typed date: "yyyy-M-d" with "-", "/" or "." between the parts, or "yyyyMMdd".
    // Null when the text is not a whole date that exists.
    static QDate ParseTypedDate(const QString &text);

    // Sender is the picker.
    std::function<void(QObject *Sender)> OnChange;

signals:
    void changed();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
    QDateTime dateTimeFromText(const QString &text) const override;

private:
    void shownDateChanged(QDate date);
    // Takes a typed whole date as the user's change; then the date shows again.
    void takeTyping();
    // Typed text gives way to the date.
    void endTyping();

    ::DateTime m_value;
    bool m_fromCode = false;
    bool m_typing = false; // the text is the user's, not yet taken
};
