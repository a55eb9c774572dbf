// The numbers of counterparties: "-1" names none and is nobody's; the automatic
// number stays within what the answer carries, whatever numbers users gave, and never
// stops; on SQLite and on PostgreSQL.
#include "ServiceFixture.h"

using namespace Qt::StringLiterals;

namespace {

QString addOf(const QString &name, const QString &number = QString())
{
    const QString given = number.isNull() ? QString() : u" dsbh=\"%1\""_s.arg(number);
    return u"<Param%1 name=\"%2\" lb=\"1\"/>"_s.arg(given, name);
}

} // namespace

class CounterpartyNumbers : public BackendFixture
{
protected:
    // Adds a counterparty numbered automatically; answers its number as stored.
    QString addAutomatic(const QString &name)
    {
        const Answer a = call(u"Counterparty_Add"_s, addOf(name));
        EXPECT_EQ(a.error, QString());
        EXPECT_EQ(QString::number(a.code), a.text(0, "vc_dsbh"));
        return a.text(0, "vc_dsbh");
    }
    void addGiven(const QString &name, const QString &number)
    {
        const Answer a = call(u"Counterparty_Add"_s, addOf(name, number));
        ASSERT_EQ(a.error, QString());
        ASSERT_EQ(a.text(0, "vc_dsbh"), number);
    }
};

TEST_P(CounterpartyNumbers, minusOneIsReservedForNone)
{
    const qint64 before = countRows(u"counterparties"_s);
    for (const QString &number : {u"-1"_s, u" -1 "_s}) {
        const Answer a = call(u"Counterparty_Add"_s, addOf(u"冒名对手"_s, number));
        EXPECT_EQ(a.code, -1);
        EXPECT_EQ(a.error, u"交易对手编号“-1”表示没有交易对手，不能用作交易对手的编号"_s);
    }
    EXPECT_EQ(countRows(u"counterparties"_s), before);
    // An entry without a counterparty names nobody in the lists.
    const Answer parties = call(u"GetJyds_List"_s, u"<Param dsbh=\"-1\" lb=\"1\"/>"_s);
    EXPECT_EQ(parties.count(), 0);
}

TEST_P(CounterpartyNumbers, aNumberBeyondTheRangeLeavesTheNumberingAlone)
{
    addGiven(u"大号对手"_s, u"9223372036854775807"_s);
    addGiven(u"负号对手"_s, u"-5"_s);
    addGiven(u"补零对手"_s, u"0100009"_s);
    addGiven(u"字母对手"_s, u"A100010"_s);
    addGiven(u"超出对手"_s, u"2147483648"_s);
    EXPECT_EQ(addAutomatic(u"自动一"_s), u"100004"_s);
    EXPECT_EQ(addAutomatic(u"自动二"_s), u"100005"_s);
}

TEST_P(CounterpartyNumbers, atTheTopOfTheRangeTheSmallestFreeNumberFollowsAndEveryLaterAddWorks)
{
    addGiven(u"高位对手"_s, u"2147483646"_s);
    EXPECT_EQ(addAutomatic(u"顶号对手"_s), u"2147483647"_s);
    // The range's last is taken: the numbering goes on in the gaps below it.
    addGiven(u"隔号对手"_s, u"100005"_s);
    EXPECT_EQ(addAutomatic(u"自动一"_s), u"100004"_s);
    EXPECT_EQ(addAutomatic(u"自动二"_s), u"100006"_s);
    EXPECT_EQ(addAutomatic(u"自动三"_s), u"100007"_s);
    EXPECT_EQ(countRows(u"counterparties"_s), 9);
}

INSTANTIATE_ON_BOTH_BACKENDS(CounterpartyNumbers);
