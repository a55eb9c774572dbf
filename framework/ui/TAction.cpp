/*
 * Keeps the state of user commands and runs their OnUpdate and OnExecute handlers through
 * RunHandler(), which shows errors instead of letting them out. Each action enters a process-wide
 * registry when constructed and leaves it when destroyed. The registry updates all its actions
 * whenever the event loop is about to wait, so handlers can keep captions and enabled states
 * current. None of this is locked; actions belong to one thread.
 */
#include "TAction.h"

#include "HandleException.h"

#include "TActionList.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

namespace {

// Every live action, so that the idle moment can update them all.
class ActionRegistry
{
public:
    static ActionRegistry &instance()
    {
        static ActionRegistry registry;
        return registry;
    }

    void add(TAction *action)
    {
        m_actions.append(action);
        hookIdle();
    }
    void remove(TAction *action) { m_actions.removeOne(action); }

    void updateAll()
    {
        // A handler that opens a dialog runs a nested event loop, which reaches the idle moment
        // again; this test stops the pass from starting inside itself.
        if (m_updating)
            return;
        m_updating = true;
        // A handler may delete actions, its own included.
        QList<QPointer<TAction>> actions;
        // The guarded pointers turn null when an action is deleted during the pass. Actions
        // created meanwhile are not in the copy and wait for the next pass.
        actions.reserve(m_actions.size());
        for (TAction *action : std::as_const(m_actions))
            actions.append(action);
        try {
            for (const QPointer<TAction> &action : std::as_const(actions)) {
                if (action)
                    action->Update();
            }
        } catch (...) {
            // Were the flag left set, every later pass would return at once and no action would be
            // updated again.
            m_updating = false;
            throw;
        }
        m_updating = false;
    }

private:
    // Tried again with each added action, because one created before the application object finds
    // no dispatcher yet. m_hooked prevents a second connection, which would run each pass twice.
    void hookIdle()
    {
        if (m_hooked || !QCoreApplication::instance())
            return;
        QAbstractEventDispatcher *dispatcher =
            QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread());
        if (!dispatcher)
            return;
        m_hooked = true;
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [this] {
            try {
                updateAll();
            } catch (const std::exception &e) {
                // An update handler has nobody to report to at the idle moment.
                qWarning("Action update failed: %s", e.what());
            }
        });
    }

    // Not owned; each action takes itself out in its destructor.
    QList<TAction *> m_actions;
    bool m_hooked = false;
    bool m_updating = false;
};

} // namespace

TAction::TAction(QObject *owner)
    : QObject(owner)
{
    ActionRegistry::instance().add(this);
    // An owner that is an action list also becomes the action's list; any other owner only
    // controls its lifetime.
    if (auto *list = qobject_cast<TActionList *>(owner))
        setActionList(list);
}

TAction::~TAction()
{
    ActionRegistry::instance().remove(this);
    if (m_list)
        m_list->remove(this);
}

TActionList *TAction::ActionList() const
{
    return m_list;
}

// Leaves the old list before entering the new one, so that the action is in one list at most. Null
// only detaches it.
void TAction::setActionList(TActionList *list)
{
    if (m_list == list)
        return;
    if (m_list)
        m_list->remove(this);
    m_list = list;
    if (m_list)
        m_list->add(this);
    emit changed();
}

// Like the other setters, it stays silent when the value is unchanged. Update handlers run at
// every idle moment and may set the same values each time; without the test, each pass would emit
// changed() for nothing.
void TAction::setCaption(const QString &caption)
{
    if (m_caption == caption)
        return;
    m_caption = caption;
    emit changed();
}

void TAction::setHint(const QString &hint)
{
    if (m_hint == hint)
        return;
    m_hint = hint;
    emit changed();
}

void TAction::setImageIndex(int index)
{
    if (m_imageIndex == index)
        return;
    m_imageIndex = index;
    emit changed();
}

void TAction::setShortCut(const QKeySequence &shortCut)
{
    if (m_shortCut == shortCut)
        return;
    m_shortCut = shortCut;
    emit changed();
}

void TAction::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    emit changed();
}

void TAction::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    emit changed();
}

bool TAction::Execute()
{
    // Brings m_enabled up to date first, as a key press can arrive before the next idle pass. The
    // true below means that the handler ran, even if it raised an error.
    Update();
    if (!m_enabled || !OnExecute)
        return false;
    RunHandler([this] { OnExecute(this); });
    return true;
}

// The result tells whether there is a handler, not whether anything changed.
bool TAction::Update()
{
    if (!OnUpdate)
        return false;
    RunHandler([this] { OnUpdate(this); });
    return true;
}

bool TAction::matchesShortCut(QKeyCombination key) const
{
    if (m_shortCut.isEmpty())
        return false;
    // Treats the keypad like the main keys: Ctrl with the keypad's Enter matches a shortcut of
    // Ctrl+Return. Sequences of several strokes never match, since a single key is compared.
    const auto normal = [](QKeyCombination k) {
        const Qt::Key code = k.key() == Qt::Key_Enter ? Qt::Key_Return : k.key();
        return QKeyCombination(k.keyboardModifiers() & ~Qt::KeypadModifier, code);
    };
    return m_shortCut.count() == 1 && normal(m_shortCut[0]) == normal(key);
}

// Runs the idle pass at once; called from within a running pass, it does nothing.
void TAction::UpdateActions()
{
    ActionRegistry::instance().updateAll();
}
