#include "WaitForm.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QList<QWidget *> waitWindows()
{
    QList<QWidget *> found;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == u"bwWaitForm"_s)
            found.append(w);
    }
    return found;
}

QString shownText(QWidget *window)
{
    auto *label = window->findChild<QLabel *>();
    return label ? label->text() : QString();
}

} // namespace

TEST(WaitForm, showsOneModelessWindowWhoseTextASecondShowReplaces)
{
    ShowWaitForm(u"正在读取文件……"_s);
    QList<QWidget *> windows = waitWindows();
    ASSERT_EQ(windows.size(), 1);
    QWidget *window = windows.first();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(shownText(window), u"正在读取文件……"_s);

    ShowWaitForm(u"正在导入……"_s);
    windows = waitWindows();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows.first(), window);
    EXPECT_EQ(shownText(window), u"正在导入……"_s);
    EXPECT_GE(window->width(), QFontMetrics(window->font()).horizontalAdvance(u"正在导入……"_s));

    CloseWaitForm();
    EXPECT_TRUE(waitWindows().isEmpty());
}

TEST(WaitForm, closingWhenNoneIsShownIsHarmless)
{
    CloseWaitForm();
    CloseWaitForm();
    EXPECT_TRUE(waitWindows().isEmpty());
    ShowWaitForm(u"请稍候"_s);
    EXPECT_EQ(waitWindows().size(), 1);
    CloseWaitForm();
    CloseWaitForm();
    EXPECT_TRUE(waitWindows().isEmpty());
}
