#include "TCurrencyEdit.h"

#include "DisplayFormat.h"
#include "ValueParser.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QPointer>
#include <QRegularExpressionValidator>

using namespace Qt::StringLiterals;

namespace {

// Digits with one point, a sign, thousands separators and an exponent; one for every
// edit. Letters other than the exponent's never get in.
QValidator *numberValidator()
{
    static QPointer<QRegularExpressionValidator> validator;
    if (!validator) {
        validator =
            new QRegularExpressionValidator(QRegularExpression(u"[-+]?[0-9,]*\\.?[0-9]*([eE][-+]?[0-9]*)?"_s));
        validator->setParent(QCoreApplication::instance());
    }
    return validator;
}

} // namespace

TCurrencyEdit::TCurrencyEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(numberValidator());
    connect(this, &QLineEdit::textEdited, this, &TCurrencyEdit::userEdited);
    showValue();
}

TCurrencyEdit::~TCurrencyEdit() = default;

void TCurrencyEdit::setValue(const Decimal &value)
{
    store(value, EditText(value));
    showValue();
}

void TCurrencyEdit::setDisplayFormat(const QString &format)
{
    m_displayFormat = format;
    showValue();
}

void TCurrencyEdit::setText(const QString &text)
{
    store(ParseText(text), text);
    showValue();
}

std::optional<Decimal> TCurrencyEdit::ParseText(const QString &text)
{
    QString digits = text.trimmed();
    digits.remove(u',');
    if (digits.isEmpty())
        return Decimal();
    Decimal value;
    if (ValueParser::parseDecimal(QStringView(digits), value) != ValueParser::Status::Ok)
        return std::nullopt;
    return value;
}

QString TCurrencyEdit::EditText(const Decimal &value)
{
    return value.toString();
}

void TCurrencyEdit::focusInEvent(QFocusEvent *event)
{
    // The exact digits go in before the base class selects the text on Tab.
    if (!isReadOnly() && event->reason() != Qt::PopupFocusReason)
        QLineEdit::setText(editingText());
    QLineEdit::focusInEvent(event);
}

void TCurrencyEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        showValue();
}

void TCurrencyEdit::userEdited(const QString &text)
{
    store(ParseText(text), text);
}

void TCurrencyEdit::showValue()
{
    QString shown;
    if (hasFocus() && !isReadOnly()) {
        shown = editingText();
    } else if (!m_value) {
        shown = m_typed;
    } else {
        shown = m_displayFormat.isEmpty() ? EditText(*m_value) : DisplayFormat::formatDecimal(m_displayFormat, *m_value);
        // A format that shows fewer decimals than the value has would show another value.
        if (ParseText(shown) != m_value)
            shown = EditText(*m_value);
    }
    // The same text again would only redo the line's layout.
    if (shown != QLineEdit::text())
        QLineEdit::setText(shown);
}

QString TCurrencyEdit::editingText() const
{
    if (!m_value)
        return m_typed;
    return m_value->isZero() ? QString() : EditText(*m_value);
}

void TCurrencyEdit::store(std::optional<Decimal> value, const QString &text)
{
    m_typed = text;
    if (value == m_value)
        return;
    m_value = value;
    if (OnChange)
        OnChange(this);
}
