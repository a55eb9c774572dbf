#pragma once

#include "ZiRerGlobal.h"

#include "DateTime.h"

#include <QDateEdit>

#include <functional>

// A date picker with a drop-down calendar, in Chinese whatever the system's locale.
// It holds a full date-time: the user changes the day, the time of day stays what
// code last set.
//
// Typing replaces the whole date: the first character typed starts a new text, free
// text ("20261231", "2026-12-31", "2026/12/31"; "2026-2-3", "2026.12.31"), taken on
// Enter or when the focus leaves. A text that is no date that exists is refused with
// a message, the former date shows again and the focus comes back; it never becomes
// another date. Esc drops the text. The arrow keys and the calendar change the date
// at once.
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
    // The message that refuses a typed text.
    static QString RefusalText(const QString &typed);
    static QString RefusalTitle();

    // Takes what the user is typing, as Enter does, before code reads the date (a save
    // by a shortcut, the focus still here): true when the date stands, false when a
    // text was refused (its message shown, the focus back here).
    bool TakeTyping();

    // Sender is the picker.
    std::function<void(QObject *Sender)> OnChange;

signals:
    void changed();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // Tab leaves the picker, as it leaves any field; Left and Right go from part to part.
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent *event) override;
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
    QDateTime dateTimeFromText(const QString &text) const override;

private:
    void shownDateChanged(QDate date);
    // Takes a typed whole date as the user's change; then the date shows again. A text
    // that is no date is refused: at once, or (`later`, while the focus moves) once
    // the focus has gone where it was going.
    bool takeTyping(bool later);
    // Typed text gives way to the date.
    void endTyping();
    void refuse(const QString &typed);

    ::DateTime m_value;
    bool m_fromCode = false;
    bool m_typing = false; // the text is the user's, not yet taken
    QString m_refused;     // a text refused while the focus left, not yet told
};
