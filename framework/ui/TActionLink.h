#pragma once

#include "FrameworkUiGlobal.h"
#include "TImageList.h"

#include <QIcon>
#include <QKeySequence>
#include <QObject>
#include <QPointer>

class QAction;
class QToolButton;
class TAction;

// Binds a tool button or a menu item (a QAction in a QMenu) to a TAction: the client
// shows the action's caption, hint, image, shortcut, visibility and enabled state and
// runs the action when clicked. A property of the client that was changed directly
// keeps that value until the action's own value of it changes.
class FRAMEWORKUI_EXPORT TActionLink : public QObject
{
    Q_OBJECT

public:
    // Without images the action list's images are used. The link lives on the client.
    static TActionLink *bind(QToolButton *button, TAction *action, const TImageList *images = nullptr);
    static TActionLink *bind(QAction *menuItem, TAction *action, const TImageList *images = nullptr);
    // Removes the binding; the client keeps what it shows.
    static void unbind(QObject *client);
    // The link of a client; null when it is not bound.
    static TActionLink *of(const QObject *client);

    TAction *Action() const { return m_action; }
    QObject *Client() const { return parent(); }

private:
    struct Shown
    {
        QString caption;
        QString hint;
        int imageIndex = -1;
        QKeySequence shortCut;
        bool visible = true;
        bool enabled = true;
    };

    TActionLink(QObject *client, TAction *action, const TImageList *images);
    void actionChanged();
    void push(bool all);
    QIcon icon() const;

    QToolButton *m_button = nullptr; // Not owned; the client, when a tool button.
    QAction *m_item = nullptr;       // Not owned; the client, when a menu item.
    QPointer<TAction> m_action;
    QPointer<const TImageList> m_images;
    Shown m_shown; // The action's values as last passed to the client.
};
