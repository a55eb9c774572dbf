#include "TbwvDateTimePicker.h"

#include "HandleException.h"
#include "MsgBoxFlags.h"
#include "bwMsgBox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSignalBlocker>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

bool isDateCharacter(QChar c)
{
    return c.isDigit() || c == u'-' || c == u'/' || c == u'.';
}

} // namespace

TbwvDateTimePicker::TbwvDateTimePicker(QWidget *parent)
    : QDateEdit(parent)
{
    // The screens speak Chinese, and so do the calendar's month and day names: the
    // calendar is built when it first drops down (building one costs more than the
    // rest of the picker) and takes the picker's locale then.
    setLocale(QLocale(QLocale::Chinese, QLocale::China));
    setCalendarPopup(true);
    setDisplayFormat(u"yyyy-MM-dd"_s);
    setMinimumDate(QDate(100, 1, 1));
    setMaximumDate(QDate(9999, 12, 31));
    // A typed date counts when it is complete: on Enter or when the focus leaves.
    setKeyboardTracking(false);
    connect(this, &QDateEdit::dateChanged, this, &TbwvDateTimePicker::shownDateChanged);
    setDate(::DateTime::fromDate(QDate::currentDate()));
}

TbwvDateTimePicker::~TbwvDateTimePicker() = default;

void TbwvDateTimePicker::setDate(::DateTime value)
{
    m_fromCode = true;
    m_typing = false;
    m_value = value;
    QDateEdit::setDate(value.date());
    m_fromCode = false;
}

QDate TbwvDateTimePicker::ParseTypedDate(const QString &text)
{
    static const QRegularExpression separated(u"^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})$"_s);
    static const QRegularExpression compact(u"^(\\d{4})(\\d{2})(\\d{2})$"_s);
    const QString typed = text.trimmed();
    QRegularExpressionMatch match = separated.match(typed);
    if (!match.hasMatch())
        match = compact.match(typed);
    if (!match.hasMatch())
        return {};
    return QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
}

QString TbwvDateTimePicker::RefusalText(const QString &typed)
{
    return u"“%1”不是有效的日期，请按20261231、2026-12-31或2026/12/31的格式输入"_s.arg(typed);
}

QString TbwvDateTimePicker::RefusalTitle()
{
    return u"输入日期"_s;
}

QValidator::State TbwvDateTimePicker::validate(QString &input, int &pos) const
{
    if (!m_typing)
        return QDateEdit::validate(input, pos);
    const QDate date = ParseTypedDate(input);
    return date.isValid() && date >= minimumDate() && date <= maximumDate() ? QValidator::Acceptable
                                                                            : QValidator::Intermediate;
}

void TbwvDateTimePicker::fixup(QString &input) const
{
    // Typed text is taken as it is or not at all.
    if (!m_typing)
        QDateEdit::fixup(input);
}

QDateTime TbwvDateTimePicker::dateTimeFromText(const QString &text) const
{
    if (!m_typing)
        return QDateEdit::dateTimeFromText(text);
    return QDateTime(ParseTypedDate(text), QTime(0, 0));
}

void TbwvDateTimePicker::keyPressEvent(QKeyEvent *event)
{
    // The text is edited here as plain text: the edit's own sections would take
    // "2026-12-20" typed over a selection apart, a digit at a time.
    QLineEdit *edit = lineEdit();
    const QString typed = event->text();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const bool character = plain && typed.size() == 1 && isDateCharacter(typed.front());
    const bool erase = plain && (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete);
    if (character || erase) {
        event->accept();
        if (isReadOnly())
            return;
        QString text = edit->text();
        int at = edit->cursorPosition();
        if (character && !m_typing) {
            // The first character typed starts a new date, wherever the cursor stood.
            text.clear();
            at = 0;
        } else if (edit->hasSelectedText()) {
            at = edit->selectionStart();
            text.remove(at, edit->selectedText().size());
        } else if (event->key() == Qt::Key_Backspace && at > 0) {
            text.remove(--at, 1);
        } else if (event->key() == Qt::Key_Delete) {
            text.remove(at, 1);
        }
        if (character)
            text.insert(at++, typed);
        m_typing = true;
        const QSignalBlocker quiet(edit);
        edit->setText(text);
        edit->setCursorPosition(at);
        return;
    }
    if (m_typing && event->key() == Qt::Key_Escape) {
        event->accept();
        endTyping();
        return;
    }
    if (m_typing
        && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right || event->key() == Qt::Key_Home
            || event->key() == Qt::Key_End)) {
        const QSignalBlocker quiet(edit);
        const bool mark = event->modifiers().testFlag(Qt::ShiftModifier);
        switch (event->key()) {
        case Qt::Key_Left: edit->cursorBackward(mark); break;
        case Qt::Key_Right: edit->cursorForward(mark); break;
        case Qt::Key_Home: edit->home(mark); break;
        default: edit->end(mark); break;
        }
        event->accept();
        return;
    }
    if (m_typing
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Up
            || event->key() == Qt::Key_Down || event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) {
        // The typed text first; a refused one goes no further.
        if (!takeTyping(false)) {
            event->accept();
            return;
        }
    }
    QDateEdit::keyPressEvent(event);
}

bool TbwvDateTimePicker::event(QEvent *event)
{
    // The keys that edit or take typed text are the picker's, not a shortcut's.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        const bool editing = plain
                             && ((key->text().size() == 1 && isDateCharacter(key->text().front()))
                                 || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete);
        const bool taking = m_typing && plain
                            && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter
                                || key->key() == Qt::Key_Escape);
        if (!isReadOnly() && (editing || taking)) {
            event->accept();
            return true;
        }
    }
    return QDateEdit::event(event);
}

void TbwvDateTimePicker::focusOutEvent(QFocusEvent *event)
{
    // The calendar dropping down, or another window in front (a message box, another
    // program), leaves the text as it is: the user comes back to it.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        takeTyping(true);
    QDateEdit::focusOutEvent(event);
}

bool TbwvDateTimePicker::focusNextPrevChild(bool next)
{
    return QWidget::focusNextPrevChild(next); // NOLINT(bugprone-parent-virtual-call): not QDateTimeEdit's parts
}

bool TbwvDateTimePicker::TakeTyping()
{
    if (!m_refused.isEmpty())
        return false; // its message is on its way
    return takeTyping(false);
}

bool TbwvDateTimePicker::takeTyping(bool later)
{
    if (!m_typing)
        return true;
    const QString typed = lineEdit()->text().trimmed();
    const QDate date = ParseTypedDate(typed);
    m_typing = false;
    const bool taken = date.isValid() && date >= minimumDate() && date <= maximumDate();
    if (taken)
        QDateEdit::setDate(date); // raises the change as the user's
    endTyping();
    if (taken || typed.isEmpty())
        return true;
    if (!later) {
        refuse(typed);
        return false;
    }
    // A message box now would come in the middle of the focus moving on.
    m_refused = typed;
    QMetaObject::invokeMethod(
        this,
        [this] {
            const QString refused = std::exchange(m_refused, QString());
            if (!refused.isEmpty())
                refuse(refused);
        },
        Qt::QueuedConnection);
    return false;
}

void TbwvDateTimePicker::refuse(const QString &typed)
{
    bwMsgBox(RefusalText(typed), RefusalTitle(), MsgBoxFlag::IconWarning);
    if (isVisible() && isEnabled()) {
        setFocus(Qt::OtherFocusReason);
        selectAll();
    }
}

void TbwvDateTimePicker::endTyping()
{
    m_typing = false;
    const QSignalBlocker quiet(lineEdit());
    lineEdit()->setText(textFromDateTime(dateTime()));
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
    m_typing = false;
    if (m_fromCode || date == m_value.date())
        return;
    m_value = ::DateTime::fromDateTime(QDateTime(date, m_value.time(), Qt::UTC));
    emit changed();
    if (OnChange)
        RunHandler([this] { OnChange(this); });
}
