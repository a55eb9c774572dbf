#include "TCurrencyEdit.h"

#include "DisplayFormat.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QPointer>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Digits with one point, a sign and thousands separators; one for every edit.
QValidator *numberValidator()
{
    static QPointer<QRegularExpressionValidator> validator;
    if (!validator) {
        validator = new QRegularExpressionValidator(QRegularExpression(u"[-+]?[0-9,]*\\.?[0-9]*"_s));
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
    connect(this, &QLineEdit::editingFinished, this, &TCurrencyEdit::commitTyped);
    showValue();
}

TCurrencyEdit::~TCurrencyEdit() = default;

void TCurrencyEdit::setValue(double value)
{
    m_typed = false;
    storeValue(CheckValue(value));
    showValue();
}

void TCurrencyEdit::setDisplayFormat(const QString &format)
{
    m_displayFormat = format;
    showValue();
}

void TCurrencyEdit::setMinValue(double value)
{
    m_minValue = value;
    setValue(m_value);
}

void TCurrencyEdit::setMaxValue(double value)
{
    m_maxValue = value;
    setValue(m_value);
}

void TCurrencyEdit::setText(const QString &text)
{
    setValue(ParseText(text).value_or(0));
}

double TCurrencyEdit::CheckValue(double value) const
{
    if (m_minValue == m_maxValue)
        return value;
    return std::clamp(value, m_minValue, m_maxValue);
}

std::optional<double> TCurrencyEdit::ParseText(const QString &text)
{
    QByteArray digits = text.trimmed().toLatin1();
    digits.replace(',', QByteArray());
    if (digits.startsWith('+'))
        digits.remove(0, 1);
    if (digits.isEmpty() || digits == "-" || digits == "." || digits == "-.")
        return 0.0;
    double value = 0;
    const char *end = digits.constData() + digits.size();
    const auto [last, error] = std::from_chars(digits.constData(), end, value, std::chars_format::fixed);
    if (error != std::errc() || last != end || !std::isfinite(value))
        return std::nullopt;
    return value == 0 ? 0.0 : value; // no negative zero
}

QString TCurrencyEdit::EditText(double value)
{
    return DisplayFormat::exactText(value);
}

void TCurrencyEdit::focusInEvent(QFocusEvent *event)
{
    // The exact digits go in before the base class selects the text on Tab.
    if (!isReadOnly() && event->reason() != Qt::PopupFocusReason) {
        m_typed = false;
        QLineEdit::setText(editingText());
    }
    QLineEdit::focusInEvent(event);
}

void TCurrencyEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason) {
        commitTyped();
        showValue();
    }
}

void TCurrencyEdit::userEdited(const QString &text)
{
    m_typed = true;
    if (const std::optional<double> value = ParseText(text))
        storeValue(*value);
}

void TCurrencyEdit::commitTyped()
{
    if (!m_typed)
        return;
    m_typed = false;
    storeValue(CheckValue(m_value));
}

void TCurrencyEdit::showValue()
{
    const bool editing = hasFocus() && !isReadOnly();
    const QString shown = editing                     ? editingText()
                          : m_displayFormat.isEmpty() ? DisplayFormat::generalText(m_value)
                                                      : DisplayFormat::formatFloat(m_displayFormat, m_value);
    // The same text again would only redo the line's layout.
    if (shown != QLineEdit::text())
        QLineEdit::setText(shown);
}

QString TCurrencyEdit::editingText() const
{
    return m_value == 0 ? QString() : EditText(m_value);
}

void TCurrencyEdit::storeValue(double value)
{
    if (value == m_value)
        return;
    m_value = value;
    if (OnChange)
        OnChange(this);
}
