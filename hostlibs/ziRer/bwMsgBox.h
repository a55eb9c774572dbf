#pragma once

#include "MsgBoxFlags.h"
#include "ZiRerGlobal.h"

#include <QList>
#include <QString>

#include <functional>

// Modal message box over the active window; answers the button pressed.
ZIRER_EXPORT int bwMsgBox(const QString &text, const QString &caption, int flags);

// The seam: while a handler is installed, bwMsgBox calls it instead of showing a box.
using MsgBoxHandler = std::function<int(const QString &text, const QString &caption, int flags)>;
// Installs `handler` (empty: show real boxes again) and gives back the one it replaces.
ZIRER_EXPORT MsgBoxHandler setMsgBoxHandler(MsgBoxHandler handler);

struct MsgBoxCall
{
    QString text;
    QString caption;
    int flags = 0;

    bool operator==(const MsgBoxCall &) const = default;
};

// Records every message box while it lives and answers them: the queued answers in
// order, then the default answer. Restores the previous handler when destroyed.
class ZIRER_EXPORT MsgBoxRecorder
{
public:
    explicit MsgBoxRecorder(int defaultAnswer = MsgBoxAnswer::Ok);
    ~MsgBoxRecorder();
    MsgBoxRecorder(const MsgBoxRecorder &) = delete;
    MsgBoxRecorder &operator=(const MsgBoxRecorder &) = delete;

    void setDefaultAnswer(int answer) { m_defaultAnswer = answer; }
    void queueAnswers(const QList<int> &answers) { m_answers += answers; }

    const QList<MsgBoxCall> &calls() const { return m_calls; }
    void clear() { m_calls.clear(); }

private:
    int answer(const QString &text, const QString &caption, int flags);

    QList<MsgBoxCall> m_calls;
    QList<int> m_answers;
    int m_defaultAnswer;
    MsgBoxHandler m_previous;
};
