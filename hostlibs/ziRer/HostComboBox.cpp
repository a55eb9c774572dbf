#include "HostComboBox.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStylePainter>
#include <QStyleOptionComboBox>
#include <QWheelEvent>
#include <QtMath>

HostComboBox::HostComboBox(QWidget *parent)
    : QComboBox(parent)
{
    // A choice that code makes shows the start of its text, as any edit box does (a
    // security's code, not the end of its name); the user's own typing is left alone.
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        QLineEdit *edit = lineEdit();
        if (edit && !edit->hasFocus())
            edit->setCursorPosition(0);
    });
}

HostComboBox::~HostComboBox() = default;

void HostComboBox::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    applyReadOnlyToEdit();
    if (readOnly)
        hidePopup();
}

void HostComboBox::applyReadOnlyToEdit()
{
    if (QLineEdit *edit = lineEdit())
        edit->setReadOnly(m_readOnly);
}

void HostComboBox::setFieldLook(bool on)
{
    if (on == m_fieldLook)
        return;
    m_fieldLook = on;
    update();
}

int HostComboBox::DropDownWidth() const
{
    QAbstractItemView *list = view();
    const int scrollBar = count() > maxVisibleItems() ? list->verticalScrollBar()->sizeHint().width() : 0;
    return list->sizeHintForColumn(0) + 2 * list->frameWidth() + scrollBar;
}

void HostComboBox::showPopup()
{
    if (m_readOnly)
        return;
    if (m_dropDownAutoWidth)
        view()->setMinimumWidth(qMax(width(), DropDownWidth()));
    QComboBox::showPopup();
}

QSize HostComboBox::sizeHint() const
{
    return contentsSizeHint();
}

QSize HostComboBox::minimumSizeHint() const
{
    return contentsSizeHint();
}

QSize HostComboBox::contentsSizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    const QSize icon = iconSize();
    QSize size;
    if (minimumContentsLength() > 0)
        size.setWidth(minimumContentsLength() * metrics.horizontalAdvance(u'X') + icon.width() + 4);
    if (!placeholderText().isEmpty())
        size.setWidth(qMax(size.width(), metrics.boundingRect(placeholderText()).width()));
    const int textHeight = qMax(qCeil(QFontMetricsF(metrics).height()), 14) + 2;
    size.setHeight(qMax(textHeight, icon.height() + 2));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, size, this);
}

void HostComboBox::keyPressEvent(QKeyEvent *event)
{
    if (m_readOnly) {
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void HostComboBox::wheelEvent(QWheelEvent *event)
{
    if (m_readOnly) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void HostComboBox::changeEvent(QEvent *event)
{
    // QComboBox hands a new font to its drop-down, building it first; a list box has
    // nothing else to follow the font (an editable one places its line edit anew).
    if (event->type() == QEvent::FontChange && !isEditable() && !findChild<QAbstractItemView *>()) {
        QWidget::changeEvent(event); // NOLINT(bugprone-parent-virtual-call): QComboBox's is the one skipped
        return;
    }
    QComboBox::changeEvent(event);
}

void HostComboBox::paintEvent(QPaintEvent *event)
{
    if (!m_fieldLook || isEditable()) {
        QComboBox::paintEvent(event);
        return;
    }
    // As QComboBox paints itself, but with the frame of an editable box.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    QStyleOptionComboBox field = option;
    field.editable = true;
    painter.drawComplexControl(QStyle::CC_ComboBox, field);
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
        option.currentText = placeholderText();
    }
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
