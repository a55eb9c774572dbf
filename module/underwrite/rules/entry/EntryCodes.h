#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <iterator>
#include <span>

// The codes of an entry's coded fields, each written once: business type, underwriter
// role, channel, settlement method and market. A code is stored and sent as the text
// of its number ("4100"). Each place that shows a code has its own label for it: the
// list, the workbook of the import, the editor's radio button or combo item; an empty
// label means that place does not offer the code. The list, the editor, the import,
// the services' checks, the demo data and the benchmarks read these tables.
namespace EntryCodes {

struct Code
{
    QStringView text;        // as stored and sent
    QStringView listLabel;   // the list's column
    QStringView importLabel; // a workbook's cell
    QStringView editorItem;  // the editor's combo item or radio caption

    int number() const { return text.toInt(); }
};

// What a business type shows, locks and forces in the editor (and in the demo rows).
struct FieldRules
{
    bool feeBand = false;          // fee and quantity band, settlement method and its label shown
    bool channelFree = false;      // channel may be chosen; otherwise fixed off-exchange
    bool counterpartyBand = false; // counterparty and own-account band shown
    bool feeLocked = false;        // fee 0 and read-only

    bool operator==(const FieldRules &) const = default;
};

struct BusinessType
{
    Code code;
    QStringView button; // the editor's radio button; its Tag is the code
    FieldRules rules;
    // The type a workbook row with both dates books on its occurrence date (a fee
    // received or paid becomes its accrual); empty: the type itself.
    QStringView accrual;
};

// clang-format off
inline constexpr BusinessType kBusinessTypes[] = {
//    code     list label          import label        editor caption       button       feeBand channelFree counterparty feeLocked  accrual
    {{u"4100", u"承销缴款",         u"承销缴款",         u"承销缴款"},         u"rdbKind1", {true,  false, true,  false}, {}},
    {{u"4101", u"分销卖出",         u"分销卖出",         u"分销卖出"},         u"rdbKind2", {true,  true,  true,  true},  {}},
    {{u"4102", u"承销手续费到账",   u"承销手续费到账",   u"承销手续费到账"},   u"rdbKind3", {false, false, true,  false}, u"4105"},
    {{u"4103", u"分销手续费支付",   u"分销手续费支付",   u"分销手续费支付"},   u"rdbKind4", {false, false, true,  false}, u"4106"},
    {{u"4104", u"确认承销收益",     u"确认承销收益",     u"确认承销收益"},     u"rdbKind5", {false, false, false, false}, {}},
    {{u"4105", u"承销手续费收款挂账", u"承销手续费收款挂账", u"承销手续费收款挂账"}, u"rdbKind6", {false, false, true,  false}, {}},
    {{u"4106", u"分销手续费付款挂账", u"分销手续费付款挂账", u"分销手续费付款挂账"}, u"rdbKind7", {false, false, true,  false}, {}},
    {{u"4107", u"承销转入",         u"承销转入",         u"承销转入"},         u"rdbKind8", {true,  true,  true,  true},  {}},
};

// The codes of the business types alone, in the same order.
inline constexpr auto kBusinessTypeCodes = [] {
    std::array<Code, std::size(kBusinessTypes)> codes{};
    for (std::size_t i = 0; i < codes.size(); ++i)
        codes[i] = kBusinessTypes[i].code;
    return codes;
}();

inline constexpr Code kRoles[] = {
    {u"1", u"主承销商",   u"主承销商",   u"1 主承销商"},
    {u"2", u"分销商",     u"分销商",     u"2 分销商"},
    {u"3", u"副主承销商", u"副主承销商", u"3 副主承销"},
};

inline constexpr Code kChannels[] = {
    {u"1", u"上交所", u"上交所", u"1 上交所"},
    {u"2", u"深交所", u"深交所", u"2 深交所"},
    {u"3", u"网下",   u"网下",   u"3 网下"},
};

// 0 is the editor's blank choice: no settlement method.
inline constexpr Code kSettlements[] = {
    {u"0", {},         {},         u"  "},
    {u"1", u"见券付款", u"见券付款", u"见券付款"},
    {u"2", u"见款付券", u"见款付券", u"见款付券"},
    {u"3", u"券款对付", u"券款对付", u"券款对付"},
    {u"4", u"纯券过户", u"纯券过户", u"纯券过户"},
};

// The list shows a market by the dictionary "交易市场", which the database keeps.
inline constexpr Code kMarkets[] = {
    {u"1",  {}, u"上海",       {}},
    {u"2",  {}, u"深圳",       {}},
    {u"3",  {}, u"国内银行间", {}},
    {u"52", {}, u"北交所",     {}},
};
// clang-format on

// The channel off-exchange (网下), which a rule may fix.
inline constexpr QStringView kOffExchange = u"3";

// The business type of a code; null for a code outside the table.
const BusinessType *FindBusinessType(qint64 code);
// What the editor does for a business type outside the table: the counterparty band
// stays, everything else is hidden and the channel fixed.
inline constexpr FieldRules kUnknownTypeRules{false, false, true, false};
FieldRules RulesOf(qint64 businessType);

// Whether `code` is one of `table`'s codes.
bool Contains(std::span<const Code> table, qint64 code);
// The code whose label at the place `label` picks equals `text`; null when none does.
const Code *FindByLabel(std::span<const Code> table, QStringView Code::*label, QStringView text);

// The securities of the Beijing exchange (market 52) of kind 2, detail 4 (its directed
// convertibles) are distributed off-exchange only. Arguments are the security's
// l_sclb, l_zqlb and l_zqlbmx1 as texts.
bool OffExchangeOnly(QStringView market, QStringView kind, QStringView detail);
// Whether a security of `market` may be one of them, before its details are asked for.
bool MayBeOffExchangeOnly(QStringView market);
// What a refusal of another channel for such a security says after the channel's name.
inline constexpr QStringView kOffExchangeOnlyRefusal = u"不正确，北交所目前只支持网下分销";

} // namespace EntryCodes
