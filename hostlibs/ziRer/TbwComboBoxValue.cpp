/*
 * Links captions to values by position alone: captions sit in a string list model, values in a
 * separate list, and an index found in one is used in the other. Choosing from the list, typing,
 * completion offers and typed codes all end in raiseChange, which the plain setters do not call.
 * The style stays pending until it is set or first needed, and the completer is chosen again
 * whenever style, reserve or completion changes.
 */
#include "TbwComboBoxValue.h"

#include "HandleException.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QStringListModel>
#include <QScrollBar>

TbwComboBoxValue::TbwComboBoxValue(QWidget *parent)
    : HostComboBox(parent)
{
    setMaxVisibleItems(16);
    // Enter must not append typed text as a caption, since it would have no entry in m_values.
    setInsertPolicy(QComboBox::NoInsert);
    setMinimumContentsLength(8);
    // The captions in a list model: a list given whole is taken by sharing it, not
    // item by item, so that a box of sixty thousand securities fills at once.
    m_itemModel = new QStringListModel(this);
    setModel(m_itemModel);

    connect(this, &QComboBox::activated, this, &TbwComboBoxValue::userActivated);
}

TbwComboBoxValue::~TbwComboBoxValue() = default;

TbwComboBoxValue::TComboStyle TbwComboBoxValue::ComboStyle() const
{
    return m_style == csDropDownList ? csDropDownList : csDropDown;
}

void TbwComboBoxValue::setComboStyle(TComboStyle style)
{
    // Cleared before the work below, because sizing can polish the box and come back through
    // applyPendingStyle.
    const bool first = m_stylePending;
    m_stylePending = false;
    m_style = style;
    // Until now the box stood for one the user may type into, which is not drawn as a
    // field whatever colour it was given.
    if (first)
        setFieldLook(false);
    // Compared with the box's real state, so going from csSimple to csDropDown builds nothing.
    // Each switch to editable makes a new line edit, which needs its own connections.
    const bool editable = style != csDropDownList;
    if (editable != QComboBox::isEditable()) {
        if (editable)
            makeEditable();
        else
            setEditable(false);
        applyReadOnlyToEdit();
        if (QLineEdit *edit = QComboBox::lineEdit()) {
            connect(edit, &QLineEdit::textEdited, this, &TbwComboBoxValue::userEdited);
            connect(edit, &QLineEdit::returnPressed, this, &TbwComboBoxValue::ChooseTypedCode);
        }
    } else if (first && !testAttribute(Qt::WA_Resized)) {
        // Sized as a box that had changed its style would be.
        adjustSize();
    }
    updateCompleter();
}

void TbwComboBoxValue::applyPendingStyle()
{
    if (m_stylePending)
        setComboStyle(m_style);
}

void TbwComboBoxValue::makeEditable()
{
    // Once the drop-down is built, Qt's own switch keeps its look in step; before, the
    // line edit alone makes the box editable and the drop-down is built to suit later.
    if (findChild<QAbstractItemView *>()) {
        // With a view already there, setting a line edit alone would leave the drop-down in its
        // old look.
        setEditable(true);
        return;
    }
    auto *edit = new QLineEdit(this);
    edit->setPalette(palette());
    setLineEdit(edit);
    if (!testAttribute(Qt::WA_Resized))
        adjustSize();
}

QLineEdit *TbwComboBoxValue::lineEdit() const
{
    // Asking for the line edit settles a pending style, hence the cast. Methods here that only
    // want to know whether one exists call QComboBox::lineEdit().
    const_cast<TbwComboBoxValue *>(this)->applyPendingStyle();
    return QComboBox::lineEdit();
}

bool TbwComboBoxValue::event(QEvent *event)
{
    if (event->type() == QEvent::Polish)
        applyPendingStyle();
    return HostComboBox::event(event);
}

QStringList TbwComboBoxValue::Items() const
{
    return m_itemModel->stringList();
}

void TbwComboBoxValue::setItems(const QStringList &items)
{
    // Leaves m_values alone: the caller sets values to match, or positions no longer correspond.
    m_itemModel->setStringList(items);
    setCurrentIndex(-1);
}

void TbwComboBoxValue::setValues(const QStringList &values)
{
    m_values = values;
}

void TbwComboBoxValue::setReserveItems(const QStringList &items)
{
    m_reserveItems = items;
    // An empty list builds no completer for a box without one, but does empty an existing one.
    if (m_reserveModel || !items.isEmpty()) {
        reserveCompleter();
        m_reserveModel->setStringList(items);
    }
    updateCompleter();
}

void TbwComboBoxValue::setReserveValues(const QStringList &values)
{
    m_reserveValues = values;
}

void TbwComboBoxValue::AddItem(const QString &caption, const QString &value)
{
    addItem(caption);
    m_values.append(value);
}

void TbwComboBoxValue::InsertItem(int index, const QString &caption, const QString &value)
{
    insertItem(index, caption);
    // Bounded as QComboBox bounds the caption's index: with three entries in both lists, index 9
    // puts caption and value at 3.
    m_values.insert(qBound(0, index, int(m_values.size())), value);
}

void TbwComboBoxValue::Clear()
{
    QComboBox::clear();
    m_values.clear();
}

int TbwComboBoxValue::ItemIndex() const
{
    // Typing does not move currentIndex(), so the text decides. Of two equal captions the first is
    // found.
    if (ComboStyle() == csDropDown && m_matchText)
        return findText(currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    return currentIndex();
}

void TbwComboBoxValue::setItemIndex(int index)
{
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
}

QString TbwComboBoxValue::Value() const
{
    const int index = ItemIndex();
    // A values list shorter than the captions gives an empty string here, not a failure.
    return index >= 0 ? m_values.value(index) : QString();
}

void TbwComboBoxValue::setValue(const QString &value)
{
    const int index = int(m_values.indexOf(value));
    // Values may outnumber captions; a match beyond the last caption chooses nothing.
    setItemIndex(index < count() ? index : -1);
}

void TbwComboBoxValue::setText(const QString &text)
{
    // A pending box is not editable yet, and text that matches no caption would be lost in the
    // lookup below.
    applyPendingStyle();
    if (QComboBox::isEditable())
        setEditText(text);
    else
        setCurrentIndex(findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void TbwComboBoxValue::setAutoComplete(bool autoComplete)
{
    m_autoComplete = autoComplete;
    updateCompleter();
}

void TbwComboBoxValue::raiseChange()
{
    emit changed();
    if (OnChange)
        RunHandler([this] { OnChange(this); });
}

void TbwComboBoxValue::userActivated(int)
{
    raiseChange();
}

void TbwComboBoxValue::userEdited()
{
    raiseChange();
}

void TbwComboBoxValue::reserveChosen(const QString &caption)
{
    // The shown list comes first, so a caption still in it is chosen without replacing the list.
    int index = findText(caption, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        // Code narrowed the list meanwhile: the reserve brings the full list back.
        const int reserveIndex = int(m_reserveItems.indexOf(caption));
        if (reserveIndex < 0)
            return;
        // Captions and values are replaced together, which makes the reserve index valid in both.
        // A caption at 41 in the reserve is at 41 in the restored list.
        setItems(m_reserveItems);
        m_values = m_reserveValues;
        index = reserveIndex;
    }
    setCurrentIndex(index);
    // Choosing by setCurrentIndex does not emit activated, so the change is raised here.
    raiseChange();
}

// Built once the box has reserve entries, which most boxes never get.
QCompleter *TbwComboBoxValue::reserveCompleter()
{
    if (!m_reserveCompleter) {
        m_reserveCompleter = new QCompleter(this);
        // Belongs to the completer, which belongs to the box, so both outlive any line edit.
        m_reserveModel = new QStringListModel(m_reserveCompleter);
        m_reserveCompleter->setModel(m_reserveModel);
        m_reserveCompleter->setFilterMode(Qt::MatchContains);
        m_reserveCompleter->setCaseSensitivity(Qt::CaseInsensitive);
        m_reserveCompleter->setCompletionMode(QCompleter::PopupCompletion);
        connect(m_reserveCompleter, qOverload<const QString &>(&QCompleter::activated), this,
                &TbwComboBoxValue::reserveChosen);
        // The offers while typing are shown whole, as the drop-down shows them, measured
        // when they show.
        m_reserveCompleter->popup()->installEventFilter(this);
    }
    return m_reserveCompleter;
}

void TbwComboBoxValue::focusOutEvent(QFocusEvent *event)
{
    // Its own offers dropping down leave the typing as it is.
    if (QLineEdit *edit = QComboBox::lineEdit(); edit && event->reason() != Qt::PopupFocusReason) {
        // Before the cursor moves, since choosing an entry rewrites the text. OnChange can
        // therefore run before the base class sees the focus leave.
        ChooseTypedCode();
        if (m_reserveCompleter)
            m_reserveCompleter->popup()->hide();
        edit->setCursorPosition(0);
    }
    HostComboBox::focusOutEvent(event);
}

bool TbwComboBoxValue::ChooseTypedCode()
{
    const QString text = currentText();
    // A full caption counts as chosen already and raises nothing; empty text is never a choice.
    if (text.isEmpty() || findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
        return !text.isEmpty();
    const QString code = text.trimmed();
    if (code.isEmpty() || code.contains(u' '))
        return false;
    // The full list, also when code narrowed the shown one.
    const QStringList &captions = m_reserveItems.isEmpty() ? Items() : m_reserveItems;
    QString named;
    for (const QString &caption : captions) {
        const qsizetype blank = caption.indexOf(u' ');
        // The first blank must come right after the code: "600413" matches "600413  名称(SH)", whose
        // blank is at 6, but "60041" has length 5 and does not. A caption without a blank gives -1
        // and never matches.
        if (blank == code.size() && caption.startsWith(code, Qt::CaseInsensitive)) {
            if (!named.isEmpty())
                return false; // two securities of that code: the user chooses
            named = caption;
        }
    }
    if (named.isEmpty())
        return false;
    if (m_reserveCompleter)
        m_reserveCompleter->popup()->hide();
    // Either branch raises the change once; reserveChosen also brings back a narrowed list.
    if (m_reserveItems.isEmpty()) {
        setCurrentIndex(findText(named, Qt::MatchExactly | Qt::MatchCaseSensitive));
        raiseChange();
    } else {
        reserveChosen(named);
    }
    return true;
}

bool TbwComboBoxValue::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && m_reserveCompleter && watched == m_reserveCompleter->popup()
        && DropDownAutoWidth()) {
        QAbstractItemView *offers = m_reserveCompleter->popup();
        // Widest caption, both frame edges and the scroll bar: 300 + 2 * 1 + 17 asks for 319.
        const int wanted =
            offers->sizeHintForColumn(0) + 2 * offers->frameWidth() + offers->verticalScrollBar()->sizeHint().width();
        if (offers->width() < wanted)
            offers->resize(wanted, offers->height());
        // Keeps the completer from shrinking the popup when it places it again.
        offers->setMinimumWidth(wanted);
    }
    return HostComboBox::eventFilter(watched, event);
}

// Reserve offers win over inline completion, and a choose-from-list box has no line edit to
// complete in.
void TbwComboBoxValue::updateCompleter()
{
    QLineEdit *edit = QComboBox::lineEdit();
    if (!edit)
        return;
    if (!m_reserveItems.isEmpty()) {
        QCompleter *completer = reserveCompleter();
        completer->setMaxVisibleItems(maxVisibleItems());
        edit->setCompleter(completer);
    } else if (m_autoComplete) {
        // An inline completer already in place is kept. A new one is owned by the line edit, which
        // deletes it when another replaces it.
        if (edit->completer() == m_reserveCompleter || !edit->completer()) {
            auto *inline_ = new QCompleter(model(), edit);
            inline_->setCompletionMode(QCompleter::InlineCompletion);
            inline_->setCaseSensitivity(Qt::CaseSensitive);
            edit->setCompleter(inline_);
        }
    } else {
        // QComboBox gives an editable box an inline completer of its own, so switching completion
        // off has to remove it.
        edit->setCompleter(nullptr);
    }
}
