// One value of an amount, a fee or a quantity gets one answer from the editor's check,
// the import's row check over a real workbook and the services on a real database;
// what is kept is stored digit for digit.
#include "MoneyRule.h"
#include "UnderwriteEditRules.h"
#include "UnderwriteImport.h"

#include "BussinessMethod.h"
#include "GatewayDatabase.h"
#include "GetLibProcAddress.h"
#include "ReadExcelFile.h"
#include "Recordset.h"
#include "ValueParser.h"
#include "TestWorkbook.h"
#include "CaseName.h"

#include <QDate>

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;

// GoogleTest finds this overload by argument-dependent lookup, so it stands in the global
// namespace beside QString and not in the unnamed one below. Failed comparisons then print
// readable text.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Lets the import run without a screen: wait texts and progress are dropped, each message box is
// answered with 1, and its text is kept for the output of a failed Send.
class QuietHost : public UnderwriteImportHost
{
public:
    int MessageBox(const QString &text, const QString &, int) override
    {
        messages.append(text);
        return 1;
    }
    void ShowWaitText(const QString &) override {}
    void ShowProgress(qsizetype, qsizetype) override {}

    QStringList messages;
};

// Gives no value when the text does not parse as a decimal. The test dereferences the result only
// for values that are kept.
std::optional<Decimal> decimalOf(const QString &text)
{
    Decimal value;
    if (ValueParser::parseDecimal(QStringView(text), value) != ValueParser::Status::Ok)
        return std::nullopt;
    return value;
}

// Holds one security, code 600000 with key 1, matching the row SetUp inserts, so the import and
// the direct service call refer to the same security.
RecordsetPtr stockList()
{
    RecordsetBuilder b(
        {{u"l_zqnm"_s, FieldType::Integer}, {u"vc_isin"_s, FieldType::Text}, {u"l_sclb"_s, FieldType::Integer}});
    b.addRow();
    b.setInt(0, 1);
    b.setText(1, u"600000"_s);
    b.setInt(2, 1);
    return b.build();
}

// The order matters: values() uses the enumerator as an index into amount, fee and quantity, the
// same order that stored() selects.
enum Box { Amount, Fee, Quantity };

// The import needs its own text because it names the sheet row and column: where the editor says
// 金额应大于0, the import says 第2行[金额]列应大于0 and adds a request to check the column.
struct MoneyCase
{
    const char *name;
    Box box;
    QString text;
    QString reason;     // the editor's and the services' text; empty when it is kept
    QString importText; // the import's
};

class MoneyAlike : public ::testing::TestWithParam<MoneyCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_database.isOpen()) << m_database.error().toStdString();
        ASSERT_TRUE(m_database.exec({u"INSERT INTO securities VALUES (1, '600000', '甲银行', 1, 1, NULL, '600000', "
                                     "NULL, 't', '2024-01-01 00:00:00', 't', '2024-01-01 00:00:00')"_s}))
            << m_database.error().toStdString();
    }

    // je, fy and sl with the case's value in its box.
    std::array<QString, 3> values() const
    {
        // The defaults pass the checks by themselves, so a refusal can only come from the box
        // under test. A fee of -0.01, for example, gives 100, -0.01 and 0.
        std::array<QString, 3> v = {u"100"_s, u"0"_s, u"0"_s};
        v[size_t(GetParam().box)] = GetParam().text;
        return v;
    }

    // Joins the stored trades with a blank, each as amount|fee|quantity; the result is empty when
    // nothing was stored.
    QString stored() { return m_database.rows(u"SELECT en_je, en_fy, l_sl FROM underwrite_trades"_s).join(u' '); }

    // Each case gets its own database, so stored() sees only the trades this case added.
    GatewayDatabase m_database;
    TestWorkbookFolder m_workbooks;
};

TEST_P(MoneyAlike, isKeptOrRefusedAlikeByTheEditorTheImportAndTheServices)
{
    const MoneyCase &c = GetParam();
    const std::array<QString, 3> v = values();

    // The editor's check.
    UnderwriteEditRules::MoneyInput input;
    input.amount = decimalOf(v[0]);
    input.fee = decimalOf(v[1]);
    input.quantity = decimalOf(v[2]);
    const auto problem = UnderwriteEditRules::CheckInput(input, u"600000 甲银行"_s, true);
    EXPECT_EQ(problem ? problem->message : QString(), c.reason);

    // The import's row, the cells written as texts into a real workbook.
    TestRow row = {QDate(2024, 3, 1), QVariant(), u"600000"_s, u"甲银行"_s, u"上海"_s, u"主承销商"_s,
                   u"承销缴款"_s,      u"网下"_s,  u"见券付款"_s, v[0],       v[1],       v[2],
                   QVariant(),         QVariant(), u"备注"_s};
    const QString file = m_workbooks.write(ImportSheet({row}));
    ASSERT_FALSE(file.isEmpty());
    // Fetches the reader by library and function name and calls it on the file just written, so
    // the values pass through a real workbook before they are checked. It returns 1 on success.
    const auto read = GetLibProcAddressAs<ReadExcelFileFunction>(u"bwCommon.dll"_s, u"ReadExcelFile"_s);
    ASSERT_TRUE(read);
    RecordsetPtr workbook;
    QString error;
    ASSERT_EQ(read(u"select * from [$A1:IU65535]"_s, file, false, workbook, error), 1) << error.toStdString();
    QuietHost host;
    UnderwriteImport import(host, {stockList(), nullptr, nullptr});
    const UnderwriteImportRequest request =
        import.BuildRequest(*workbook, u"1001"_s, UnderwriteImport::Checking::EveryRow);
    // Only the first failure is compared, and no failure counts as an empty text, which matches
    // the empty importText of a kept value.
    EXPECT_EQ(request.failures.isEmpty() ? QString() : request.failures.first().text, c.importText);
    // A refused request is not sent; the final check relies on this to find the table empty.
    if (request.passed()) {
        EXPECT_TRUE(import.Send(request)) << host.messages.join(u'\n').toStdString();
    }

    // The service.
    QVariant result;
    QString reason;
    // The placeholders are filled by number, not by position: %1 is the amount in je, %2 the fee
    // in fy and %3 the quantity in sl.
    const int answer =
        BussinessMethod(u"UnderwriteTrade_Add"_s,
                        uR"(<Param ywlb="4100" ztbh="1001" date="2024-03-05" zqnm="1" zqmc="甲银行" fy="%2" sl="%3" je="%1" cxs="1" tj="3" jsfs="1" bfzh="" jyds="-1" memo=""/>)"_s
                            .arg(v[0], v[1], v[2]),
                        result, reason);
    EXPECT_EQ(reason, c.reason);
    // The answer must be negative exactly when a reason is expected.
    EXPECT_EQ(answer < 0, !c.reason.isEmpty());

    // Both kept it with every digit, in ten-thousandths.
    if (c.reason.isEmpty()) {
        // Scaling by ten thousand turns four decimals into whole units: 0.003 becomes 30, so its
        // trade reads 30|0|0. That text is expected twice, once from the import and once from the
        // direct service call.
        QStringList units;
        for (const QString &text : v)
            units << QString::number(*decimalOf(text)->toCurrencyUnits());
        const QString one = units.join(u'|');
        EXPECT_EQ(stored(), one + u' ' + one);
    } else {
        // Neither route may leave a trade behind when the value is refused.
        EXPECT_EQ(stored(), QString());
    }
}

// The cases sit on both sides of each rule. 0.00001 is above zero and so fails only for its fifth
// decimal, 999999999999.9899 is kept with all sixteen digits just under the limit, and 1e13 shows
// that exponent notation is read before the limit is applied.
INSTANTIATE_TEST_SUITE_P(
    Values, MoneyAlike,
    ::testing::Values(
        MoneyCase{"AmountOfThreeDecimals", Amount, u"0.003"_s, QString(), QString()},
        MoneyCase{"AmountOfSixteenDigits", Amount, u"999999999999.9899"_s, QString(), QString()},
        MoneyCase{"LargestAmount", Amount, u"999999999999.99"_s, QString(), QString()},
        MoneyCase{"ZeroAmount", Amount, u"0"_s, u"金额应大于0"_s, u"第2行[金额]列应大于0，请检查[金额]列内容"_s},
        MoneyCase{"NegativeAmount", Amount, u"-5"_s, u"金额应大于0"_s, u"第2行[金额]列应大于0，请检查[金额]列内容"_s},
        MoneyCase{"AmountOverTheLargest", Amount, u"1000000000000"_s, u"金额不能超过999,999,999,999.99"_s,
                  u"第2行[金额]列不能超过999,999,999,999.99，请检查[金额]列内容"_s},
        MoneyCase{"AmountOfFiveDecimals", Amount, u"0.00001"_s, u"金额的小数不能超过四位"_s,
                  u"第2行[金额]列的小数不能超过四位，请检查[金额]列内容"_s},
        MoneyCase{"FeeOfFourDecimals", Fee, u"0.0001"_s, QString(), QString()},
        MoneyCase{"NegativeFee", Fee, u"-0.01"_s, u"费用不能小于0"_s,
                  u"第2行[手续费]列不能小于0，请检查[手续费]列内容"_s},
        MoneyCase{"FeeOfFiveDecimals", Fee, u"0.12345"_s, u"费用的小数不能超过四位"_s,
                  u"第2行[手续费]列的小数不能超过四位，请检查[手续费]列内容"_s},
        MoneyCase{"QuantityOfThreeDecimals", Quantity, u"1234567.891"_s, QString(), QString()},
        MoneyCase{"QuantityOverTheLargest", Quantity, u"1e13"_s, u"数量不能超过999,999,999,999.99"_s,
                  u"第2行[数量]列不能超过999,999,999,999.99，请检查[数量]列内容"_s},
        MoneyCase{"QuantityOfFiveDecimals", Quantity, u"1.00001"_s, u"数量的小数不能超过四位"_s,
                  u"第2行[数量]列的小数不能超过四位，请检查[数量]列内容"_s}),
    caseName);

} // namespace
