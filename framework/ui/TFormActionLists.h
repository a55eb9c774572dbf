#pragma once

#include "FrameworkUiGlobal.h"

#include <QKeyCombination>
#include <QList>
#include <QObject>
#include <QPointer>

class TActionList;
class QWidget;

// The action lists of a form (TForm, or a window) in the order the form offers them a
// key: every list on it or on a frame in it, not those of a form embedded in it, first
// those moved to the front. Key presses reach the lists of the form nearest the
// receiving control before the control sees them.
class FRAMEWORKUI_EXPORT TFormActionLists : public QObject
{
    Q_OBJECT

public:
    // The lists of the form, made on first use; null for no form.
    static TFormActionLists *of(QWidget *form);

    int Count();
    TActionList *Items(int index);
    QList<TActionList *> Lists();
    // Out-of-range positions are ignored.
    void Move(int from, int to);

    // Offers the key to the lists in order; true when an action took it.
    bool IsShortCut(QKeyCombination key);

private:
    explicit TFormActionLists(QWidget *form);
    void sync();

    QWidget *m_form; // Not owned; the parent.
    QList<QPointer<TActionList>> m_order;
};
