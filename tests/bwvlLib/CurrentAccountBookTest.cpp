/*
 * Checks that the current account book starts empty, follows whatever was set last, and is empty
 * again after a null QString.
 */
#include "CurrentAccountBook.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(CurrentAccountBook, isWhatTheHostLastSet)
{
    EXPECT_EQ(CurrentAccountBook(), QString());
    SetCurrentAccountBook(u"1002"_s);
    EXPECT_EQ(CurrentAccountBook(), u"1002"_s);
    SetCurrentAccountBook(u"1001"_s);
    EXPECT_EQ(CurrentAccountBook(), u"1001"_s);
    SetCurrentAccountBook(QString());
    EXPECT_EQ(CurrentAccountBook(), QString());
}
