#include "TMemo.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

TMemo::TMemo(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
}

TMemo::~TMemo() = default;

void TMemo::setMaxLength(int maxLength)
{
    m_maxLength = qMax(0, maxLength);
}

void TMemo::setText(const QString &text)
{
    setPlainText(m_maxLength > 0 ? text.left(m_maxLength) : text);
}

// Characters that may still be added in place of the selection; -1 for no limit.
int TMemo::room() const
{
    if (m_maxLength <= 0)
        return -1;
    const QTextCursor cursor = textCursor();
    const int length = int(toPlainText().size()) - int(cursor.selectionEnd() - cursor.selectionStart());
    return qMax(0, m_maxLength - length);
}

void TMemo::keyPressEvent(QKeyEvent *event)
{
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (isReturn && !m_wantReturns) {
        event->ignore();
        return;
    }
    const QString typed = isReturn ? QStringLiteral("\n") : event->text();
    const bool printable = !typed.isEmpty() && (isReturn || typed.at(0).isPrint());
    if (printable && !isReadOnly() && room() >= 0 && room() < typed.size()) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TMemo::insertFromMimeData(const QMimeData *source)
{
    const int left = room();
    if (left < 0 || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    textCursor().insertText(source->text().left(left));
    ensureCursorVisible();
}

void TMemo::inputMethodEvent(QInputMethodEvent *event)
{
    const int left = room();
    if (left < 0 || event->commitString().size() <= left) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent limited(event->preeditString(), event->attributes());
    limited.setCommitString(event->commitString().left(left), event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&limited);
}
