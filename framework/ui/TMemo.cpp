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

namespace {

// Characters, not UTF-16 units: a character beyond the BMP counts once, as the
// services count it.
qsizetype characters(QStringView text)
{
    qsizetype n = 0;
    for (const QChar c : text)
        n += !c.isLowSurrogate();
    return n;
}

// The first `count` characters of `text`, no pair of surrogates split.
QString firstCharacters(const QString &text, qsizetype count)
{
    qsizetype units = 0;
    for (qsizetype taken = 0; units < text.size() && taken < count; ++taken)
        units += text[units].isHighSurrogate() && units + 1 < text.size() ? 2 : 1;
    return text.left(units);
}

} // namespace

void TMemo::setText(const QString &text)
{
    // The limit is the user's typing: a text given by code, a stored one, is shown whole.
    setPlainText(text);
}

// Characters that may still be added in place of the selection; -1 for no limit.
int TMemo::room() const
{
    if (m_maxLength <= 0)
        return -1;
    const QTextCursor cursor = textCursor();
    const QString text = toPlainText();
    const qsizetype selected = characters(QStringView(text).sliced(
        cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()));
    return int(qMax<qsizetype>(0, m_maxLength - (characters(text) - selected)));
}

void TMemo::keyPressEvent(QKeyEvent *event)
{
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (isReturn && !m_wantReturns) {
        event->ignore();
        return;
    }
    const QString typed = isReturn ? QStringLiteral("\n") : event->text();
    const bool printable = !typed.isEmpty() && (isReturn || typed.at(0).isPrint() || typed.at(0).isHighSurrogate());
    if (printable && !isReadOnly() && room() >= 0 && room() < characters(typed)) {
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
    textCursor().insertText(firstCharacters(source->text(), left));
    ensureCursorVisible();
}

void TMemo::inputMethodEvent(QInputMethodEvent *event)
{
    const int left = room();
    if (left < 0 || characters(event->commitString()) <= left) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent limited(event->preeditString(), event->attributes());
    limited.setCommitString(firstCharacters(event->commitString(), left), event->replacementStart(),
                            event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&limited);
}
