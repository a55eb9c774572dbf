#pragma once

#include "FrameworkUiGlobal.h"
#include "TImageList.h"

#include <QKeyCombination>
#include <QList>
#include <QObject>
#include <QPointer>

class TAction;

// Actions in the order they offer their shortcuts, with the images they show.
class FRAMEWORKUI_EXPORT TActionList : public QObject
{
    Q_OBJECT

public:
    explicit TActionList(QObject *owner = nullptr);
    ~TActionList() override;

    const TImageList *Images() const { return m_images; }
    void setImages(const TImageList *images); // Not owned.

    int Count() const { return int(m_actions.size()); }
    TAction *Actions(int index) const;
    int IndexOf(const TAction *action) const;

    // The first action whose shortcut the key is decides: true when it executed.
    bool IsShortCut(QKeyCombination key);

    // Runs the update of every action in the list.
    void UpdateActions();

    // Serial number of creation: the form offers keys to lists it has not ordered yet
    // in the order they were made.
    quint64 serial() const { return m_serial; }

private:
    friend class TAction;
    void add(TAction *action);
    void remove(TAction *action);

    QList<TAction *> m_actions; // Not owned: an action leaves the list when it dies.
    QPointer<const TImageList> m_images;
    quint64 m_serial;
};
