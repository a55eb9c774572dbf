/*
 * Joins a line edit and a button into one widget. A click on the button and Alt+Down in the edit
 * both end in DoClick, which calls OnButtonClick. ReadOnly and DirectInput are stored separately,
 * and updateEdit combines them into the inner edit's read-only state.
 */
#include "TComboEdit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

TComboEdit::TComboEdit(QWidget *parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_button(new QToolButton(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_edit);
    layout->addWidget(m_button);
    // Clicking the button leaves the keyboard focus where it was.
    m_button->setFocusPolicy(Qt::NoFocus);
    // The button is a square as high as the edit, whatever its own size hint.
    m_button->setMinimumSize(1, 1);
    m_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_button->setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_edit);
    // The inner edit holds the focus and receives the keys, so Alt+Down has to be caught there.
    m_edit->installEventFilter(this);
    connect(m_button, &QToolButton::clicked, this, &TComboEdit::DoClick);
}

TComboEdit::~TComboEdit() = default;

QString TComboEdit::Text() const
{
    return m_edit->text();
}

void TComboEdit::setText(const QString &text)
{
    m_edit->setText(text);
    // Shows the start of a text too long for the edit; setText leaves the cursor at the end.
    m_edit->setCursorPosition(0);
}

void TComboEdit::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    updateEdit();
}

void TComboEdit::setDirectInput(bool directInput)
{
    m_directInput = directInput;
    updateEdit();
}

void TComboEdit::setGlyph(const QPixmap &glyph)
{
    m_button->setIcon(QIcon(glyph));
    // Size in logical pixels: a 32x32 pixmap with device pixel ratio 2 gives a 16x16 icon.
    m_button->setIconSize(glyph.deviceIndependentSize().toSize());
}

void TComboEdit::DoClick()
{
    if (m_readOnly || !OnButtonClick)
        return;
    OnButtonClick(this);
}

bool TComboEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier) {
            DoClick();
            // The key is consumed even when DoClick did nothing.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TComboEdit::resizeEvent(QResizeEvent *event)
{
    // Keeps the button square at each new height.
    m_button->setFixedWidth(height());
    QWidget::resizeEvent(event);
}

void TComboEdit::updateEdit()
{
    m_edit->setReadOnly(m_readOnly || !m_directInput);
}
