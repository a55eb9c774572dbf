#pragma once

#include "FrameworkUiGlobal.h"

#include "Decimal.h"

#include <QLineEdit>
#include <QString>

#include <functional>
#include <optional>

// A numeric edit that keeps what was typed: its value is the exact decimal of its
// text, never rounded or clamped; whether the value is allowed is for the one who
// saves it to say. Without the focus it shows the value in its display format, or
// every digit of it where the format would show fewer; with the focus it shows the
// value's exact digits for editing. A text that is no number ("1e", "-") stays as it
// was typed and has no value.
class FRAMEWORKUI_EXPORT TCurrencyEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QString DisplayFormat READ DisplayFormat WRITE setDisplayFormat)

public:
    explicit TCurrencyEdit(QWidget *parent = nullptr);
    ~TCurrencyEdit() override;

    // The value of the text: 0 for an empty one, nothing for one that is no number.
    std::optional<Decimal> Value() const { return m_value; }
    void setValue(const Decimal &value);

    QString DisplayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format);

    // The text shown. Setting it takes it as typed: its value when it is a number
    // (thousands separators allowed), otherwise it is kept with no value.
    QString Text() const { return text(); }
    void setText(const QString &text);

    // The value of a text: digits with one point, an optional sign, thousands
    // separators and an exponent ("1,234.5", "-5", "1e15"); 0 when empty; nothing when
    // it is no such number.
    static std::optional<Decimal> ParseText(const QString &text);
    // The exact digits of a value, with no exponent and no separators.
    static QString EditText(const Decimal &value);

    // Raised when the value changes, by the user or by code. Sender is the edit.
    std::function<void(QObject *Sender)> OnChange;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void userEdited(const QString &text);
    void showValue();
    QString editingText() const;
    void store(std::optional<Decimal> value, const QString &text);

    std::optional<Decimal> m_value = Decimal();
    QString m_typed; // the text as it was given, shown while it is no number
    QString m_displayFormat;
};
