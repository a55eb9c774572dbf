#pragma once

#include "FrameworkUiGlobal.h"

#include <QWidget>

// A form: a screen with its own components, its frames and action lists. It may be a
// window of its own or be embedded in a host's window (a tab of the host's shell);
// either way the frames on it close it, and it alone offers their shortcuts.
class FRAMEWORKUI_EXPORT TForm : public QWidget
{
    Q_OBJECT

public:
    explicit TForm(QWidget *parent = nullptr);
    ~TForm() override;
};

// The form a widget lies on: the nearest TForm around it (the widget itself included),
// else its window. Null for null.
FRAMEWORKUI_EXPORT QWidget *ParentForm(QWidget *widget);
