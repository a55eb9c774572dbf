/*
 * Holds the decisions of the entry editor apart from its widgets: the choices offered, which parts
 * are shown or locked, whether the input is acceptable, and the XML sent on saving. CheckInput and
 * FieldNamedBy both end in an InputField, so a problem found locally and a refusal from a service
 * can be led to the same input. SaveDocument does no checking of its own and writes the values as
 * it gets them.
 */
#include "UnderwriteEditRules.h"

#include "MoneyRule.h"
#include "EntryCodes.h"
#include "Variant.h"

#include <pugixml.hpp>

#include <sstream>

using namespace Qt::StringLiterals;

namespace UnderwriteEditRules {

namespace {

QList<CodeItem> editorItems(std::span<const EntryCodes::Code> table)
{
    QList<CodeItem> items;
    for (const EntryCodes::Code &code : table) {
        // Codes without an editor item are known to the table but not offered for choice.
        if (!code.editorItem.isEmpty())
            items.append({code.editorItem.toString(), code.text.toString()});
    }
    return items;
}

} // namespace

QList<CodeItem> RoleItems()
{
    return editorItems(EntryCodes::kRoles);
}

QList<CodeItem> ChannelItems()
{
    return editorItems(EntryCodes::kChannels);
}

QList<CodeItem> SettlementItems()
{
    return editorItems(EntryCodes::kSettlements);
}

QString ModeCaption(int mode)
{
    switch (mode) {
    case emNew: return u"新建－承分销业务"_s;
    case emEdit: return u"编辑－承分销业务"_s;
    case emView: return u"查看－承分销业务"_s;
    default: return QString();
    }
}

FieldRules RulesFor(int businessType, int mode)
{
    const EntryCodes::FieldRules type = EntryCodes::RulesOf(businessType);
    FieldRules rules;
    rules.feeBand = type.feeBand;
    rules.channelFree = type.channelFree;
    rules.counterpartyBand = type.counterpartyBand;
    rules.feeLocked = type.feeLocked;
    // The only rule that depends on the mode; the others follow from the business type.
    rules.lockForView = mode == emView;
    return rules;
}

bool OffExchangeOnly(const SecurityDetails &details)
{
    return EntryCodes::OffExchangeOnly(details.market, details.kind, details.detail);
}

QString CounterpartyValue(const QString &chosen, bool counterpartyBandShown)
{
    // While the band is hidden, any choice left in it is ignored and -1 is sent instead.
    return counterpartyBandShown ? chosen : u"-1"_s;
}

QString QuoteText(const QString &text)
{
    QString quoted = text;
    // Each single quote is doubled, so O'Neil becomes O''Neil.
    return quoted.replace(u'\'', u"''"_s);
}

// Values of hidden inputs do not get through: fee and quantity become 0, settlement and own
// account empty, whatever was typed before the input was hidden.
QString SaveDocument(const EntryValues &entry)
{
    pugi::xml_document document;
    document.load_string("<Param/>");
    pugi::xml_node root = document.document_element();
    const auto set = [&root](const char *name, const QString &value) {
        // The library escapes markup characters when it saves, so values are passed in as plain
        // UTF-8.
        root.append_attribute(name).set_value(value.toUtf8().constData());
    };
    // The attribute is left out altogether for an entry that has no id yet.
    if (!Variant::isNull(entry.id))
        set("id", Variant::toText(entry.id));
    set("ywlb", QString::number(entry.businessType));
    set("ztbh", entry.book);
    set("date", entry.date);
    set("zqnm", entry.security);
    set("zqmc", QuoteText(entry.securityName));
    set("fy", entry.feeBandShown ? entry.fee.toString() : u"0"_s);
    set("sl", entry.feeBandShown ? entry.quantity.toString() : u"0"_s);
    set("je", entry.amount.toString());
    set("cxs", entry.role);
    set("tj", entry.channel);
    set("jsfs", entry.settlementShown ? entry.settlement : QString());
    set("bfzh", entry.counterpartyBandShown ? entry.ownAccount : QString());
    set("jyds", CounterpartyValue(entry.counterparty, entry.counterpartyBandShown));
    set("memo", entry.memo);
    // A revision is sent only along with an id, and only when one is known.
    if (!Variant::isNull(entry.id) && !entry.revision.isEmpty())
        set("revision", entry.revision);
    std::ostringstream text;
    // Raw format adds no indentation or line breaks, and the encoding is fixed to match the UTF-8
    // conversion on the next line.
    document.save(text, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return QString::fromStdString(text.str());
}

QString NoWriteGrantText(const QString &book)
{
    return u"没有账套%1的写入权限，不能在该账套新建承分销业务条目；请刷新后选择可以写入的账套"_s.arg(book);
}

namespace {

std::optional<InputProblem> moneyProblem(InputField focus, MoneyRule::Field field, const std::optional<Decimal> &value)
{
    // A missing value is one that could not be read as a number, and it gets the same kind of
    // message as the rule's own findings.
    const MoneyRule::Problem problem = value ? MoneyRule::check(field, *value) : MoneyRule::Problem::NotANumber;
    if (problem == MoneyRule::Problem::None)
        return std::nullopt;
    return InputProblem{focus, MoneyRule::message(field, problem)};
}

} // namespace

std::optional<InputProblem> CheckInput(const MoneyInput &money, const QString &securityText, bool securityListed)
{
    // Only the first problem is returned, in the order amount, security, fee, quantity.
    if (auto problem = moneyProblem(InputField::Amount, MoneyRule::Field::Amount, money.amount))
        return problem;
    if (securityText.isEmpty())
        return InputProblem{InputField::Security, u"请选择证券代码"_s};
    // Reached only with a non-empty text, so an empty input and an unknown security get different
    // messages.
    if (!securityListed)
        return InputProblem{InputField::Security, u"证券代码不存在"_s};
    // Fee and quantity are not checked while their band is hidden, as SaveDocument then writes 0
    // for both.
    if (!money.feeBandShown)
        return std::nullopt;
    if (auto problem = moneyProblem(InputField::Fee, MoneyRule::Field::Fee, money.fee))
        return problem;
    return moneyProblem(InputField::Quantity, MoneyRule::Field::Quantity, money.quantity);
}

std::optional<InputField> FieldNamedBy(const QString &refusal)
{
    struct Named
    {
        QStringView name;
        InputField field;
    };
    // The names the services' refusals begin with; a longer name before its start.
    static constexpr Named kNames[] = {
        {u"金额", InputField::Amount},        {u"费用", InputField::Fee},
        {u"数量", InputField::Quantity},      {u"证券", InputField::Security},
        {u"交易对手", InputField::Counterparty}, {u"本方账号", InputField::OwnAccount},
        {u"备注", InputField::Memo},          {u"途径", InputField::Channel},
        {u"承销商", InputField::Role},        {u"交收方式", InputField::Settlement},
        {u"业务类型", InputField::BusinessType}, {u"日期", InputField::Date},
        {u"账套", InputField::Book},
    };
    // The first name that fits wins, so the order of the table counts when one name begins with
    // another.
    for (const Named &named : kNames) {
        // Only the beginning counts; a name further inside the text does not select a field.
        if (refusal.startsWith(named.name))
            return named.field;
    }
    // "用户“NAME”没有账套N的…权限": the book.
    if (refusal.startsWith(u"用户“") && refusal.contains(u"”没有账套"))
        return InputField::Book;
    // The refusal names no known input, so the caller gets no field to go to.
    return std::nullopt;
}

} // namespace UnderwriteEditRules
