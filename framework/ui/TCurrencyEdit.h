#pragma once

#include "FrameworkUiGlobal.h"

#include <QLineEdit>
#include <QString>

#include <functional>
#include <optional>

// A numeric edit holding its value as a double. Without the focus it shows the value
// in its display format; with the focus it shows the value's exact digits for
// editing. The value changes only when the user edits the text (or code sets it), so
// a value that came in with more digits than the format shows goes out unchanged.
// A range whose ends differ clamps every value into it.
class FRAMEWORKUI_EXPORT TCurrencyEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(double Value READ Value WRITE setValue)
    Q_PROPERTY(QString DisplayFormat READ DisplayFormat WRITE setDisplayFormat)
    Q_PROPERTY(double MinValue READ MinValue WRITE setMinValue)
    Q_PROPERTY(double MaxValue READ MaxValue WRITE setMaxValue)

public:
    explicit TCurrencyEdit(QWidget *parent = nullptr);
    ~TCurrencyEdit() override;

    double Value() const { return m_value; }
    void setValue(double value);

    QString DisplayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format);
    double MinValue() const { return m_minValue; }
    void setMinValue(double value);
    double MaxValue() const { return m_maxValue; }
    void setMaxValue(double value);

    // The text shown. Setting it reads a number from it (thousands separators
    // allowed; empty or not a number gives 0), as the value's text form.
    QString Text() const { return text(); }
    void setText(const QString &text);

    // The value clamped into the range when its ends differ.
    double CheckValue(double value) const;
    // The value of a typed text: digits with one point, an optional sign and
    // thousands separators; nothing when it is not such a number.
    static std::optional<double> ParseText(const QString &text);
    // The exact digits of a value, with no exponent and no separators.
    static QString EditText(double value);

    // Raised when the value changes, by the user or by code. Sender is the edit.
    std::function<void(QObject *Sender)> OnChange;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void userEdited(const QString &text);
    void commitTyped();
    void showValue();
    QString editingText() const;
    void storeValue(double value);

    double m_value = 0;
    double m_minValue = 0;
    double m_maxValue = 0;
    QString m_displayFormat;
    bool m_typed = false; // the user edited the text since it showed the value
};
