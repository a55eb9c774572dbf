/*
 * Converts sizes given at 96 dots per inch to another pixel density. ScaleFormResource() goes
 * through the child widgets and then resizes the form, while the remaining functions derive
 * factors and single lengths from the screen's density. Scaling starts from the current geometry,
 * so a second call on the same form multiplies it again.
 */
#include "FormScaling.h"

#include "ControlProperties.h"

#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QLayout>
#include <QWidget>

#include <cmath>

namespace {

// Rounds to the nearest pixel, halves away from zero: 10 at factor 1.25 is 12.5 and gives 13.
int scale(int value, double factor)
{
    // Qt's "no limit" stays as it is.
    if (value >= QWIDGETSIZE_MAX)
        return value;
    return int(std::lround(value * factor));
}

QSize scale(QSize size, double factor)
{
    return QSize(scale(size.width(), factor), scale(size.height(), factor));
}

void scaleChildren(QWidget *parent, double factor)
{
    // A layout sets the geometry of its children itself, so for those only the size limits are
    // scaled.
    const bool placedByLayout = parent->layout() != nullptr;
    for (QObject *object : parent->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (!child || child->isWindow())
            continue;
        // The limits go before the geometry because Qt clamps setGeometry() to them: a control
        // fixed at 100 pixels could not grow to 150 under its old maximum.
        child->setMinimumSize(scale(child->minimumSize(), factor));
        child->setMaximumSize(scale(child->maximumSize(), factor));
        if (!placedByLayout) {
            const QRect g = child->geometry();
            child->setGeometry(scale(g.x(), factor), scale(g.y(), factor), scale(g.width(), factor),
                               scale(g.height(), factor));
        }
        // Containers of the resource hold more of it; a control of its own kind (a frame
        // with its own resource, a grid) lays out its inside itself.
        if (IsContainerControl(child))
            scaleChildren(child, factor);
    }
}

} // namespace

void ScaleFormResource(QWidget *form, double factor)
{
    if (!form || factor <= 0 || factor == 1.0)
        return;
    scaleChildren(form, factor);
    form->resize(scale(form->size(), factor));
}

int ScreenPixelsPerInch(const QWidget *widget)
{
    if (widget)
        return widget->logicalDpiY();
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen, 96 makes the factor 1.
    return screen ? int(std::lround(screen->logicalDotsPerInchY())) : 96;
}

double ScreenScale(const QWidget *form)
{
    return ScreenPixelsPerInch(form) / 96.0;
}

int ScaledPixels(const QWidget *form, int pixels)
{
    return int(std::lround(double(pixels) * ScreenPixelsPerInch(form) / 96.0));
}
