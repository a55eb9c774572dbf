/*
 * Runs the account book selector against a real SQLite database and checks which books it offers,
 * which grants it reports, when it raises OnChange and how it shows errors. The ComboBook fixture
 * opens a session as clerk, fills the tables and clears the current book before a test, then
 * clears and closes again afterwards. The parameterized suites derive from it, so their cases run
 * on the same rows. The box takes the session and the current book from free functions, not from
 * its constructor, so a test has to set them before it builds the box.
 */
#include "TbwComboBook.h"

#include "DataError.h"

#include "CurrentAccountBook.h"
#include "GatewaySession.h"
#include "bwMsgBox.h"
#include "Session.h"
#include "CaseName.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace Qt::StringLiterals;

// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads must stay in the
// global namespace beside the printed types and outside the unnamed one below. toStdString gives
// UTF-8, which keeps the Chinese texts readable in a failure.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '[' << list.join(u", "_s).toStdString() << ']';
}

void PrintTo(const MsgBoxCall &call, std::ostream *os)
{
    *os << '{' << call.text.toStdString() << " | " << call.caption.toStdString() << " | " << call.flags << '}';
}

namespace {

// A temporary database in which clerk writes 1001 (fund) and 1003 (management),
// only reads 1002 (fund) and does not see 1004 at all.
class ComboBook : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body but still run TearDown.
        ASSERT_TRUE(m_dir.isValid());
        QString error;
        // The directory is new for each test, so the file does not exist yet. The inserts below
        // follow at once, which means that opening with Create must also set up the tables.
        ASSERT_TRUE(OpenGatewaySession(u"sqlite:"_s + m_dir.filePath(u"books.sqlite"_s), u"clerk"_s, &error,
                                       GatewayOpen::Create))
            << error.toStdString();
        // Fills the last four columns of each table. The inserts name no columns, so they need a
        // value for every one, and a column added to a table breaks them.
        const QString audit = u", 't', 't', 't', 't'"_s;
        // Book type 1 is a fund and 2 a management book. Grant 0 only lets the user read, while 1
        // and 3 let him write. The grant of admin on 1004 proves that another user's grant does
        // not count for clerk.
        const QStringList statements{
            u"INSERT INTO users VALUES ('clerk', '业务员'%1)"_s.arg(audit),
            u"INSERT INTO users VALUES ('admin', '管理员'%1)"_s.arg(audit),
            u"INSERT INTO account_books VALUES (1001, '成长基金', 1%1)"_s.arg(audit),
            u"INSERT INTO account_books VALUES (1002, '债券基金', 1%1)"_s.arg(audit),
            u"INSERT INTO account_books VALUES (1003, '资管计划', 2%1)"_s.arg(audit),
            u"INSERT INTO account_books VALUES (1004, '货币基金', 1%1)"_s.arg(audit),
            u"INSERT INTO book_grants VALUES ('clerk', 1001, 1%1)"_s.arg(audit),
            u"INSERT INTO book_grants VALUES ('clerk', 1002, 0%1)"_s.arg(audit),
            u"INSERT INTO book_grants VALUES ('clerk', 1003, 3%1)"_s.arg(audit),
            u"INSERT INTO book_grants VALUES ('admin', 1004, 3%1)"_s.arg(audit),
        };
        for (const QString &sql : statements) {
            QSqlQuery q = CurrentGatewaySession()->prepare(sql);
            Session::exec(q);
        }
        SetCurrentAccountBook(QString());
    }

    // Runs before the members are destroyed, so the session lets go of the database file before
    // m_dir removes its directory.
    void TearDown() override
    {
        SetCurrentAccountBook(QString());
        CloseGatewaySession();
    }

    // Counts OnChange and notes the book selected at each.
    void watch(TbwComboBook &box)
    {
        // Value() is read inside the handler, so the noted book also proves that the selection has
        // already moved when OnChange runs.
        box.OnChange = [this, &box](QObject *sender) {
            EXPECT_EQ(sender, &box);
            changes.append(box.Value());
        };
    }

    QStringList changes;
    MsgBoxRecorder messages;

private:
    QTemporaryDir m_dir;
};

// One line of the table below: entryId 0 asks for the books the user may see, 1 for those he may
// write.
struct OfferCase
{
    const char *name;
    QString bookType;
    int entryId;
    QStringList offered;
};

class ComboBookOffers : public ComboBook, public ::testing::WithParamInterface<OfferCase>
{};

struct FirstLoadCase
{
    const char *name;
    QString current;
    QString selected;
};

class ComboBookFirstLoad : public ComboBook, public ::testing::WithParamInterface<FirstLoadCase>
{};

} // namespace

TEST_P(ComboBookOffers, theBooksOfTheTypeThatTheEntryAllows)
{
    TbwComboBook box;
    box.setBookType(GetParam().bookType);
    box.setEntryID(GetParam().entryId);
    EXPECT_EQ(box.OfferedBooks(), GetParam().offered);
    EXPECT_EQ(messages.calls(), QList<MsgBoxCall>());
}

// 1004 is a fund book but appears in no row, as clerk holds no grant on it. Entry 1 drops 1002,
// whose grant is 0, so the fund books shrink from 1001 and 1002 to 1001 alone.
INSTANTIATE_TEST_SUITE_P(Types, ComboBookOffers,
                         ::testing::Values(OfferCase{"userBooks", u"用户账套"_s, 0, {u"1001"_s, u"1002"_s, u"1003"_s}},
                                           OfferCase{"userBooksToWrite", u"用户账套"_s, 1, {u"1001"_s, u"1003"_s}},
                                           OfferCase{"fundBooks", u"基金账套"_s, 0, {u"1001"_s, u"1002"_s}},
                                           OfferCase{"fundBooksToWrite", u"基金账套"_s, 1, {u"1001"_s}},
                                           OfferCase{"managementBooks", u"管理账套"_s, 0, {u"1003"_s}}),
                         caseName);

TEST_F(ComboBook, showsEachBookAsNumberAndName)
{
    TbwComboBook box;
    EXPECT_EQ(box.BookType(), u"用户账套"_s);
    EXPECT_EQ(box.itemText(0), u"1001_成长基金"_s);
    EXPECT_EQ(box.itemText(2), u"1003_资管计划"_s);
    EXPECT_EQ(messages.calls(), QList<MsgBoxCall>());
}

TEST_F(ComboBook, grantIsTheUsersOnAnyBookTheyMaySee)
{
    TbwComboBook box;
    box.setEntryID(1); // 1002 is not offered, yet its grant is known
    // 1002 gives 0 as its real grant, 1004 because only admin has one, and 0 because there is no
    // such book. A result of 0 therefore does not tell a readable book from an unknown one.
    const std::pair<int, int> cases[] = {{1001, 1}, {1002, 0}, {1003, 3}, {1004, 0}, {0, 0}};
    for (const auto &[book, grant] : cases)
        EXPECT_EQ(box.GetBookGrant(book), grant) << book;
}

TEST_P(ComboBookFirstLoad, selectsTheHostsCurrentBookWhenOfferedAndRaisesNothing)
{
    // Has to come before the box is built, since the first load picks its selection from this
    // value.
    SetCurrentAccountBook(GetParam().current);
    TbwComboBook box;
    watch(box);
    EXPECT_EQ(box.Value(), GetParam().selected);
    EXPECT_EQ(changes, QStringList());
}

INSTANTIATE_TEST_SUITE_P(CurrentBooks, ComboBookFirstLoad,
                         ::testing::Values(FirstLoadCase{"offered", u"1002"_s, u"1002"_s},
                                           FirstLoadCase{"notSeenGivesTheFirst", u"1004"_s, u"1001"_s},
                                           FirstLoadCase{"noneGivesTheFirst", QString(), u"1001"_s}),
                         caseName);

TEST_F(ComboBook, selectingByNumberRaisesChangeEveryTime)
{
    TbwComboBook box;
    watch(box);
    // Selecting the book that is already selected raises OnChange again, so 1003 is noted twice.
    // The two failed calls return false, keep 1002 and raise nothing.
    EXPECT_TRUE(box.SelectBook(u"1003"_s));
    EXPECT_TRUE(box.SelectBook(u"1003"_s));
    EXPECT_TRUE(box.SelectBook(u"1002"_s));
    EXPECT_FALSE(box.SelectBook(u"1004"_s));
    EXPECT_FALSE(box.SelectBook(QString()));
    EXPECT_EQ(box.Value(), u"1002"_s);
    EXPECT_EQ(changes, QStringList({u"1003"_s, u"1003"_s, u"1002"_s}));
}

TEST_F(ComboBook, theUsersPickRaisesChange)
{
    TbwComboBook box;
    watch(box);
    box.show();
    box.setFocus();
    // The box starts on 1001, so Down goes to 1002 and Up comes back.
    QTest::keyClick(&box, Qt::Key_Down);
    QTest::keyClick(&box, Qt::Key_Up);
    EXPECT_EQ(changes, QStringList({u"1002"_s, u"1001"_s}));

    // Read-only has to stop both the keys and the list. If Down still worked, the value would be
    // 1002 and a third change would be noted.
    box.setReadOnly(true);
    QTest::keyClick(&box, Qt::Key_Down);
    box.showPopup();
    EXPECT_EQ(box.Value(), u"1001"_s);
    EXPECT_EQ(changes.size(), 2);
}

TEST_F(ComboBook, anEntryChangeThatDropsTheSelectedBookMovesItWithAChange)
{
    TbwComboBook box;
    watch(box);
    box.SelectBook(u"1003"_s);
    box.setEntryID(1); // 1003 stays
    EXPECT_EQ(box.Value(), u"1003"_s);
    // 1002 cannot be selected under entry 1, so the entry goes back to 0 first.
    box.setEntryID(0);
    box.SelectBook(u"1002"_s);
    // Leaves only the change that the next entry switch raises by itself.
    changes.clear();
    box.setEntryID(1); // 1002 goes
    EXPECT_EQ(box.Value(), u"1001"_s);
    EXPECT_EQ(changes, QStringList({u"1001"_s}));
}

TEST_F(ComboBook, aFailedLoadShowsItsReasonAndKeepsTheList)
{
    TbwComboBook box;
    ASSERT_EQ(box.OfferedBooks().size(), 3);

    box.setBookType(u"私人账套"_s);
    // An unknown type gives a warning, and the books and grants of the last good load stay in use.
    EXPECT_EQ(messages.calls(),
              QList<MsgBoxCall>({{u"账套类别“私人账套”不正确"_s, u"获取账套列表"_s, MsgBoxFlag::IconWarning}}));
    EXPECT_EQ(box.OfferedBooks().size(), 3);
    EXPECT_EQ(box.GetBookGrant(1003), 3);

    CloseGatewaySession();
    messages.clear();
    TbwComboBook unconnected;
    EXPECT_EQ(unconnected.Value(), QString());
    EXPECT_EQ(unconnected.GetBookGrant(1001), 0);
    // Value() and GetBookGrant() were both called, yet the failed load is reported only once. Its
    // text is not compared, just required to be there.
    ASSERT_EQ(messages.calls().size(), 1);
    EXPECT_EQ(messages.calls()[0].caption, u"获取账套列表"_s);
    EXPECT_FALSE(messages.calls()[0].text.isEmpty());
}

TEST_F(ComboBook, anErrorOfTheChangeHandlerIsShownAndTheSelectorGoesOn)
{
    TbwComboBook box;
    // The handler runs inside Qt's key handling, where an exception must not escape, so the box
    // has to catch it and show it.
    box.OnChange = [](QObject *) { throw DataError(u"列表无法读取"_s); };
    box.show();
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(messages.calls(),
              (QList<MsgBoxCall>{{u"列表无法读取"_s, QApplication::applicationDisplayName(), MsgBoxFlag::IconError}}));
    // The selection moved before the handler threw and is not taken back.
    EXPECT_EQ(box.Value(), u"1002"_s);
    messages.clear();
}
