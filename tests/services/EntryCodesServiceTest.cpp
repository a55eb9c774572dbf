// The entry codes held against the services' checks: every code of a table is taken
// by a save or an import, a code next to the table's is refused with its reason.

#include "CaseName.h"
#include "EntryCodes.h"
#include "ServiceFixture.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A saved entry of book 1001 and an import item of security 1 (600000, market 1); the
// attribute `name` holds `value`.
QString addParams(const char *name, const QString &value)
{
    // The template holds each attribute once and with a value the service takes, so a refusal can
    // be put down to the one attribute that was replaced.
    QString params =
        uR"(<Param ywlb="4100" ztbh="1001" date="2024-03-05" zqnm="1" zqmc="岚屿银行" fy="0" sl="0" je="100" cxs="1" tj="3" jsfs="1" bfzh="" jyds="-1" memo=""/>)"_s;
    // The search text includes the leading space and the opening quote, so a short name cannot
    // match the tail of a longer one. For "tj" it looks for a space and tj=" and steps 1 + 4
    // characters on, to the first character of the value 3; the replacement runs up to the closing
    // quote. The name must be in the template: a miss gives -1 and the value would land near the
    // start of the text.
    const QString attribute = QString::fromLatin1(name) + u"=\""_s;
    const qsizetype at = params.indexOf(u' ' + attribute) + 1 + attribute.size();
    return params.replace(at, params.indexOf(u'"', at) - at, value);
}

QString importParams(const QString &security, const QString &code, const QString &market)
{
    return uR"(<Param ztbh="1001" ><Item date="20240305" zqnm="%1" zqdm="%2" zqmc="" sclb="%3" cxs="1" ywlb="4100" tj="3" jsfs="" je="100" fy="0" sl="0" jyds="-1" bfzh="" memo=""/></Param>)"_s
        .arg(security, code, market);
}

QStringList textsOf(std::span<const EntryCodes::Code> table)
{
    QStringList texts;
    for (const EntryCodes::Code &code : table)
        texts.append(code.text.toString());
    return texts;
}

// Codes next to the table's: one below its least and one above its greatest.
QStringList outside(const QStringList &codes)
{
    // Compared as numbers, because as text "10" would sort before "9". Codes 1, 2 and 3 give "0"
    // and "4". Gaps inside a table are not tried. The list must not be empty, as both iterators
    // are dereferenced.
    QList<int> numbers;
    for (const QString &code : codes)
        numbers.append(code.toInt());
    const auto [least, greatest] = std::minmax_element(numbers.cbegin(), numbers.cend());
    return {QString::number(*least - 1), QString::number(*greatest + 1)};
}

} // namespace

struct SavedCodeCase
{
    const char *name;
    const char *attribute;
    // A plain function pointer, which a lambda without captures converts to; the table is read
    // when the test calls it.
    QStringList (*codes)();
    QString refusal; // %1: the code
};

// GoogleTest finds this by argument lookup and prints the case by its name instead of dumping the
// bytes of the struct.
void PrintTo(const SavedCodeCase &c, std::ostream *os)
{
    *os << c.name;
}

class SavedCode : public ServiceFixture, public ::testing::WithParamInterface<SavedCodeCase>
{};

TEST_P(SavedCode, everyCodeOfTheTableIsTakenAndOneBesideItIsRefused)
{
    const SavedCodeCase &c = GetParam();
    const QStringList codes = c.codes();
    // With an empty table the first loop would check nothing and outside() would dereference an
    // end iterator.
    ASSERT_FALSE(codes.isEmpty());
    for (const QString &code : codes) {
        const Answer added = call(u"UnderwriteTrade_Add"_s, addParams(c.attribute, code));
        EXPECT_EQ(added.error, QString()) << code.toStdString();
    }
    for (const QString &code : outside(codes)) {
        const Answer added = call(u"UnderwriteTrade_Add"_s, addParams(c.attribute, code));
        EXPECT_EQ(added.error, c.refusal.arg(code)) << code.toStdString();
    }
    // One row for each code taken: the refused saves must have left nothing behind.
    EXPECT_EQ(countRows(u"underwrite_trades"_s), codes.size());
}

INSTANTIATE_TEST_SUITE_P(
    EveryTable, SavedCode,
    ::testing::Values(SavedCodeCase{"BusinessType", "ywlb", [] { return textsOf(EntryCodes::kBusinessTypeCodes); },
                                    u"业务类型“%1”不正确"_s},
                      SavedCodeCase{"Role", "cxs", [] { return textsOf(EntryCodes::kRoles); }, u"承销商类别“%1”不正确"_s},
                      SavedCodeCase{"Channel", "tj", [] { return textsOf(EntryCodes::kChannels); }, u"途径“%1”不正确"_s},
                      SavedCodeCase{"Settlement", "jsfs", [] { return textsOf(EntryCodes::kSettlements); },
                                    u"交收方式“%1”不正确"_s}),
    caseName);

class ImportedMarket : public ServiceFixture
{};

TEST_F(ImportedMarket, everyMarketOfTheTableIsTakenAndOneBesideItIsRefused)
{
    const QStringList markets = textsOf(EntryCodes::kMarkets);
    for (const QString &market : markets) {
        // A security of that market in the test's data.
        const QVariant security = scalar(u"SELECT MIN(l_zqnm) FROM securities WHERE l_sclb = "_s + market);
        // MIN over no rows still answers one row, holding Null, so a market without a security
        // shows up here and not as a confusing refusal of the import.
        ASSERT_FALSE(security.isNull()) << "no security of market " << market.toStdString();
        const QVariant code = scalar(u"SELECT vc_isin FROM securities WHERE l_zqnm = "_s + security.toString());
        const Answer imported =
            call(u"UnderwriteTrade_Import"_s, importParams(security.toString(), code.toString(), market));
        EXPECT_EQ(imported.error, QString()) << market.toStdString();
    }
    // The security stays 1 with code 600000 while the market alone is wrong. The refusal counts
    // items from 1 and says that nothing was imported.
    for (const QString &market : outside(markets)) {
        const Answer imported = call(u"UnderwriteTrade_Import"_s, importParams(u"1"_s, u"600000"_s, market));
        EXPECT_EQ(imported.error,
                  u"第1条导入数据（证券代码600000）不正确：市场“%1”不正确，未导入任何数据"_s.arg(market));
    }
    EXPECT_EQ(countRows(u"underwrite_trades"_s), markets.size());
}

// Equal counts and a name found for each code together show that both sides hold the same markets,
// as long as the table lists no code twice.
TEST_F(ImportedMarket, theDatabaseKnowsTheMarketsOfTheTable)
{
    const QStringList markets = textsOf(EntryCodes::kMarkets);
    EXPECT_EQ(countRows(u"markets"_s), markets.size());
    for (const QString &market : markets)
        EXPECT_FALSE(scalar(u"SELECT vc_name FROM markets WHERE l_sclb = "_s + market).isNull()) << market.toStdString();
}
