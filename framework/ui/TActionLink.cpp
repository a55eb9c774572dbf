/*
 * Keeps a tool button or menu item in step with a TAction. bind() replaces the link a client
 * already has with a new one, whose constructor pushes the action's values to the client once.
 * After that the action's changed signal leads to push(false), which compares the action with
 * m_shown, the values of the previous push, to decide what to hand over. Clicks travel the other
 * way, from the client's signal to TAction::Execute.
 */
#include "TActionLink.h"

#include "TAction.h"
#include "TActionList.h"
#include "TImageList.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

// The client becomes the QObject parent, so the link dies with it and of() can find it among the
// client's children.
TActionLink::TActionLink(QObject *client, TAction *action, const TImageList *images)
    : QObject(client)
    , m_action(action)
    , m_images(images)
{
    setObjectName(u"TActionLink"_s);
    m_button = qobject_cast<QToolButton *>(client);
    m_item = qobject_cast<QAction *>(client);
    connect(action, &TAction::changed, this, &TActionLink::actionChanged);
    // By the time destroyed is emitted m_action already reads null, so a click that arrives before
    // the deferred deletion does nothing.
    connect(action, &QObject::destroyed, this, [this] { deleteLater(); });
    if (m_button)
        connect(m_button, &QToolButton::clicked, this, [this] {
            if (m_action)
                m_action->Execute();
        });
    if (m_item) {
        // The shortcut is shown in the menu; the window's action lists handle the key.
        m_item->setShortcutContext(Qt::WidgetShortcut);
        connect(m_item, &QAction::triggered, this, [this] {
            if (m_action)
                m_action->Execute();
        });
    }
    push(true);
}

TActionLink *TActionLink::bind(QToolButton *button, TAction *action, const TImageList *images)
{
    if (!button || !action)
        return nullptr;
    // Keeps one link per client: with two, a single click would execute both actions.
    unbind(button);
    return new TActionLink(button, action, images);
}

TActionLink *TActionLink::bind(QAction *menuItem, TAction *action, const TImageList *images)
{
    if (!menuItem || !action)
        return nullptr;
    unbind(menuItem);
    return new TActionLink(menuItem, action, images);
}

void TActionLink::unbind(QObject *client)
{
    // An unbound client gives null, which delete accepts. Deleting the link also drops its
    // connections to the action and the client.
    delete of(client);
}

TActionLink *TActionLink::of(const QObject *client)
{
    return client ? client->findChild<TActionLink *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QIcon TActionLink::icon() const
{
    // The link's own images win. Otherwise the action's list is asked on each call, so a list or
    // image set assigned later is picked up by the next push.
    const TImageList *images = m_images;
    if (!images && m_action && m_action->ActionList())
        images = m_action->ActionList()->Images();
    return images && m_action ? images->icon(m_action->ImageIndex()) : QIcon();
}

void TActionLink::actionChanged()
{
    push(false);
}

void TActionLink::push(bool all)
{
    if (!m_action)
        return;
    const TAction &a = *m_action;
    // A value goes to the client when it changed on the action and the client still
    // shows what the action had before (or always, when binding).
    if (m_button) {
        if (all || (a.Caption() != m_shown.caption && m_button->text() == m_shown.caption))
            m_button->setText(a.Caption());
        if (all || a.Hint() != m_shown.hint || a.ShortCut() != m_shown.shortCut) {
            // Hint "Save" with Ctrl+S gives the tip "Save (Ctrl+S)"; without a shortcut the hint
            // stands alone.
            const QString keys = a.ShortCut().toString(QKeySequence::NativeText);
            m_button->setToolTip(keys.isEmpty() ? a.Hint() : a.Hint() + u" ("_s + keys + u')');
        }
        // Set on every push, because the icon also depends on the image list, which m_shown does
        // not record.
        m_button->setIcon(icon());
        if (all || a.Enabled() != m_shown.enabled)
            m_button->setEnabled(a.Enabled());
        if (all || a.Visible() != m_shown.visible) {
            // A button on a tool bar is shown and hidden through the bar's action for it.
            QAction *slot = nullptr;
            if (auto *bar = qobject_cast<QToolBar *>(m_button->parentWidget())) {
                const QList<QAction *> actions = bar->actions();
                for (QAction *candidate : actions) {
                    if (bar->widgetForAction(candidate) == m_button)
                        slot = candidate;
                }
            }
            if (slot)
                slot->setVisible(a.Visible());
            else
                m_button->setVisible(a.Visible());
        }
    }
    if (m_item) {
        if (all || (a.Caption() != m_shown.caption && m_item->text() == m_shown.caption))
            m_item->setText(a.Caption());
        if (all || a.Hint() != m_shown.hint) {
            m_item->setToolTip(a.Hint());
            m_item->setStatusTip(a.Hint());
        }
        if (all || a.ShortCut() != m_shown.shortCut)
            m_item->setShortcut(a.ShortCut());
        m_item->setIcon(icon());
        // A hidden menu item always reads disabled, so the state is passed on as it is.
        if (all || a.Enabled() != m_shown.enabled)
            m_item->setEnabled(a.Enabled());
        if (all || (a.Visible() != m_shown.visible && m_item->isVisible() == m_shown.visible))
            m_item->setVisible(a.Visible());
    }
    // Stored last, since the comparisons above need the previous values.
    m_shown = {a.Caption(), a.Hint(), a.ImageIndex(), a.ShortCut(), a.Visible(), a.Enabled()};
}
