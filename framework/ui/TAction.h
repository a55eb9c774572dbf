#pragma once

#include "FrameworkUiGlobal.h"

#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class TActionList;

// A command with its caption, hint, image, shortcut and state; controls bound to it
// (TActionLink) follow it. Updates run at every idle moment of the event loop.
class FRAMEWORKUI_EXPORT TAction : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption NOTIFY changed)
    Q_PROPERTY(QString Hint READ Hint WRITE setHint NOTIFY changed)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE setImageIndex NOTIFY changed)
    Q_PROPERTY(QKeySequence ShortCut READ ShortCut WRITE setShortCut NOTIFY changed)
    Q_PROPERTY(bool Visible READ Visible WRITE setVisible NOTIFY changed)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled NOTIFY changed)

public:
    // An owner that is an action list takes the action into it.
    explicit TAction(QObject *owner = nullptr);
    ~TAction() override;

    TActionList *ActionList() const;
    void setActionList(TActionList *list); // Not owned.

    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);
    QString Hint() const { return m_hint; }
    void setHint(const QString &hint);
    int ImageIndex() const { return m_imageIndex; }
    void setImageIndex(int index);
    QKeySequence ShortCut() const { return m_shortCut; }
    void setShortCut(const QKeySequence &shortCut);
    bool Visible() const { return m_visible; }
    void setVisible(bool visible);
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    int Tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Runs the update, then OnExecute unless the action is disabled; an error that
    // OnExecute raises goes to the default error display. True when OnExecute ran.
    virtual bool Execute();
    // Runs OnUpdate (errors to the default error display); true when there is one.
    virtual bool Update();

    // Whether the key is the action's shortcut (Enter and the keypad's Enter alike).
    bool matchesShortCut(QKeyCombination key) const;

    // Runs the update of every action, as the idle moment does.
    static void UpdateActions();

    // Sender is the action.
    std::function<void(QObject *Sender)> OnExecute;
    std::function<void(QObject *Sender)> OnUpdate;

signals:
    void changed();

private:
    friend class TActionList;

    QPointer<TActionList> m_list;
    QString m_caption;
    QString m_hint;
    int m_imageIndex = -1;
    QKeySequence m_shortCut;
    bool m_visible = true;
    bool m_enabled = true;
    int m_tag = 0;
};
