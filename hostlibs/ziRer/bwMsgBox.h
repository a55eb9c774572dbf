#pragma once

#include "ZiRerGlobal.h"

#include <QList>
#include <QString>

#include <functional>

// Flags and answers are the Windows message-box values: the low digit picks the
// buttons (0 OK, 1 OK/Cancel, 2 Abort/Retry/Ignore, 3 Yes/No/Cancel, 4 Yes/No,
// 5 Retry/Cancel), 16/32/48/64 the icon, 256/512 the second/third button as default.
// Answers: 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No.
namespace MsgBoxFlag {
constexpr int Ok = 0;
constexpr int OkCancel = 1;
constexpr int IconError = 16;
constexpr int IconQuestion = 32;
constexpr int IconWarning = 48;
constexpr int IconInformation = 64;
constexpr int DefaultButton2 = 256;
constexpr int Confirm = OkCancel | IconQuestion | DefaultButton2; // 289
} // namespace MsgBoxFlag

namespace MsgBoxAnswer {
constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int Yes = 6;
constexpr int No = 7;
} // namespace MsgBoxAnswer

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
