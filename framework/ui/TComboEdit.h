#pragma once

#include "FrameworkUiGlobal.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

// A line edit with a button at its right end. With DirectInput off the text cannot
// be typed, only set by code (as the button's handler does). Read-only also makes
// the button do nothing, so a read-only field cannot be changed through it either.
// Alt+Down presses the button from the keyboard.
class FRAMEWORKUI_EXPORT TComboEdit : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE setText)
    Q_PROPERTY(bool readOnly READ ReadOnly WRITE setReadOnly)
    Q_PROPERTY(bool DirectInput READ DirectInput WRITE setDirectInput)

public:
    explicit TComboEdit(QWidget *parent = nullptr);
    ~TComboEdit() override;

    QString Text() const;
    void setText(const QString &text);
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    bool DirectInput() const { return m_directInput; }
    void setDirectInput(bool directInput);
    void setGlyph(const QPixmap &glyph);

    // Runs OnButtonClick unless the edit is read-only.
    void DoClick();

    // Components; owned by the edit.
    QLineEdit *Edit() const { return m_edit; }
    QToolButton *Button() const { return m_button; }

    // Sender is the edit.
    std::function<void(QObject *Sender)> OnButtonClick;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateEdit();

    QLineEdit *m_edit;
    QToolButton *m_button;
    bool m_readOnly = false;
    bool m_directInput = true;
};
