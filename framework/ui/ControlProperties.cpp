/*
 * Gives Qt widgets a uniform set of colour, read-only and tab-order properties, plus bitmaps with
 * a transparent background. Tab order is held as a number on each control, stored in a property
 * and counted among its siblings. SetTabOrder changes only those numbers; ApplyTabOrder must run
 * afterwards to carry them into Qt's own focus chain. ChildrenInTabOrder is the one place that
 * turns the numbers into an order, and the other tab functions rely on it. The drop-down style and
 * the masked pixmaps are shared across calls.
 */
#include "ControlProperties.h"

#include "TComboEdit.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBitmap>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QToolButton>

#include <algorithm>
#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr char kTabOrder[] = "TabOrder";

// Finds only properties declared by the class; one added at run time with setProperty gives -1, as
// does a null control.
int propertyIndex(const QObject *control, const char *name)
{
    return control ? control->metaObject()->indexOfProperty(name) : -1;
}

// Controls whose background is the field colour rather than the window colour.
bool paintsFieldColor(const QWidget *control)
{
    return qobject_cast<const QLineEdit *>(control) || qobject_cast<const QAbstractSpinBox *>(control)
           || qobject_cast<const QComboBox *>(control) || qobject_cast<const QAbstractScrollArea *>(control)
           || qobject_cast<const TComboEdit *>(control);
}

// Draws a drop-down list as a field, as an editable combo box is drawn, so that its
// background is its field colour (several styles draw lists as buttons).
class FieldComboStyle : public QProxyStyle
{
public:
    // Passing the style's name makes the proxy create a base style of its own. Passing the
    // application's style object would hand its ownership to the proxy.
    FieldComboStyle()
        : QProxyStyle(QApplication::style()->name())
    {
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        if (const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option);
            control == CC_ComboBox && combo && !combo->editable) {
            // The option is const, so a copy is changed. Only the drawing sees `editable`; the
            // combo box itself stays a plain list.
            QStyleOptionComboBox field = *combo;
            field.editable = true;
            QProxyStyle::drawComplexControl(control, &field, painter, widget);
            return;
        }
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
};

// QWidget::setStyle does not take ownership, so one instance is shared by the combo boxes and
// owned by the application. The QPointer turns null when the application deletes it, so a later
// call builds a new one instead of using a dangling pointer.
QStyle *fieldComboStyle()
{
    static QPointer<FieldComboStyle> style;
    if (!style) {
        style = new FieldComboStyle;
        style->setParent(qApp);
    }
    return style;
}

bool isBevel(const QWidget *control)
{
    const auto *frame = qobject_cast<const QFrame *>(control);
    // The exact class is compared because QLabel and other widgets also derive from QFrame.
    return frame && frame->metaObject() == &QFrame::staticMetaObject
           && (frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine);
}

} // namespace

// Red is in the lowest byte: 0xFF8000 gives red 0, green 128, blue 255. Bits above the lower 24
// are ignored.
QColor ColorFromTColor(TColor color)
{
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

// The inverse of ColorFromTColor; the alpha of the colour is dropped.
TColor TColorFromColor(const QColor &color)
{
    return TColor(color.red()) | (TColor(color.green()) << 8) | (TColor(color.blue()) << 16);
}

QColor SystemWindowColor()
{
    // This is the background of entry fields, the same role ControlColor reads for them, not the
    // palette's Window role.
    return QApplication::palette().color(QPalette::Base);
}

bool HasReadOnlyProperty(const QObject *control)
{
    const int index = propertyIndex(control, "readOnly");
    // A property that can only be read does not count, so SetReadOnlyProperty never reports
    // success for one.
    return index >= 0 && control->metaObject()->property(index).isWritable();
}

bool ReadOnlyProperty(const QObject *control)
{
    return HasReadOnlyProperty(control) && control->property("readOnly").toBool();
}

bool SetReadOnlyProperty(QObject *control, bool readOnly)
{
    if (!HasReadOnlyProperty(control))
        return false;
    control->setProperty("readOnly", readOnly);
    return true;
}

bool HasColorProperty(const QWidget *control)
{
    return control && !qobject_cast<const QPushButton *>(control) && !qobject_cast<const QToolButton *>(control);
}

QColor ControlColor(const QWidget *control)
{
    if (!control)
        return QColor();
    // Must pick the same palette role as SetControlColor, or a colour that was set would not read
    // back.
    return control->palette().color(paintsFieldColor(control) ? QPalette::Base : QPalette::Window);
}

void SetControlColor(QWidget *control, const QColor &color)
{
    if (!control)
        return;
    QPalette palette = control->palette();
    if (paintsFieldColor(control)) {
        palette.setColor(QPalette::Base, color);
        // An editable combo box is already drawn as a field, so only a plain list needs the
        // changed look.
        if (auto *combo = qobject_cast<QComboBox *>(control); combo && !combo->isEditable()) {
            // A box that can draw itself as a field is told to: a style of its own would
            // make Qt build its drop-down at once.
            if (propertyIndex(combo, "fieldLook") >= 0)
                combo->setProperty("fieldLook", true);
            else if (combo->style() != fieldComboStyle())
                combo->setStyle(fieldComboStyle());
        }
    } else {
        palette.setColor(QPalette::Window, color);
        // Without this a child widget does not fill its background, and the parent would show
        // through instead of the new colour.
        control->setAutoFillBackground(true);
    }
    control->setPalette(palette);
}

// Decides which widgets take part in tab ordering. Null gives false, so callers can pass the
// result of a failed cast.
bool IsWindowedControl(const QWidget *control)
{
    return control && !control->isWindow() && !qobject_cast<const QLabel *>(control)
           && !qobject_cast<const QToolButton *>(control) && !isBevel(control);
}

// Compares the exact class: a subclass with its own meta-object is no container, and
// collectFocusChain does not go into its children.
bool IsContainerControl(const QWidget *control)
{
    if (!control)
        return false;
    const QMetaObject *kind = control->metaObject();
    return kind == &QWidget::staticMetaObject || kind == &QFrame::staticMetaObject
           || kind == &QGroupBox::staticMetaObject;
}

bool TabStop(const QWidget *control)
{
    return control && (control->focusPolicy() & Qt::TabFocus);
}

void SetTabStop(QWidget *control, bool tabStop)
{
    if (!control)
        return;
    // The focus proxy is what Tab and a click reach.
    for (QWidget *w = control; w; w = w->focusProxy()) {
        const int policy = w->focusPolicy();
        // Only the Tab bit changes. Taking it from Qt::StrongFocus (11) leaves 10, so a click
        // still gives focus.
        w->setFocusPolicy(Qt::FocusPolicy(tabStop ? policy | Qt::TabFocus : policy & ~Qt::TabFocus));
    }
}

QList<QWidget *> ChildrenInTabOrder(const QWidget *parent)
{
    QList<QWidget *> children;
    if (!parent)
        return children;
    // Each number read once: a look-up by name searches the class's properties first.
    QList<std::pair<int, QWidget *>> numbered;
    for (QObject *object : parent->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (!IsWindowedControl(child))
            continue;
        const QVariant number = child->property(kTabOrder);
        // A missing number becomes the largest int, which sorts the control last. The sort is
        // stable, so equal numbers keep the order of the parent's child list.
        numbered.append({number.isValid() ? number.toInt() : std::numeric_limits<int>::max(), child});
    }
    // Controls without a number keep their creation order, behind the numbered ones.
    std::stable_sort(numbered.begin(), numbered.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    children.reserve(numbered.size());
    for (const auto &[number, child] : numbered)
        children.append(child);
    return children;
}

// The answer is the position among the siblings, not the stored number: stored values 10, 20, 30
// give 0, 1, 2. Controls that take no part, or have no parent, give -1.
int TabOrder(const QWidget *control)
{
    if (!IsWindowedControl(control))
        return -1;
    return int(ChildrenInTabOrder(control->parentWidget()).indexOf(control));
}

void SetTabOrder(QWidget *control, int tabOrder)
{
    if (!IsWindowedControl(control) || !control->parentWidget())
        return;
    QList<QWidget *> siblings = ChildrenInTabOrder(control->parentWidget());
    siblings.removeOne(control);
    // The control is taken out first, so size() is the last valid position. With A, B, C, moving A
    // to 2 gives B, C, A. Negative numbers go to the front and too large ones to the end.
    siblings.insert(std::clamp<qsizetype>(tabOrder, 0, siblings.size()), control);
    // All siblings are renumbered from 0, which removes gaps and duplicates and gives a number to
    // those that had none.
    for (qsizetype i = 0; i < siblings.size(); ++i)
        siblings[i]->setProperty(kTabOrder, int(i));
}

namespace {

// Goes depth first: a container comes right before its own children, and those come before its
// next sibling. The inner widgets of compound controls are not entered.
void collectFocusChain(const QWidget *parent, QList<QWidget *> &chain)
{
    for (QWidget *child : ChildrenInTabOrder(parent)) {
        chain.append(child);
        if (IsContainerControl(child))
            collectFocusChain(child, chain);
    }
}

} // namespace

void ApplyTabOrder(QWidget *window)
{
    QList<QWidget *> chain;
    collectFocusChain(window, chain);
    // Each call puts the second widget behind the first, so the pairs must run from front to back
    // for the links to join into one chain.
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

QWidget *FirstTabStop(const QWidget *window)
{
    QList<QWidget *> chain;
    collectFocusChain(window, chain);
    for (QWidget *control : chain) {
        // isVisibleTo asks whether the control would show once the window does, so this also works
        // before the window is shown. Containers are passed over even if they accept Tab.
        if (!IsContainerControl(control) && TabStop(control) && control->isVisibleTo(window)
            && control->isEnabled())
            return control;
    }
    return nullptr;
}

QPixmap TransparentBitmap(const QString &resource)
{
    // Resources do not change: each is decoded and masked once.
    const QString key = u"TransparentBitmap:"_s + resource;
    QPixmap bitmap;
    if (QPixmapCache::find(key, &bitmap))
        return bitmap;
    // A failed load returns a null pixmap and is not cached, so the next call tries again.
    if (!bitmap.load(resource))
        return bitmap;
    const QImage image = bitmap.toImage();
    // The bottom-left pixel sets the transparent colour; pixels that match it exactly disappear,
    // and near shades stay.
    bitmap.setMask(QBitmap::fromImage(image.createMaskFromColor(image.pixel(0, image.height() - 1))));
    QPixmapCache::insert(key, bitmap);
    return bitmap;
}
