#pragma once

#include <QStringView>

#include <string_view>

// The list's columns of an entry, each once: field, title, width at 96 dots per inch
// and how its cells are shown. The list screen builds its grid from them and the list
// service answers these fields (and the key L_ID and, hidden, the revision). A column
// of the entry table that is not here is kept but not listed.
namespace EntryColumns {

enum class Shown : unsigned char {
    Value,        // the field's value
    Money,        // the value in kMoneyFormat
    Code,         // the list's label of the code (the entry codes)
    Market,       // the market's label from the dictionary kMarketDictionary
    Counterparty, // the counterparty's name, looked up by its number
};

struct ListColumn
{
    QStringView field;
    QStringView title;
    int width;
    Shown shown;
};

using enum Shown;

// clang-format off
inline constexpr ListColumn kListColumns[] = {
//   field        title        width shown
    {u"d_rq",    u"日期",     80,   Value},
    {u"vc_zqdm", u"证券代码", 80,   Value},
    {u"vc_zqmc", u"证券名称", 120,  Value},
    {u"l_sclb",  u"市场",     100,  Market},
    {u"l_cxs",   u"承分销",   80,   Code},
    {u"l_ywlb",  u"业务类型", 200,  Code},
    {u"l_tj",    u"途径",     80,   Code},
    {u"l_jsfs",  u"交收方式", 80,   Code},
    {u"en_je",   u"金额",     120,  Money},
    {u"en_fy",   u"费用",     100,  Money},
    {u"l_sl",    u"数量",     100,  Value},
    {u"vc_jyds", u"交易对手", 120,  Counterparty},
    {u"vc_bfzh", u"本方帐号", 120,  Value},
    {u"vc_memo", u"备注",     120,  Value},
};
// clang-format on

// Thousands separators, two decimals at least and every one the money rule keeps
// (1,234,567.891).
inline constexpr QStringView kMoneyFormat = u"#####,0.00##";
inline constexpr QStringView kMarketDictionary = u"交易市场";

// Whether the column `name` of the entry table (Latin-1) is one of the list's.
constexpr bool IsListed(std::string_view name)
{
    for (const ListColumn &column : kListColumns) {
        if (std::size_t(column.field.size()) != name.size())
            continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i)
            same = column.field[qsizetype(i)].unicode() == char16_t(static_cast<unsigned char>(name[i]));
        if (same)
            return true;
    }
    return false;
}

} // namespace EntryColumns
