/*
 * Shows the host's modal message boxes and lets an installed handler answer in their place.
 * bwMsgBox passes each call either to the handler kept in one process-wide slot or to a real
 * QMessageBox, whose buttons, icon and default button are decoded from separate bit groups of the
 * flags. MsgBoxRecorder takes the slot for its lifetime and then puts back the handler it found,
 * so nested recorders have to end in the reverse order of their creation.
 */
#include "bwMsgBox.h"

#include "HandleException.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>

#include <utility>

namespace {

// The function-local static is built on first use, so code running in other static initialisers
// can reach the slot whatever the order of initialisation.
MsgBoxHandler &installedHandler()
{
    static MsgBoxHandler handler;
    return handler;
}

struct ButtonSpec
{
    QMessageBox::StandardButton button;
    int answer;
};

// The low four bits choose the set. The order within a list matters: the default-button index
// counts into it, and its first entry is the last fallback answer. Flags 0x124 give 4 here, so Yes
// and No.
QList<ButtonSpec> buttonsFor(int flags)
{
    const ButtonSpec ok{QMessageBox::Ok, 1};
    const ButtonSpec cancel{QMessageBox::Cancel, 2};
    const ButtonSpec abort{QMessageBox::Abort, 3};
    const ButtonSpec retry{QMessageBox::Retry, 4};
    const ButtonSpec ignore{QMessageBox::Ignore, 5};
    const ButtonSpec yes{QMessageBox::Yes, 6};
    const ButtonSpec no{QMessageBox::No, 7};
    switch (flags & 0x0F) {
    case 1: return {ok, cancel};
    case 2: return {abort, retry, ignore};
    case 3: return {yes, no, cancel};
    case 4: return {yes, no};
    case 5: return {retry, cancel};
    default: return {ok};
    }
}

// Bits 4 to 7 are compared as one value, not tested singly: 0x124 & 0xF0 is 32, the question icon.
QMessageBox::Icon iconFor(int flags)
{
    switch (flags & 0xF0) {
    case 16: return QMessageBox::Critical;
    case 32: return QMessageBox::Question;
    case 48: return QMessageBox::Warning;
    case 64: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// The window manager draws the title in a font of its own, beside an icon and the
// window's buttons: the box leaves room for all of it, so that no title is cut.
void leaveRoomForTitle(QMessageBox &box, const QString &caption)
{
    QFont font = box.font();
    font.setBold(true);
    // A font carries either a point size or a pixel size; the one not set reads as -1, so the
    // enlargement must use the one in force.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 1.25);
    else
        font.setPixelSize(font.pixelSize() * 5 / 4);
    const int decorations = 4 * box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    const int wanted = QFontMetrics(font).horizontalAdvance(caption) + decorations;
    // QMessageBox takes its size from its layout, so the width is imposed by an extra row of zero
    // height spanning the whole grid.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Fixed, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

int showMessageBox(const QString &text, const QString &caption, int flags)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setText(text);
    box.setIcon(iconFor(flags));

    const QList<ButtonSpec> specs = buttonsFor(flags);
    QList<QPushButton *> buttons;
    for (const ButtonSpec &spec : specs)
        buttons.append(box.addButton(spec.button));
    // Bits 8 to 11 hold a 0-based button index: 0x124 >> 8 is 1, the second button, No. An index
    // past the end falls back to the first button.
    const int defaultIndex = (flags >> 8) & 0x0F;
    box.setDefaultButton(buttons.value(defaultIndex, buttons.first()));
    for (qsizetype i = 0; i < specs.size(); ++i) {
        if (specs[i].button == QMessageBox::Cancel || specs.size() == 1)
            box.setEscapeButton(buttons[i]);
    }

    leaveRoomForTitle(box, caption);
    box.exec();
    // clickedButton() may be null or a button not in the list; the index is then -1 and the
    // fallbacks below decide.
    const int index = static_cast<int>(buttons.indexOf(box.clickedButton()));
    if (index >= 0)
        return specs[index].answer;
    // Closed without a button: Windows answers Cancel where there is one.
    for (const ButtonSpec &spec : specs) {
        if (spec.button == QMessageBox::Cancel)
            return spec.answer;
    }
    return specs.first().answer;
}

// Loading the host's library makes its message box the framework's error display,
// so an error a handler raises shows with the error icon and the application's title.
const bool kErrorDisplayInstalled = [] {
    setExceptionDisplay([](const QString &message) {
        bwMsgBox(message, QApplication::applicationDisplayName(), MsgBoxFlag::IconError);
    });
    return true;
}();

} // namespace

// A handler gets the flags undecoded and its answer is returned as it stands, even one that
// matches no button of the set.
int bwMsgBox(const QString &text, const QString &caption, int flags)
{
    if (const MsgBoxHandler &handler = installedHandler())
        return handler(text, caption, flags);
    return showMessageBox(text, caption, flags);
}

MsgBoxHandler setMsgBoxHandler(MsgBoxHandler handler)
{
    return std::exchange(installedHandler(), std::move(handler));
}

MsgBoxRecorder::MsgBoxRecorder(int defaultAnswer)
    : m_defaultAnswer(defaultAnswer)
{
    // The stored lambda points at this recorder, which is why a recorder cannot be copied and must
    // empty the slot before it dies.
    m_previous = setMsgBoxHandler(
        [this](const QString &text, const QString &caption, int flags) { return answer(text, caption, flags); });
}

MsgBoxRecorder::~MsgBoxRecorder()
{
    setMsgBoxHandler(std::move(m_previous));
}

int MsgBoxRecorder::answer(const QString &text, const QString &caption, int flags)
{
    m_calls.append({text, caption, flags});
    return m_answers.isEmpty() ? m_defaultAnswer : m_answers.takeFirst();
}
