#include "FormScaling.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A form as a resource builds it: a panel of fixed height in a layout, children placed
// by position inside it, and a control of its own kind whose inside is left alone.
struct Form
{
    Form()
    {
        form.resize(200, 100);
        auto *layout = new QVBoxLayout(&form);
        panel = new QFrame(&form);
        panel->setFixedHeight(48);
        layout->addWidget(panel);
        label = new QLabel(panel);
        label->setGeometry(10, 20, 30, 40);
        edit = new QLineEdit(panel);
        edit->setGeometry(53, 8, 101, 21);
        inner = new QLabel(edit);
        inner->setGeometry(2, 2, 10, 10);
    }

    QWidget form;
    QFrame *panel;
    QLabel *label;
    QLineEdit *edit;
    QLabel *inner;
};

} // namespace

TEST(FormScaling, scalesPositionsAndFixedSizesOfTheResource)
{
    Form f;
    ScaleFormResource(&f.form, 1.25);
    EXPECT_EQ(f.form.size(), QSize(250, 125));
    EXPECT_EQ(f.panel->minimumHeight(), 60);
    EXPECT_EQ(f.panel->maximumHeight(), 60);
    EXPECT_EQ(f.panel->maximumWidth(), QWIDGETSIZE_MAX);
    EXPECT_EQ(f.label->geometry(), QRect(13, 25, 38, 50));
    EXPECT_EQ(f.edit->geometry(), QRect(66, 10, 126, 26));
    // Inside a control of its own kind nothing moves.
    EXPECT_EQ(f.inner->geometry(), QRect(2, 2, 10, 10));
}

TEST(FormScaling, leavesA96DpiResourceAsItIs)
{
    Form f;
    ScaleFormResource(&f.form, 1.0);
    EXPECT_EQ(f.form.size(), QSize(200, 100));
    EXPECT_EQ(f.label->geometry(), QRect(10, 20, 30, 40));
    EXPECT_EQ(f.panel->minimumHeight(), 48);
    ScaleFormResource(nullptr, 2.0);
    EXPECT_EQ(ScaledPixels(&f.form, 80), int(80 * f.form.logicalDpiX() / 96.0 + 0.5));
}
