#pragma once

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

// Shows a window and waits until it is the active one, so that focus, Tab and the
// keys of the form behave as they do on a desktop.
inline void activate(QWidget &window)
{
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}
