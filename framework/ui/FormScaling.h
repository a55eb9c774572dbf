#pragma once

#include "FrameworkUiGlobal.h"

class QWidget;

// Form resources hold sizes and positions at 96 dots per inch. This scales them to
// the screen: the form's size, the geometry of children placed by position (not by
// a layout) and the fixed sizes of children, all by `factor`. It goes down through
// plain containers (QWidget, QFrame, QGroupBox) only; other controls place their own
// insides.
FRAMEWORKUI_EXPORT void ScaleFormResource(QWidget *form, double factor);
// The factor of the form's screen: its logical dots per inch over 96.
FRAMEWORKUI_EXPORT double ScreenScale(const QWidget *form);
// Pixels at 96 dpi on the form's screen, as MulDiv(pixels, dpi, 96) gives them.
FRAMEWORKUI_EXPORT int ScaledPixels(const QWidget *form, int pixels);
