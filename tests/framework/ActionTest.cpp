/*
 * Exercises actions, the lists that hold them, the controls bound to them and the way a form hands
 * out shortcut keys. An action runs its OnUpdate before its OnExecute, and also when the event
 * loop goes idle, so the update handler is where the enabled state is decided. TActionLink copies
 * caption, hint, icon and state to a button or menu item and passes clicks back, while
 * TFormActionLists offers a key to the lists of a form in order until an enabled action takes it.
 * Errors from handlers go to a replaceable display function, which a test swaps out and must put
 * back.
 */
#include "DataError.h"
#include "HandleException.h"
#include "TAction.h"
#include "TActionLink.h"
#include "TActionList.h"
#include "TFormActionLists.h"
#include "TImageList.h"

#include <QEventLoop>
#include <QLineEdit>
#include <QPixmap>
#include <QMenu>
#include <QStyleOptionMenuItem>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Lets the event loop block once, so that its idle moment comes.
void idle()
{
    // Nothing is left to do until the timer fires after 20 ms, so the loop really has to wait.
    // processEvents() would return without blocking.
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}

// QMenu keeps initStyleOption protected. The using declaration makes it callable, so a test can
// see how an item would be drawn without painting it.
class ExposedMenu : public QMenu
{
public:
    using QMenu::initStyleOption;
};

// Plain icons of distinct colours, one per position.
void fillImages(TImageList &images, int count)
{
    // Spreads the hues evenly: with 30 images they lie 12 degrees apart and image 22 gets 264. The
    // colours stay distinct up to a count of 360.
    for (int i = 0; i < count; ++i) {
        QPixmap pixmap(16, 16);
        pixmap.fill(QColor::fromHsv(i * 360 / count, 200, 200));
        images.Add(QIcon(pixmap));
    }
}

} // namespace

TEST(Action, executeRunsTheUpdateFirstAndNothingWhileDisabled)
{
    TActionList list;
    TAction action(&list);
    EXPECT_EQ(action.ActionList(), &list);
    std::vector<QString> calls;
    bool allow = true;
    action.OnUpdate = [&](QObject *sender) {
        EXPECT_EQ(sender, &action);
        calls.push_back(u"update"_s);
        // Execute() looks at the enabled state after this handler, so the value set here decides
        // the same call.
        static_cast<TAction *>(sender)->setEnabled(allow);
    };
    action.OnExecute = [&](QObject *sender) {
        EXPECT_EQ(sender, &action);
        calls.push_back(u"execute"_s);
    };
    EXPECT_TRUE(action.Execute());
    allow = false;
    EXPECT_FALSE(action.Execute());
    // The first call gives update and execute. The second gives only update, since the handler has
    // just disabled the action.
    EXPECT_EQ(calls, (std::vector<QString>{u"update"_s, u"execute"_s, u"update"_s}));

    // Without an update handler the action's own state decides; without a handler
    // there is nothing to run.
    TAction plain;
    int runs = 0;
    plain.OnExecute = [&](QObject *) { ++runs; };
    plain.setEnabled(false);
    EXPECT_FALSE(plain.Execute());
    plain.setEnabled(true);
    EXPECT_TRUE(plain.Execute());
    EXPECT_EQ(runs, 1);
    plain.OnExecute = nullptr;
    // With no handler set, Execute() returns false although the action is enabled.
    EXPECT_FALSE(plain.Execute());
}

TEST(Action, anErrorItsHandlersRaiseGoesToTheDefaultErrorDisplay)
{
    QStringList shown;
    // The display function is shared by the whole program and this one refers to the local list,
    // so the previous one must be restored before the test ends.
    const ExceptionDisplay previous = setExceptionDisplay([&](const QString &message) { shown.append(message); });

    TAction action;
    int ran = 0;
    action.OnUpdate = [](QObject *) { throw std::runtime_error("更新失败"); };
    action.OnExecute = [&](QObject *) {
        ++ran;
        throw DataError(u"字段“x”不存在"_s);
    };
    // A failed update does not stop the run, and Execute() returns true even though the handler
    // threw: the result tells that it was run, not that it succeeded.
    EXPECT_TRUE(action.Execute());
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(shown, (QStringList{u"更新失败"_s, u"字段“x”不存在"_s}));

    // An error of no known kind still shows, with a text of its own.
    shown.clear();
    action.OnUpdate = nullptr;
    // An int is no std::exception and carries no message.
    action.OnExecute = [](QObject *) { throw 42; };
    EXPECT_TRUE(action.Execute());
    EXPECT_EQ(shown, QStringList{u"未知错误"_s});

    setExceptionDisplay(previous);
}

TEST(Action, updatesRunAtTheIdleMoment)
{
    TAction action;
    int updates = 0;
    bool rows = false;
    action.OnUpdate = [&](QObject *sender) {
        ++updates;
        static_cast<TAction *>(sender)->setEnabled(rows);
    };
    // Setting OnUpdate does not run it, so the action is still enabled although rows is false.
    EXPECT_TRUE(action.Enabled());
    idle();
    // The loop may go idle more than once in 20 ms, so only a lower bound is certain.
    EXPECT_GE(updates, 1);
    EXPECT_FALSE(action.Enabled());
    rows = true;
    idle();
    EXPECT_TRUE(action.Enabled());

    // An explicit run without the event loop.
    const int before = updates;
    TAction::UpdateActions();
    EXPECT_EQ(updates, before + 1);
}

TEST(Action, formOffersShortcutsToItsListsInItsOrder)
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *frameA = new QWidget(&form);
    auto *frameB = new QWidget(&form);
    auto *edit = new QLineEdit(frameB);
    layout->addWidget(frameA);
    layout->addWidget(frameB);
    // Each list belongs to its frame. The form has to find both through its children and takes
    // them in the order they were made.
    auto *listA = new TActionList(frameA);
    auto *listB = new TActionList(frameB);
    std::vector<QString> ran;
    auto make = [&](TActionList *list, const QString &name, const QKeySequence &key) {
        auto *action = new TAction(list);
        action->setShortCut(key);
        // The name is copied because the parameter is gone by the time the key arrives, while ran
        // outlives the actions' use of it.
        action->OnExecute = [&ran, name](QObject *) { ran.push_back(name); };
        return action;
    };
    TAction *refreshA = make(listA, u"A.refresh"_s, QKeySequence(Qt::Key_F5));
    make(listB, u"B.refresh"_s, QKeySequence(Qt::Key_F5));
    make(listB, u"B.find"_s, QKeySequence(Qt::CTRL | Qt::Key_F));
    make(listB, u"B.open"_s, QKeySequence(Qt::Key_Return));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    edit->setFocus();
    QApplication::setActiveWindow(&form);

    TFormActionLists *lists = TFormActionLists::of(&form);
    EXPECT_EQ(lists->Lists(), (QList<TActionList *>{listA, listB}));
    QTest::keyClick(edit, Qt::Key_F5);
    QTest::keyClick(edit, Qt::Key_F, Qt::ControlModifier);
    // The Enter key of the number pad has a key code of its own, yet it must fire the shortcut set
    // for Return.
    QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
    // Bringing frame B to the front gives its lists the keys first.
    lists->Move(1, 0);
    EXPECT_EQ(lists->Items(0), listB);
    QTest::keyClick(edit, Qt::Key_F5);
    // A disabled action does not take the key; the next list gets it.
    lists->Move(1, 0);
    refreshA->setEnabled(false);
    QTest::keyClick(edit, Qt::Key_F5);
    // F5 goes to A, Ctrl+F and Enter only exist in B, F5 goes to B while B is in front, and the
    // last F5 passes the disabled A and ends at B again.
    EXPECT_EQ(ran, (std::vector<QString>{u"A.refresh"_s, u"B.find"_s, u"B.open"_s, u"B.refresh"_s, u"B.refresh"_s}));

    // Keys that are no shortcut reach the focused control; a key sent to a control
    // without focus is offered once.
    QTest::keyClicks(edit, u"ab"_s);
    EXPECT_EQ(edit->text(), u"ab"_s);
    frameA->setFocusPolicy(Qt::NoFocus);
    ran.clear();
    QTest::keyClick(frameA, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClick(frameA, Qt::Key_F, Qt::ControlModifier);
    // Two presses give exactly two runs. A key offered again on its way up through the parents
    // would give more.
    EXPECT_EQ(ran, (std::vector<QString>{u"B.find"_s, u"B.find"_s}));

    // A list that goes leaves the order.
    delete listB;
    EXPECT_EQ(lists->Lists(), QList<TActionList *>{listA});
}

TEST(Action, boundToolButtonFollowsTheAction)
{
    TImageList images;
    fillImages(images, 30);
    TActionList list;
    list.setImages(&images);
    TAction action(&list);
    action.setCaption(u"导出Excel"_s);
    action.setHint(u"导出到Excel"_s);
    action.setImageIndex(22);
    action.setShortCut(QKeySequence(Qt::Key_F5));
    int runs = 0;
    action.OnExecute = [&](QObject *) { ++runs; };

    QToolBar bar;
    auto *button = new QToolButton;
    bar.addWidget(button);
    auto *plain = new QToolButton;
    bar.addWidget(plain);
    // This button takes its icon from the images of the action's list, while the other is given
    // the images directly.
    TActionLink::bind(button, &action);
    TActionLink::bind(plain, &action, &images);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    EXPECT_EQ(TActionLink::of(button)->Action(), &action);
    EXPECT_EQ(button->text(), u"导出Excel"_s);
    // The tool tip joins the hint and the shortcut in brackets.
    EXPECT_EQ(button->toolTip(), u"导出到Excel (F5)"_s);
    // QIcon has no comparison, so the drawn pixels are compared.
    EXPECT_EQ(button->icon().pixmap(16, 16).toImage(), images.icon(22).pixmap(16, 16).toImage());

    // A caption given to the button stays until the action's caption changes.
    button->setText(u"导出"_s);
    action.setEnabled(false);
    EXPECT_EQ(button->text(), u"导出"_s);
    EXPECT_FALSE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(runs, 0);
    action.setEnabled(true);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    action.setCaption(u"输出"_s);
    // The button's own caption also outlasts a new caption of the action. The other button still
    // showed the action's text and follows it.
    EXPECT_EQ(button->text(), u"导出"_s);
    EXPECT_EQ(plain->text(), u"输出"_s);

    action.setVisible(false);
    // The toolbar rearranges its widgets when events are handled, so visibility is read only after
    // that.
    QApplication::processEvents();
    EXPECT_FALSE(button->isVisible());
    EXPECT_FALSE(plain->isVisible());
    action.setVisible(true);
    QApplication::processEvents();
    EXPECT_TRUE(button->isVisible());

    TActionLink::unbind(plain);
    action.setCaption(u"别的"_s);
    // Unbinding leaves the last text and state in place and merely stops later changes.
    EXPECT_EQ(plain->text(), u"输出"_s);
    action.setEnabled(false);
    EXPECT_TRUE(plain->isEnabled());
    EXPECT_FALSE(button->isEnabled());
}

TEST(Action, boundMenuItemFollowsTheActionAndShowsAsDefault)
{
    TAction edit;
    edit.setCaption(u"编辑"_s);
    TAction find;
    find.setCaption(u"查找"_s);
    find.setShortCut(QKeySequence(Qt::CTRL | Qt::Key_F));
    int edits = 0;
    edit.OnExecute = [&](QObject *) { ++edits; };

    ExposedMenu menu;
    QAction *nacEdit = menu.addAction(QString());
    QAction *nacFind = menu.addAction(QString());
    // The items start without text, so what they show afterwards comes from the action.
    TActionLink::bind(nacEdit, &edit);
    TActionLink::bind(nacFind, &find);
    EXPECT_EQ(nacEdit->text(), u"编辑"_s);
    EXPECT_EQ(nacFind->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));

    // An item hidden on its own stays hidden while the action changes.
    nacFind->setVisible(false);
    find.setEnabled(false);
    find.setCaption(u"寻找"_s);
    // Hidden by its own setting, the item still takes over the new text but does not reappear.
    EXPECT_FALSE(nacFind->isVisible());
    EXPECT_EQ(nacFind->text(), u"寻找"_s);
    // A shown item follows visibility and enabled state.
    edit.setEnabled(false);
    EXPECT_FALSE(nacEdit->isEnabled());
    edit.setVisible(false);
    EXPECT_FALSE(nacEdit->isVisible());
    edit.setVisible(true);
    edit.setEnabled(true);
    EXPECT_TRUE(nacEdit->isVisible());
    EXPECT_TRUE(nacEdit->isEnabled());

    nacEdit->trigger();
    EXPECT_EQ(edits, 1);
    edit.setEnabled(false);
    // A disabled QAction ignores trigger(), so the count stays at 1.
    nacEdit->trigger();
    EXPECT_EQ(edits, 1);

    menu.setDefaultAction(nacEdit);
    QStyleOptionMenuItem option;
    menu.initStyleOption(&option, nacEdit);
    EXPECT_EQ(option.menuItemType, QStyleOptionMenuItem::DefaultItem);
    menu.initStyleOption(&option, nacFind);
    EXPECT_EQ(option.menuItemType, QStyleOptionMenuItem::Normal);
}

TEST(Action, aControlThatNeedsTheKeyKeepsItFromTheLists)
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *edit = new QLineEdit(u"abc"_s, &form);
    layout->addWidget(edit);
    auto *list = new TActionList(&form);
    int deletes = 0;
    int refreshes = 0;
    auto *del = new TAction(list);
    del->setShortCut(QKeySequence(Qt::Key_Delete));
    del->OnExecute = [&](QObject *) { ++deletes; };
    auto *refresh = new TAction(list);
    refresh->setShortCut(QKeySequence(Qt::Key_F5));
    refresh->OnExecute = [&](QObject *) { ++refreshes; };
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    TFormActionLists::of(&form);
    edit->setFocus();
    // With the cursor at the start, Delete has a character to remove and turns abc into bc.
    edit->setCursorPosition(0);
    // Delete edits the text; F5 means nothing to the edit and runs the command.
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClick(edit, Qt::Key_F5);
    EXPECT_EQ(edit->text(), u"bc"_s);
    EXPECT_EQ(deletes, 0);
    EXPECT_EQ(refreshes, 1);
}
