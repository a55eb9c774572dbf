#pragma once

#include "FrameworkUiGlobal.h"

class QWidget;

// Form resources hold sizes and positions at 96 dots per inch. This scales them to
// the screen: the form's size, the geometry of children placed by position (not by
// a layout) and the fixed sizes of children, all by `factor`. It goes down through
// plain containers (QWidget, QFrame, QGroupBox) only; other controls place their own
// insides.
FRAMEWORKUI_EXPORT void ScaleFormResource(QWidget *form, double factor);
// The screen's pixels per inch: the logical dots per inch of the widget's screen (the
// primary screen's for no widget), a whole number as the platform gives it. Every size
// given at 96 dots per inch is scaled by this over 96.
FRAMEWORKUI_EXPORT int ScreenPixelsPerInch(const QWidget *widget);
// The factor of the form's screen: its pixels per inch over 96.
FRAMEWORKUI_EXPORT double ScreenScale(const QWidget *form);
// Pixels at 96 dpi on the form's screen, as MulDiv(pixels, pixels per inch, 96) gives them.
FRAMEWORKUI_EXPORT int ScaledPixels(const QWidget *form, int pixels);
