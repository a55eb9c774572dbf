/*
 * Checks that a scoped handler answers a modal dialog in place of its event loop, that the
 * innermost handler wins and hands back to the outer one when its scope ends, and that a dialog
 * with no handler really runs modally.
 */
#include "bwExecModal.h"

#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(bwExecModal, handlerRunsInsteadOfTheDialogAndIsRestored)
{
    QDialog dialog;
    dialog.setObjectName(u"probe"_s);
    {
        ScopedModalRun outer([](QDialog &) { return int(QDialog::Rejected); });
        {
            QString seen;
            ScopedModalRun inner([&seen](QDialog &d) {
                seen = d.objectName();
                return int(QDialog::Accepted);
            });
            EXPECT_EQ(bwExecModal(dialog), QDialog::Accepted);
            EXPECT_EQ(seen, u"probe"_s);
            EXPECT_EQ(inner.runs(), 1);
        }
        EXPECT_EQ(bwExecModal(dialog), QDialog::Rejected);
        EXPECT_EQ(outer.runs(), 1);
    }
    EXPECT_FALSE(dialog.isVisible());
}

TEST(bwExecModal, withoutHandlerRunsTheDialogModally)
{
    QDialog dialog;
    bool wasModal = false;
    // Queued before the call because bwExecModal blocks; the zero timer fires inside the dialog's
    // own loop and ends it.
    QTimer::singleShot(0, &dialog, [&] {
        wasModal = dialog.isVisible() && dialog.isModal();
        dialog.accept();
    });
    EXPECT_EQ(bwExecModal(dialog), QDialog::Accepted);
    EXPECT_TRUE(wasModal);
}
