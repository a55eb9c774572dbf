#include "TFormActionLists.h"

#include "TActionList.h"
#include "TForm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Gives every key press to the action lists of the form the receiving control lies on
// before the control sees it, as a form asks its lists for shortcuts first.
class ShortCutFilter : public QObject
{
public:
    static void install()
    {
        static ShortCutFilter *filter = nullptr;
        // Without an application object nothing is installed, and the next call tries again.
        if (filter || !qApp)
            return;
        filter = new ShortCutFilter(qApp);
        qApp->installEventFilter(filter);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        // A key the control leaves passes on to its parents as the same event; offer
        // it to the lists once, where it first arrives.
        const bool passedOn = event == m_lastEvent && m_lastReceiver && m_lastReceiver->parentWidget() == widget;
        m_lastEvent = event;
        m_lastReceiver = widget;
        if (passedOn)
            return false;
        QWidget *form = ParentForm(widget);
        if (!form->findChild<TActionList *>())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == 0 || key->key() == Qt::Key_unknown)
            return false;
        // A control that needs the key itself says so first, as for Qt's own shortcuts:
        // Delete in a text field deletes a character, Enter takes a typed date.
        QKeyEvent override(QEvent::ShortcutOverride, key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                           ushort(key->count()));
        override.ignore();
        QCoreApplication::sendEvent(widget, &override);
        if (override.isAccepted())
            return false;
        if (!TFormActionLists::of(form)->IsShortCut(key->keyCombination()))
            return false;
        m_lastEvent = nullptr;
        return true;
    }

private:
    using QObject::QObject;

    const QEvent *m_lastEvent = nullptr; // Only compared, never read.
    QPointer<QWidget> m_lastReceiver;
};

// The form of a list: that of the nearest widget owning it.
QWidget *formOf(const TActionList *list)
{
    for (QObject *o = list->parent(); o; o = o->parent()) {
        if (o->isWidgetType())
            return ParentForm(static_cast<QWidget *>(o));
    }
    return nullptr;
}

} // namespace

TFormActionLists::TFormActionLists(QWidget *form)
    : QObject(form)
    , m_form(form)
{
    setObjectName(u"TFormActionLists"_s);
}

TFormActionLists *TFormActionLists::of(QWidget *form)
{
    if (!form)
        return nullptr;
    ShortCutFilter::install();
    auto *lists = form->findChild<TFormActionLists *>(QString(), Qt::FindDirectChildrenOnly);
    return lists ? lists : new TFormActionLists(form);
}

void TFormActionLists::sync()
{
    // A form embedded in this one keeps its lists to itself.
    m_order.removeIf([this](const QPointer<TActionList> &list) { return !list || formOf(list) != m_form; });
    QList<TActionList *> found = m_form->findChildren<TActionList *>();
    found.removeIf([this](const TActionList *list) { return formOf(list) != m_form; });
    std::sort(found.begin(), found.end(),
              [](const TActionList *a, const TActionList *b) { return a->serial() < b->serial(); });
    for (TActionList *list : std::as_const(found)) {
        if (!m_order.contains(list))
            m_order.append(list);
    }
}

int TFormActionLists::Count()
{
    sync();
    return int(m_order.size());
}

TActionList *TFormActionLists::Items(int index)
{
    sync();
    return index >= 0 && index < m_order.size() ? m_order.at(index).data() : nullptr;
}

QList<TActionList *> TFormActionLists::Lists()
{
    sync();
    QList<TActionList *> lists;
    for (const QPointer<TActionList> &list : std::as_const(m_order))
        lists.append(list);
    return lists;
}

void TFormActionLists::Move(int from, int to)
{
    sync();
    if (from < 0 || from >= m_order.size() || to < 0 || to >= m_order.size())
        return;
    m_order.move(from, to);
}

bool TFormActionLists::IsShortCut(QKeyCombination key)
{
    const QList<TActionList *> lists = Lists();
    for (TActionList *list : lists) {
        if (list->IsShortCut(key))
            return true;
    }
    return false;
}
