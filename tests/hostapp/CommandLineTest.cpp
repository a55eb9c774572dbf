#include "CommandLine.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A line like a bwctl command's: a value, a value given at most once, a switch, one argument.
CommandLine bookLine()
{
    return CommandLine({{u"book", CommandLineOption::Value},
                        {u"user", CommandLineOption::ValueOnce},
                        {u"check", CommandLineOption::Switch}},
                       1);
}

struct Reading
{
    const char *name;
    QStringList arguments;
    std::optional<QString> book = std::nullopt; // nullopt: not given
    QString user = {};
    bool check = false;
    QStringList words = {}; // the arguments that are not options
    bool help = false;
};

class CommandLineReadings : public ::testing::TestWithParam<Reading>
{};

} // namespace

TEST_P(CommandLineReadings, takeOptionsInEitherFormBeforeAndAfterTheArguments)
{
    const Reading &c = GetParam();
    CommandLine line = bookLine();
    ASSERT_EQ(line.read(c.arguments), QString());
    EXPECT_EQ(line.isSet(u"book"), c.book.has_value());
    EXPECT_EQ(line.value(u"book").isNull(), !c.book.has_value());
    EXPECT_EQ(line.value(u"book"), c.book.value_or(QString()));
    EXPECT_EQ(line.value(u"user"), c.user);
    EXPECT_EQ(line.isSet(u"check"), c.check);
    EXPECT_EQ(line.arguments(), c.words);
    EXPECT_EQ(line.helpRequested(), c.help);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineReadings,
    ::testing::ValuesIn(std::vector<Reading>{
        {"valueSeparate", {u"--book"_s, u"1001"_s}, u"1001"_s},
        {"valueJoined", {u"--book=1001"_s}, u"1001"_s},
        {"equalsInsideTheValue", {u"--user=a=b"_s}, std::nullopt, u"a=b"_s},
        {"givenEmpty", {u"--book="_s}, u""_s},
        {"absent", {u"a.xlsx"_s}, std::nullopt, {}, false, {u"a.xlsx"_s}},
        {"optionsBeforeAndAfterTheArgument",
         {u"--check"_s, u"a.xlsx"_s, u"--book"_s, u"1"_s, u"--user=clerk"_s},
         u"1"_s,
         u"clerk"_s,
         true,
         {u"a.xlsx"_s}},
        {"theLastValueCounts", {u"--book"_s, u"1"_s, u"--book=2"_s}, u"2"_s},
        {"aValueThatLooksLikeAnOption", {u"--book"_s, u"--check"_s}, u"--check"_s},
        {"aValueThatLooksLikeANegativeNumber", {u"--book"_s, u"-5"_s}, u"-5"_s},
        {"aSwitchTwice", {u"--check"_s, u"--check"_s}, std::nullopt, {}, true},
        {"doubleDashEndsTheOptions", {u"--"_s, u"--check"_s}, std::nullopt, {}, false, {u"--check"_s}},
        {"aDashIsAnArgument", {u"-"_s}, std::nullopt, {}, false, {u"-"_s}},
        {"helpLong", {u"--help"_s}, std::nullopt, {}, false, {}, true},
        {"helpShort", {u"-h"_s}, std::nullopt, {}, false, {}, true},
        {"helpQuestionMark", {u"a.xlsx"_s, u"-?"_s}, std::nullopt, {}, false, {u"a.xlsx"_s}, true},
    }),
    caseName);

namespace {

struct Refusal
{
    const char *name;
    QStringList arguments;
    QString reason;
};

class CommandLineRefusals : public ::testing::TestWithParam<Refusal>
{};

} // namespace

TEST_P(CommandLineRefusals, nameTheOptionAsItWasWritten)
{
    CommandLine line = bookLine();
    EXPECT_EQ(line.read(GetParam().arguments), GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineRefusals,
    ::testing::ValuesIn(std::vector<Refusal>{
        {"unknownLong", {u"a"_s, u"--all"_s}, u"未知的选项“--all”"_s},
        {"unknownWithValue", {u"--all=1"_s, u"--book=1"_s}, u"未知的选项“--all=1”"_s},
        {"unknownShort", {u"-x"_s}, u"未知的选项“-x”"_s},
        {"unknownLetterAmongKnown", {u"-hx"_s}, u"未知的选项“-hx”"_s},
        {"oneDashIsNotTwo", {u"-book"_s, u"1"_s}, u"未知的选项“-book”"_s},
        {"negativeNumberAsArgument", {u"-5"_s}, u"未知的选项“-5”"_s},
        {"theFirstUnknownOfTwo", {u"--one"_s, u"--two"_s}, u"未知的选项“--one”"_s},
        {"unknownBeforeAMissingValue", {u"--all"_s, u"--book"_s}, u"未知的选项“--all”"_s},
        {"valueMissing", {u"a"_s, u"--book"_s}, u"选项 --book 缺少取值"_s},
        {"valueOnceMissing", {u"--user"_s}, u"选项 --user 缺少取值"_s},
        {"switchGivenAValue", {u"--check=yes"_s}, u"选项 --check 不带取值"_s},
        {"helpGivenAValue", {u"--help=1"_s}, u"选项 --help 不带取值"_s},
        {"shortHelpGivenAValue", {u"-h=1"_s}, u"选项 -h 不带取值"_s},
        {"onceGivenTwice", {u"--user"_s, u"a"_s, u"--book=1"_s, u"--user=b"_s}, u"选项 --user 只能给一次"_s},
        {"secondArgument", {u"a"_s, u"--book=1"_s, u"b"_s, u"c"_s}, u"多余的参数“b”"_s},
        {"secondArgumentAfterDoubleDash", {u"a"_s, u"--"_s, u"--book"_s}, u"多余的参数“--book”"_s},
    }),
    caseName);

TEST(CommandLine, readsTheOptionsBeforeTheFirstArgumentAndLeavesTheRestAsGiven)
{
    CommandLine line = bookLine();
    ASSERT_EQ(line.readLeading({u"--user"_s, u"a"_s, u"--check"_s, u"import"_s, u"--book"_s, u"1"_s, u"x"_s, u"y"_s}),
              QString());
    EXPECT_EQ(line.value(u"user"), u"a"_s);
    EXPECT_TRUE(line.isSet(u"check"));
    EXPECT_FALSE(line.isSet(u"book"));
    EXPECT_EQ(line.arguments(), (QStringList{u"import"_s, u"--book"_s, u"1"_s, u"x"_s, u"y"_s}));

    // Repeats and the number of arguments are for the whole line.
    ASSERT_EQ(line.readLeading({u"--user=a"_s, u"--user=b"_s, u"x"_s, u"--user"_s}), QString());
    EXPECT_EQ(line.arguments(), (QStringList{u"x"_s, u"--user"_s}));

    ASSERT_EQ(line.readLeading({u"--"_s, u"--check"_s, u"y"_s}), QString());
    EXPECT_EQ(line.arguments(), (QStringList{u"--check"_s, u"y"_s}));

    EXPECT_EQ(line.readLeading({u"--verbose"_s, u"call"_s}), u"未知的选项“--verbose”"_s);
    EXPECT_EQ(line.readLeading({u"--book"_s}), u"选项 --book 缺少取值"_s);
    // After a leading reading the whole one reads options after the arguments again.
    ASSERT_EQ(line.read({u"x"_s, u"--check"_s}), QString());
    EXPECT_TRUE(line.isSet(u"check"));
    EXPECT_EQ(line.arguments(), QStringList{u"x"_s});
}

namespace {

struct Taking
{
    const char *name;
    QStringList arguments;
    QStringList left;
    QString book = {};
    bool check = false;
};

class CommandLineTakings : public ::testing::TestWithParam<Taking>
{};

} // namespace

TEST_P(CommandLineTakings, takeTheirOwnOptionsAndLeaveTheOthersInOrder)
{
    const Taking &c = GetParam();
    CommandLine line = bookLine();
    QStringList arguments = c.arguments;
    ASSERT_EQ(line.take(arguments), QString());
    EXPECT_EQ(arguments, c.left);
    EXPECT_EQ(line.value(u"book"), c.book);
    EXPECT_EQ(line.isSet(u"check"), c.check);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineTakings,
    ::testing::ValuesIn(std::vector<Taking>{
        {"othersStayAround",
         {u"-platform"_s, u"offscreen"_s, u"--book"_s, u"1"_s, u"-style=fusion"_s, u"--check"_s},
         {u"-platform"_s, u"offscreen"_s, u"-style=fusion"_s},
         u"1"_s,
         true},
        {"oneDashIsTheOthers", {u"-book"_s, u"1"_s, u"-check"_s}, {u"-book"_s, u"1"_s, u"-check"_s}},
        {"unknownLongStays", {u"--books=2"_s, u"--book=1"_s}, {u"--books=2"_s}, u"1"_s},
        {"aValueThatLooksLikeAnOption", {u"--book"_s, u"--check"_s}, {}, u"--check"_s},
        {"nothingAfterDoubleDash",
         {u"--check"_s, u"--"_s, u"--book"_s, u"1"_s},
         {u"--"_s, u"--book"_s, u"1"_s},
         QString(),
         true},
    }),
    caseName);

TEST(CommandLine, takingRefusesWhatItsOwnOptionsLack)
{
    CommandLine line = bookLine();
    QStringList missing{u"-platform"_s, u"offscreen"_s, u"--book"_s};
    EXPECT_EQ(line.take(missing), u"选项 --book 缺少取值"_s);
    QStringList valued{u"--check=1"_s};
    EXPECT_EQ(line.take(valued), u"选项 --check 不带取值"_s);
    QStringList twice{u"--user=a"_s, u"--user=b"_s};
    EXPECT_EQ(line.take(twice), u"选项 --user 只能给一次"_s);
}

TEST(CommandLine, answersNothingForAnOptionItDoesNotHave)
{
    CommandLine line = bookLine();
    ASSERT_EQ(line.read({u"--book=1"_s}), QString());
    EXPECT_FALSE(line.isSet(u"database"));
    EXPECT_TRUE(line.value(u"database").isNull());
    EXPECT_EQ(line.values(u"database"), QStringList());
}
