/*
 * Pins down small helpers with fixed inputs and results: dates as text, choosing between two
 * values, splitting text, a list of variants and a sort by a comparison function. The date and
 * split tests take their cases from tables, whose names become the test names; the others state
 * their steps in order, and the list test depends on that order, since each check builds on the
 * additions and deletions before it.
 */
#include "CaseName.h"

#include "IIF.h"
#include "StrToArray.h"
#include "TVariantList.h"
#include "bwDateToStr.h"
#include "doListSort.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

struct DateTextCase
{
    const char *name;
    DateTime value;
    QString expected;
};

class DateToStr : public ::testing::TestWithParam<DateTextCase>
{};

TEST_P(DateToStr, givesTheDayOfTheDateTime)
{
    const DateTextCase &c = GetParam();
    EXPECT_EQ(bwDateToStr(c.value), c.expected) << c.value.days();
}

// The whole part of the value counts days from 1899-12-30 and the fraction is the time of day,
// also below zero: -1.25 is day -1, hence 1899-12-29, where rounding down to -2 would give the
// 28th.
INSTANTIATE_TEST_SUITE_P(Values, DateToStr,
                         ::testing::ValuesIn(std::vector<DateTextCase>{
                             {"morning", DateTime::fromParts(2024, 1, 5, 10, 30), u"2024-01-05"_s},
                             {"lastMillisecondOfTheDay", DateTime::fromParts(2023, 12, 31, 23, 59, 59, 999),
                              u"2023-12-31"_s},
                             {"epoch", DateTime(0), u"1899-12-30"_s},
                             {"beforeTheEpoch", DateTime(-1.25), u"1899-12-29"_s},
                         }),
                         caseName);

TEST(IIF, choosesByTheCondition)
{
    EXPECT_EQ(IIF(true, 1, u"b"_s), QVariant(1));
    EXPECT_EQ(IIF(false, 1, u"b"_s), QVariant(u"b"_s));
}

struct SplitCase
{
    const char *name;
    QString text;
    QString separator;
    QStringList expected;
};

class StrToArraySplit : public ::testing::TestWithParam<SplitCase>
{};

TEST_P(StrToArraySplit, keepsEmptyParts)
{
    const SplitCase &c = GetParam();
    EXPECT_EQ(StrToArray(c.text, c.separator), c.expected) << c.text.toStdString();
}

// A text with n separators gives n + 1 parts, so "a||b" gives three with an empty middle one, and
// an empty text gives one empty part, not an empty list.
INSTANTIATE_TEST_SUITE_P(Texts, StrToArraySplit,
                         ::testing::ValuesIn(std::vector<SplitCase>{
                             {"twoParts", u"显示|代码"_s, u"|"_s, {u"显示"_s, u"代码"_s}},
                             {"noSeparator", u"显示"_s, u"|"_s, {u"显示"_s}},
                             {"emptyMiddle", u"a||b"_s, u"|"_s, {u"a"_s, QString(), u"b"_s}},
                             {"emptyEnd", u"显示|"_s, u"|"_s, {u"显示"_s, QString()}},
                             {"emptyText", QString(), u"|"_s, {QString()}},
                             {"longerSeparator", u"a, b, c"_s, u", "_s, {u"a"_s, u"b"_s, u"c"_s}},
                         }),
                         caseName);

TEST(TVariantList, keepsNodeIdsInOrderAndFindsThemByValue)
{
    TVariantList list;
    EXPECT_EQ(list.Count(), 0);
    list.Add(12);
    list.Add(u"A-1"_s);
    list.Add(QVariantList{1, u"x"_s});
    list.Add(QVariant());
    EXPECT_EQ(list.Count(), 4);

    // Lookup compares values across types, so the integer 12 is found by 12.0 and by the text
    // "12"; texts differ by case, lists compare element by element, and a null finds a null.
    EXPECT_EQ(list.IndexOf(12.0), 0);
    EXPECT_EQ(list.IndexOf(u"12"_s), 0);
    EXPECT_EQ(list.IndexOf(u"A-1"_s), 1);
    EXPECT_EQ(list.IndexOf(u"a-1"_s), -1);
    EXPECT_EQ(list.IndexOf(QVariantList{1, u"x"_s}), 2);
    EXPECT_EQ(list.IndexOf(QVariantList{1, u"y"_s}), -1);
    EXPECT_EQ(list.IndexOf(QVariant()), 3);
    EXPECT_EQ(list.IndexOf(13), -1);

    // Later entries move down by one: the null goes from index 3 to 2, and 3 is then out of range.
    list.Delete(0);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Get(0), QVariant(u"A-1"_s));
    EXPECT_EQ(list.IndexOf(12), -1);
    EXPECT_EQ(list.IndexOf(QVariant()), 2);

    EXPECT_THROW(list.Get(3), std::out_of_range);
    EXPECT_THROW(list.Delete(-1), std::out_of_range);

    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.IndexOf(u"A-1"_s), -1);
}

namespace {

struct Placed
{
    const char *name;
    int top;
    int left;
};

// Orders by top, then by left; a negative result puts a first. "code" against "name" share top 40,
// so 10 - 120 = -110 decides. A null or the same pointer twice compares as equal.
int comparePos(const Placed *a, const Placed *b)
{
    if (!a || !b || a == b)
        return 0;
    return a->top != b->top ? a->top - b->top : a->left - b->left;
}

} // namespace

TEST(doListSort, sortsByTheComparison)
{
    const Placed ok{"ok", 200, 10};
    const Placed name{"name", 40, 120};
    const Placed code{"code", 40, 10};
    const Placed memo{"memo", 100, 10};
    QList<const Placed *> list{&ok, &name, &code, &memo};
    doListSort(list, comparePos);
    QStringList order;
    for (const Placed *p : list)
        order << QString::fromLatin1(p->name);
    EXPECT_EQ(order, (QStringList{u"code"_s, u"name"_s, u"memo"_s, u"ok"_s}));

    QList<const Placed *> empty;
    doListSort(empty, comparePos);
    EXPECT_TRUE(empty.isEmpty());
}
