#pragma once

#include "FrameworkUiGlobal.h"

#include <QPlainTextEdit>
#include <QString>

// A memo: plain text of which at most MaxLength characters (0: no limit) are typed or
// pasted; a text set by code is kept whole.
// WantReturns says whether Enter belongs to the memo (a line break) or to the form
// around it; Tab always moves on to the next control.
class FRAMEWORKUI_EXPORT TMemo : public QPlainTextEdit
{
    Q_OBJECT
    Q_PROPERTY(int MaxLength READ MaxLength WRITE setMaxLength)
    Q_PROPERTY(bool WantReturns READ WantReturns WRITE setWantReturns)
    Q_PROPERTY(QString Text READ Text WRITE setText)

public:
    explicit TMemo(QWidget *parent = nullptr);
    ~TMemo() override;

    int MaxLength() const { return m_maxLength; }
    void setMaxLength(int maxLength);
    bool WantReturns() const { return m_wantReturns; }
    void setWantReturns(bool wantReturns) { m_wantReturns = wantReturns; }

    // Line breaks are "\n".
    QString Text() const { return toPlainText(); }
    void setText(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    int room() const;

    int m_maxLength = 0;
    bool m_wantReturns = true;
};
