#pragma once

#include "FrameworkUiGlobal.h"

#include <QColor>
#include <QList>

class QObject;
class QPixmap;
class QString;
class QWidget;

// The published properties of controls that code reaches by name, on Qt widgets:
// colours in the framework's value form, "ReadOnly" (Qt's "readOnly"), "Color" (the
// palette), "TabStop" (the focus policy's Tab bit) and "TabOrder" (a number per
// control among its windowed siblings, from which the window's focus chain is built).

// A colour as the framework holds it: 0x00BBGGRR.
using TColor = quint32;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clOlive = 0x008080;

FRAMEWORKUI_EXPORT QColor ColorFromTColor(TColor color);
FRAMEWORKUI_EXPORT TColor TColorFromColor(const QColor &color);
// The system's window colour (clWindow): the background of an editable field.
FRAMEWORKUI_EXPORT QColor SystemWindowColor();

// Whether the control's class has the property "ReadOnly"; setting answers false
// (and changes nothing) when it has none.
FRAMEWORKUI_EXPORT bool HasReadOnlyProperty(const QObject *control);
FRAMEWORKUI_EXPORT bool ReadOnlyProperty(const QObject *control);
FRAMEWORKUI_EXPORT bool SetReadOnlyProperty(QObject *control, bool readOnly);

// Whether the control has a colour of its own; push and speed buttons have none.
FRAMEWORKUI_EXPORT bool HasColorProperty(const QWidget *control);
// The background: the field colour of edits, combo boxes and memos, else the window
// colour. A drop-down list given a colour is drawn as a field from then on.
FRAMEWORKUI_EXPORT QColor ControlColor(const QWidget *control);
FRAMEWORKUI_EXPORT void SetControlColor(QWidget *control, const QColor &color);

// A windowed control can hold the focus; labels, images, bevels and speed buttons
// are drawn on their parent and cannot.
FRAMEWORKUI_EXPORT bool IsWindowedControl(const QWidget *control);
// A control placed in a form resource to hold others (a panel, a group box); the
// focus chain and the scaling go down into it.
FRAMEWORKUI_EXPORT bool IsContainerControl(const QWidget *control);

// Tab stop off: Tab passes the control by, a click still focuses it.
FRAMEWORKUI_EXPORT bool TabStop(const QWidget *control);
FRAMEWORKUI_EXPORT void SetTabStop(QWidget *control, bool tabStop);

// The position of the control among the windowed children of its parent, from 0.
// Setting moves it there and renumbers the others, which keep their order.
FRAMEWORKUI_EXPORT int TabOrder(const QWidget *control);
FRAMEWORKUI_EXPORT void SetTabOrder(QWidget *control, int tabOrder);
// The windowed children of `parent` in tab order.
FRAMEWORKUI_EXPORT QList<QWidget *> ChildrenInTabOrder(const QWidget *parent);
// Makes the window's focus chain follow the tab orders: each container's children
// in their order, depth first.
FRAMEWORKUI_EXPORT void ApplyTabOrder(QWidget *window);
// The first control in that order that Tab reaches (a tab stop, shown and enabled);
// null when there is none.
FRAMEWORKUI_EXPORT QWidget *FirstTabStop(const QWidget *window);

// A bitmap of the resources drawn as transparent image controls and glyphs draw it:
// the colour of its bottom-left pixel is left out.
FRAMEWORKUI_EXPORT QPixmap TransparentBitmap(const QString &resource);
