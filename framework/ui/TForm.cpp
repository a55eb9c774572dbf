/*
 * Finds the form around a widget by walking up its parents.
 */
#include "TForm.h"

TForm::TForm(QWidget *parent)
    : QWidget(parent)
{
}

TForm::~TForm() = default;

QWidget *ParentForm(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        // Stopping at a window keeps the search for a dialog's widget inside that dialog.
        if (w->isWindow() || qobject_cast<TForm *>(w))
            return w;
    }
    return nullptr;
}
