/*
 * Checks the message box call in two ways. With a MsgBoxRecorder in scope no box appears: calls
 * are stored and answered from a queue, then with the recorder's default. Without one a real
 * QMessageBox runs, and since the call blocks until it closes, a timer is started beforehand that
 * finds the box, reads its state and ends it. The integer flags and answers follow the Windows
 * message box values.
 */
#include "bwMsgBox.h"

#include "HandleException.h"
#include "CaseName.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

TEST(MsgBoxRecorder, recordsEveryCallAndAnswersQueuedThenDefault)
{
    MsgBoxRecorder recorder(MsgBoxAnswer::Cancel);
    recorder.queueAnswers({MsgBoxAnswer::Ok, MsgBoxAnswer::Yes});

    EXPECT_EQ(bwMsgBox(u"第一"_s, u"提示"_s, 48), 1);
    // Queued answers are given as they are, without regard to the buttons the flags ask for: this
    // OK/Cancel box is answered with Yes, 6. The third call finds the queue empty and gets the
    // default Cancel, 2.
    EXPECT_EQ(bwMsgBox(u"第二"_s, u"删除"_s, 289), 6);
    EXPECT_EQ(bwMsgBox(u"第三"_s, u"错误"_s, 16), 2);

    const QList<MsgBoxCall> expected{
        {u"第一"_s, u"提示"_s, 48},
        {u"第二"_s, u"删除"_s, 289},
        {u"第三"_s, u"错误"_s, 16},
    };
    EXPECT_EQ(recorder.calls(), expected);
}

TEST(MsgBoxRecorder, nestedRecorderHandsBackToTheOuterOne)
{
    MsgBoxRecorder outer(MsgBoxAnswer::Ok);
    {
        // The inner recorder takes over for its scope only; its call must not turn up in the outer
        // one's list.
        MsgBoxRecorder inner(MsgBoxAnswer::Cancel);
        EXPECT_EQ(bwMsgBox(u"内"_s, u"T"_s, 1), 2);
        EXPECT_EQ(inner.calls().size(), 1);
    }
    EXPECT_EQ(bwMsgBox(u"外"_s, u"T"_s, 0), 1);
    const QList<MsgBoxCall> expected{{u"外"_s, u"T"_s, 0}};
    EXPECT_EQ(outer.calls(), expected);
}

TEST(MsgBoxRecorder, theFrameworksErrorDisplayIsTheHostsErrorBox)
{
    MsgBoxRecorder recorder;
    // The application's display name becomes the title of the error box, and the exception's text
    // its message.
    QApplication::setApplicationDisplayName(u"承分销业务"_s);
    HandleException(std::runtime_error("数据库连接已断开"));
    const QList<MsgBoxCall> expected{{u"数据库连接已断开"_s, u"承分销业务"_s, MsgBoxFlag::IconError}};
    EXPECT_EQ(recorder.calls(), expected);
}

TEST(MsgBoxRecorder, constantsAreTheWindowsValues)
{
    EXPECT_EQ(MsgBoxFlag::IconError, 16);
    EXPECT_EQ(MsgBoxFlag::IconWarning, 48);
    // 289 is 256 + 32 + 1: second button as default, question icon, OK and Cancel.
    EXPECT_EQ(MsgBoxFlag::Confirm, 289);
}

namespace {

struct RealBoxCase
{
    const char *name;
    int flags;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
    // Either a key press or a click on a button.
    int key;
    // NoButton means that the key is sent instead; cases with a click leave the key at 0.
    QMessageBox::StandardButton click;
    int answer;
};

// A copy of the box's state, because the box itself is no longer there to ask once the call has
// returned.
struct SeenBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

class RealMessageBox : public ::testing::TestWithParam<RealBoxCase>
{};

// Acts on the box once it runs modally; polls because exec() starts after the call.
void whenBoxShows(const std::function<void(QMessageBox *)> &act)
{
    // The timer has no parent and deletes itself after its one use. It is stopped before the
    // action runs, so the action happens once; until a message box is the active modal widget,
    // each tick does nothing.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(box);
        }
    });
    timer->start();
}

} // namespace

TEST_P(RealMessageBox, showsTheFlagsAndAnswersTheButton)
{
    const RealBoxCase c = GetParam();
    std::optional<SeenBox> seen;
    // Capturing locals by reference works because bwMsgBox does not return before this action has
    // closed the box.
    whenBoxShows([&](QMessageBox *box) {
        SeenBox s;
        s.title = box->windowTitle();
        s.text = box->text();
        s.icon = box->icon();
        s.buttons = box->standardButtons();
        s.defaultButton = box->standardButton(box->defaultButton());
        seen = s;
        if (c.click != QMessageBox::NoButton)
            box->button(c.click)->click();
        else
            QTest::keyClick(box, static_cast<Qt::Key>(c.key));
    });

    const int answer = bwMsgBox(u"确定要删除吗？"_s, u"删除条目"_s, c.flags);

    // An empty value means that the action never ran, so there is nothing to compare.
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->title, u"删除条目"_s);
    EXPECT_EQ(seen->text, u"确定要删除吗？"_s);
    EXPECT_EQ(seen->icon, c.icon);
    EXPECT_EQ(seen->buttons, c.buttons);
    EXPECT_EQ(seen->defaultButton, c.defaultButton);
    EXPECT_EQ(answer, c.answer);
}

// Enter presses the default button, so with 289 it answers Cancel, 2. Escape answers Cancel where
// there is one, and OK, 1, where OK is the only button. 36 is 32 + 4, a question with Yes and No,
// and clicking No answers 7.
INSTANTIATE_TEST_SUITE_P(
    Flags, RealMessageBox,
    ::testing::Values(RealBoxCase{"ErrorEnter", 16, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok,
                                  Qt::Key_Return, QMessageBox::NoButton, 1},
                      RealBoxCase{"WarningEscape", 48, QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok,
                                  Qt::Key_Escape, QMessageBox::NoButton, 1},
                      RealBoxCase{"ConfirmEnterIsCancel", 289, QMessageBox::Question,
                                  QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, Qt::Key_Return,
                                  QMessageBox::NoButton, 2},
                      RealBoxCase{"ConfirmEscape", 289, QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel,
                                  QMessageBox::Cancel, Qt::Key_Escape, QMessageBox::NoButton, 2},
                      RealBoxCase{"ConfirmOkClicked", 289, QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel,
                                  QMessageBox::Cancel, 0, QMessageBox::Ok, 1},
                      RealBoxCase{"OkCancelDefaultOk", 1, QMessageBox::NoIcon, QMessageBox::Ok | QMessageBox::Cancel,
                                  QMessageBox::Ok, Qt::Key_Return, QMessageBox::NoButton, 1},
                      RealBoxCase{"YesNoNoClicked", 36, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                                  QMessageBox::Yes, 0, QMessageBox::No, 7}),
    caseName);

namespace {

struct WidthCase
{
    const char *name;
    QString text;
    QString title;
};

class MessageBoxWidth : public ::testing::TestWithParam<WidthCase>
{};

} // namespace

TEST_P(MessageBoxWidth, leavesRoomForTheWholeTitleAndText)
{
    int width = 0;
    int titleWidth = 0;
    int textWidth = 0;
    int labelWidth = 0;
    whenBoxShows([&](QMessageBox *box) {
        width = box->width();
        // A title bar's face: bold and a quarter larger than the box's; beside it the
        // window's icon and three buttons, each as wide as the bar is high.
        QFont bar = box->font();
        bar.setBold(true);
        // A font sized in pixels reports a point size of -1, so its pixel size is enlarged by the
        // same quarter instead: 16 becomes 20.
        if (bar.pointSizeF() > 0)
            bar.setPointSizeF(bar.pointSizeF() * 1.25);
        else
            bar.setPixelSize(bar.pixelSize() * 5 / 4);
        titleWidth = QFontMetrics(bar).horizontalAdvance(GetParam().title)
                     + 4 * box->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, box);
        // The box holds other labels too, such as the one for its icon, so the right one is found
        // by its text.
        for (QLabel *label : box->findChildren<QLabel *>()) {
            if (label->text() == GetParam().text) {
                textWidth = label->fontMetrics().horizontalAdvance(GetParam().text);
                labelWidth = label->width();
            }
        }
        box->button(QMessageBox::Ok)->click();
    });
    bwMsgBox(GetParam().text, GetParam().title, MsgBoxFlag::IconWarning);
    EXPECT_GE(width, titleWidth);
    // A short text stands on one line, whole.
    EXPECT_GE(labelWidth, textWidth);
}

// The last case has a title much longer than its text, so a box sized by the text alone would be
// too narrow.
INSTANTIATE_TEST_SUITE_P(Texts, MessageBoxWidth,
                         ::testing::Values(WidthCase{"checkOfTheSave", u"金额应大于0"_s, u"保存承分销业务条目"_s},
                                           WidthCase{"shortTitle", u"证券代码不存在"_s, u"提示"_s},
                                           WidthCase{"dateTyped", u"“2026-13-01”不是有效的日期"_s, u"输入日期"_s},
                                           WidthCase{"longTitle", u"已删除"_s, u"承分销业务删除条目承分销业务删除条目"_s}),
                         caseName);
