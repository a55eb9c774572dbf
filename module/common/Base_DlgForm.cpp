/*
 * Gives the edit dialogs their common look, tab order and keyboard rules. The deferred constructor
 * loads and scales the form; the public one then runs FormCreate, which sets the header picture
 * and numbers the tab order. An event filter on the application catches key presses before the
 * focused control gets them and leads them through previewKey to FormKeyPress, which clears a key
 * to swallow it. The same filter watches the header and footer bands and re-places their contents
 * on a resize. Tab numbers come from positions, so AdjustTabOrder has to run again after controls
 * are added or moved.
 */
#include "Base_DlgForm.h"

#include "ui_Base_DlgForm.h"

#include "ControlProperties.h"
#include "FormScaling.h"
#include "TComboEdit.h"
#include "TCurrencyEdit.h"
#include "TMemo.h"
#include "doListSort.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPixmapCache>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

// Q_INIT_RESOURCE cannot be used inside a namespace, so this function stays outside the anonymous
// one below.
static void initResources()
{
    Q_INIT_RESOURCE(Base_DlgForm);
}

namespace {

// A button glyph: two square images side by side, normal and disabled.
QIcon glyphIcon(const QString &resource)
{
    // Every dialog shows the same glyphs: each is cut into its two halves once.
    const QString normalKey = u"Glyph:Normal:"_s + resource;
    const QString disabledKey = u"Glyph:Disabled:"_s + resource;
    QPixmap normal;
    QPixmap disabled;
    // The cache may drop either half by itself, so a miss of one cuts and stores both again.
    if (!QPixmapCache::find(normalKey, &normal) || !QPixmapCache::find(disabledKey, &disabled)) {
        const QPixmap glyph = TransparentBitmap(resource);
        // The height gives the side of both squares: a 36 x 18 image yields the normal glyph from
        // x 0 and the disabled one from x 18.
        const int side = glyph.height();
        normal = glyph.copy(0, 0, side, side);
        disabled = glyph.copy(side, 0, side, side);
        QPixmapCache::insert(normalKey, normal);
        QPixmapCache::insert(disabledKey, disabled);
    }
    QIcon icon;
    icon.addPixmap(normal, QIcon::Normal);
    icon.addPixmap(disabled, QIcon::Disabled);
    return icon;
}

bool isPanel(const QWidget *control)
{
    return IsContainerControl(control) && !qobject_cast<const QGroupBox *>(control);
}

// The memo that takes Enter as a line break, when the key went to one.
bool memoWantsReturns(const QWidget *control)
{
    // Looks at the control and at most its direct parent, since a text edit's viewport can be the
    // receiver. TMemo is tested first, so that its own WantReturns decides; other text edits take
    // Enter.
    for (const QWidget *w = control; w; w = w->parentWidget()) {
        if (const auto *memo = qobject_cast<const TMemo *>(w))
            return memo->WantReturns();
        if (qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w))
            return true;
        if (w != control)
            break; // only the control itself or the viewport inside it
    }
    return false;
}

// Shift and the keypad modifier still count as a plain Enter; Ctrl, Alt and Meta do not.
bool isReturn(const QKeyEvent *event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
           && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

TBaseDialogForm::TBaseDialogForm(QWidget *owner)
    : TBaseDialogForm(owner, DeferCreate{})
{
    FormCreate(this);
}

TBaseDialogForm::TBaseDialogForm(QWidget *owner, DeferCreate)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::TBaseDialogForm>())
{
    initResources();
    m_ui->setupUi(this);
    PanelFoot = m_ui->PanelFoot;
    BBtnOK = m_ui->BBtnOK;
    BBtnCancel = m_ui->BBtnCancel;
    PanelHead = m_ui->PanelHead;
    ImageTool = m_ui->ImageTool;
    Bevel1 = m_ui->Bevel1;
    Bevel2 = m_ui->Bevel2;
    LabelTitle = m_ui->LabelTitle;
    LabelDesc = m_ui->LabelDesc;

    // Scaling comes before the button distances are measured below, so those are in the same
    // pixels placeAnchored works with later.
    ScaleFormResource(this, ScreenScale(this));
    QFont font(u"宋体"_s);
    font.setPixelSize(ScaledPixels(this, 12));
    setFont(font);
    QFont title = font;
    title.setBold(true);
    LabelTitle->setFont(title);

    const QSize glyph(ScaledPixels(this, 18), ScaledPixels(this, 18));
    BBtnOK->setIcon(glyphIcon(u":/Base_DlgForm/BBtnOK"_s));
    BBtnOK->setIconSize(glyph);
    BBtnCancel->setIcon(glyphIcon(u":/Base_DlgForm/BBtnCancel"_s));
    BBtnCancel->setIconSize(glyph);
    connect(BBtnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });

    // The footer buttons keep their distance from the right edge.
    m_okRight = width() - BBtnOK->x() - BBtnOK->width();
    m_cancelRight = width() - BBtnCancel->x() - BBtnCancel->width();
    // Keeps the layout from imposing its own minimum on the window; the limits are set by
    // setBorderStyle alone.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    setBorderStyle(bsDialog);
    // Installed on the application, not on the children, so that controls added later by
    // descendants are covered as well. The filter therefore sees events of other windows too, and
    // eventFilter has to sort them out.
    qApp->installEventFilter(this);
}

TBaseDialogForm::~TBaseDialogForm()
{
    qApp->removeEventFilter(this);
}

void TBaseDialogForm::setFormStyle(TFormStyle style)
{
    m_formStyle = style;
    // Changing window flags hides a window that is already shown, so set the style before showing
    // the dialog or show it again. The same holds for setBorderStyle.
    setWindowFlag(Qt::WindowStaysOnTopHint, style == fsStayOnTop);
}

void TBaseDialogForm::setBorderStyle(TFormBorderStyle style)
{
    m_borderStyle = style;
    const bool fixed = style == bsDialog || style == bsSingle || style == bsToolWindow || style == bsNone;
    // The window type stays a dialog (a tool window for the tool styles); only the hints change.
    Qt::WindowFlags flags = windowFlags() & ~Qt::WindowType_Mask;
    flags |= style == bsToolWindow || style == bsSizeToolWin ? Qt::Tool : Qt::Dialog;
    flags.setFlag(Qt::FramelessWindowHint, style == bsNone);
    flags.setFlag(Qt::MSWindowsFixedSizeDialogHint, fixed);
    // A dialog's title bar has its close button only.
    const bool dialog = style == bsDialog;
    // With CustomizeWindowHint the title bar gets just the hints named here instead of the
    // platform's default set.
    flags.setFlag(Qt::CustomizeWindowHint, dialog);
    flags.setFlag(Qt::WindowTitleHint, dialog);
    flags.setFlag(Qt::WindowSystemMenuHint, dialog);
    flags.setFlag(Qt::WindowCloseButtonHint, dialog);
    setWindowFlags(flags);
    setSizeGripEnabled(false);
    if (fixed) {
        // Freezes the size the form has at this moment. A later resize() would be clamped, which
        // is why setClientWidth and setClientHeight move the limits themselves when minimum and
        // maximum are equal.
        setFixedSize(size());
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void TBaseDialogForm::setClientWidth(int width)
{
    if (maximumWidth() == minimumWidth())
        setFixedWidth(width);
    else
        resize(width, height());
}

void TBaseDialogForm::setClientHeight(int height)
{
    if (maximumHeight() == minimumHeight())
        setFixedHeight(height);
    else
        resize(width(), height);
}

QWidget *TBaseDialogForm::ActiveControl() const
{
    // While a key is previewed, the control that received it counts as active, so FormKeyPress
    // judges that one.
    if (m_keyControl)
        return m_keyControl;
    return focusWidget();
}

void TBaseDialogForm::setModalResult(int result)
{
    if (result == mrOk)
        accept();
    else if (result == mrCancel)
        reject();
}

void TBaseDialogForm::FormCreate(QObject *)
{
    // A picture set beforehand, by the form resource or by other code, is kept.
    if (ImageTool->pixmap().isNull()) {
        ImageTool->setGeometry(ScaledPixels(this, 10), ScaledPixels(this, 3), ScaledPixels(this, 32),
                               ScaledPixels(this, 40));
        ImageTool->setPixmap(TransparentBitmap(u":/Base_DlgForm/MAP_TOOLS"_s));
        ImageTool->setScaledContents(true);
    }
    AdjustTabOrder();
}

void TBaseDialogForm::FormKeyPress(QObject *, QChar &Key)
{
    const QWidget *control = ActiveControl();
    if (Key == QChar(13)) {
        // Enter moves the focus only in a normal form with a dialog border. In other styles, and
        // in a text control that takes line breaks, the key goes on untouched.
        if (m_formStyle != fsNormal || m_borderStyle != bsDialog || memoWantsReturns(control))
            return;
        // Clearing the key makes previewKey report it as handled, so neither the control nor a
        // default button reacts to the same Enter.
        Key = QChar(0);
        focusNextPrevChild(true);
        return;
    }
    if (QStringView(u"\"&'<>").contains(Key) && IsPlainEditBox(control))
        Key = QChar(0);
}

void TBaseDialogForm::AdjustTabOrder()
{
    // Bands aligned by the layout have their places once it has run.
    if (QLayout *formLayout = layout())
        formLayout->activate();
    QList<QWidget *> controls;
    for (QObject *object : children()) {
        auto *control = qobject_cast<QWidget *>(object);
        if (IsWindowedControl(control))
            controls.append(control);
    }
    // The sort is stable, so controls at the same position keep their order as children.
    // CompareControlPos returns a difference: tops of 40 and 60 give -20, and the first comes
    // earlier.
    if (controls.size() > 1)
        doListSort(controls, CompareControlPos);
    for (qsizetype i = 0; i < controls.size(); ++i)
        SetTabOrder(controls[i], int(i));
    ApplyTabOrder(this);
}

void TBaseDialogForm::SetControlReadOnly(QWidget *AControl, bool AReadOnly)
{
    if (!AControl)
        return;
    // A read-only field also leaves the tab order, so Enter and Tab pass over it; making it
    // editable again puts it back.
    if (IsWindowedControl(AControl))
        SetTabStop(AControl, !AReadOnly);
    SetReadOnlyProperty(AControl, AReadOnly);
    // Panels keep their background, since they only hold fields. An editable control becomes
    // white, whatever colour it had before.
    if (!isPanel(AControl) && HasColorProperty(AControl))
        SetControlColor(AControl, ColorFromTColor(AReadOnly ? ReadOnlyColor : clWhite));
    // Buttons have no read-only state of their own, so they are disabled instead.
    if (qobject_cast<QToolButton *>(AControl) || qobject_cast<QPushButton *>(AControl))
        AControl->setEnabled(!AReadOnly);
}

void TBaseDialogForm::SetControlsReadOnly(const QList<QObject *> &AControls, bool AReadOnly)
{
    for (QObject *object : AControls) {
        if (auto *control = qobject_cast<QWidget *>(object))
            SetControlReadOnly(control, AReadOnly);
    }
}

void TBaseDialogForm::AddBands(QWidget *holder)
{
    // The cast is unchecked: the form's layout must be a box layout that holds PanelFoot with a
    // spacer directly before it.
    auto *formLayout = static_cast<QBoxLayout *>(layout());
    const int footer = formLayout->indexOf(PanelFoot);
    int at = footer - 1; // in front of the spacer that keeps the footer at the bottom
    // The bands are collected first, because giving a band a new parent takes it out of the
    // holder's layout and shifts the indexes being walked.
    QList<QWidget *> bands;
    if (QLayout *bandLayout = holder->layout()) {
        for (int i = 0; i < bandLayout->count(); ++i) {
            if (QWidget *band = bandLayout->itemAt(i)->widget())
                bands.append(band);
        }
    }
    // With the footer at index 4 and the spacer at 3, the first band goes in at 3 and the second
    // at 4, each pushing spacer and footer down.
    for (QWidget *band : bands) {
        band->setParent(this);
        formLayout->insertWidget(at++, band);
    }
    delete holder;
}

void TBaseDialogForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A focus set beforehand is respected only while its control can be used; otherwise the first
    // tab stop gets it.
    if (QWidget *current = focusWidget(); current && current->isVisibleTo(this) && current->isEnabled())
        return;
    if (QWidget *first = FirstTabStop(this))
        first->setFocus(Qt::TabFocusReason);
}

bool TBaseDialogForm::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // Qt also delivers a key press to the native window object; the cast to QWidget drops that
        // delivery, and the window test drops keys of other windows.
        if (auto *target = qobject_cast<QWidget *>(watched); m_keyPreview && target && target->window() == this)
            return previewKey(target, static_cast<QKeyEvent *>(event));
        break;
    case QEvent::Resize:
        if (watched == PanelFoot || watched == PanelHead)
            placeAnchored();
        break;
    default: break;
    }
    return QDialog::eventFilter(watched, event);
}

bool TBaseDialogForm::previewKey(QWidget *target, QKeyEvent *event)
{
    // A key the control left goes on to its parents: it was previewed already.
    if (m_keyTarget && m_keyTarget != target && target->isAncestorOf(m_keyTarget) && event->key() == m_keyCode
        && event->timestamp() == m_keyTimestamp)
        return false;
    // Remembers the first receiver. Qt offers an ignored key to each parent in turn, through this
    // filter again; an ancestor, the same key code and the same timestamp mark it as the same
    // press.
    m_keyTarget = target;
    m_keyCode = event->key();
    m_keyTimestamp = event->timestamp();

    // A push button with the focus takes Enter as a press, as the platform's dialog keys have it.
    if (isReturn(event)) {
        // Handled before FormKeyPress, which would otherwise move the focus on. A disabled button
        // swallows the key without a click.
        if (auto *button = qobject_cast<QPushButton *>(target)) {
            if (button->isEnabled())
                button->click();
            return true;
        }
    }
    QChar key;
    // Both Enter keys become character 13, whatever text the event carries. Keys without a single
    // character, such as arrows, leave key null and are passed on unpreviewed.
    if (isReturn(event))
        key = QChar(13);
    else if (event->text().size() == 1)
        key = event->text().at(0);
    if (key.isNull())
        return false;
    m_keyControl = target;
    FormKeyPress(this, key);
    m_keyControl = nullptr;
    // FormKeyPress signals a discarded key by setting it to 0; true then stops the event before
    // the control sees it.
    return key.isNull();
}

void TBaseDialogForm::placeAnchored()
{
    const int footWidth = PanelFoot->width();
    // The distance from the right edge is kept: a 75 wide button measured 25 from the edge moves
    // to x 400 when the footer is 500 wide.
    BBtnOK->move(footWidth - m_okRight - BBtnOK->width(), BBtnOK->y());
    BBtnCancel->move(footWidth - m_cancelRight - BBtnCancel->width(), BBtnCancel->y());
    Bevel2->setGeometry(0, 0, footWidth, Bevel2->height());
    const int headWidth = PanelHead->width();
    Bevel1->setGeometry(0, PanelHead->height() - Bevel1->height(), headWidth, Bevel1->height());
    const int margin = ScaledPixels(this, 8);
    // The labels fill the header up to a margin; the lower bound of 0 covers a header narrower
    // than the label's left edge.
    LabelTitle->resize(qMax(0, headWidth - LabelTitle->x() - margin), LabelTitle->height());
    LabelDesc->resize(qMax(0, headWidth - LabelDesc->x() - margin), LabelDesc->height());
}

int CompareControlPos(const QWidget *Item1, const QWidget *Item2)
{
    if (!Item1 || !Item2 || Item1 == Item2)
        return 0;
    if (const int top = Item1->y() - Item2->y(); top != 0)
        return top;
    return Item1->x() - Item2->x();
}

bool IsPlainEditBox(const QWidget *control)
{
    if (!qobject_cast<const QLineEdit *>(control) || qobject_cast<const TCurrencyEdit *>(control))
        return false;
    const QWidget *parent = control->parentWidget();
    // The line edit inside a combo box, spin box or button edit is recognised by its direct
    // parent.
    return !qobject_cast<const QComboBox *>(parent) && !qobject_cast<const QAbstractSpinBox *>(parent)
           && !qobject_cast<const TComboEdit *>(parent);
}
