#include "UnderwriteEditRules.h"

#include "DisplayFormat.h"
#include "Variant.h"

#include <pugixml.hpp>

#include <sstream>

using namespace Qt::StringLiterals;

namespace UnderwriteEditRules {

QList<CodeItem> RoleItems()
{
    return {{u"1 主承销商"_s, u"1"_s}, {u"2 分销商"_s, u"2"_s}, {u"3 副主承销"_s, u"3"_s}};
}

QList<CodeItem> ChannelItems()
{
    return {{u"1 上交所"_s, u"1"_s}, {u"2 深交所"_s, u"2"_s}, {u"3 网下"_s, u"3"_s}};
}

QList<CodeItem> SettlementItems()
{
    return {{u"  "_s, u"0"_s},
            {u"见券付款"_s, u"1"_s},
            {u"见款付券"_s, u"2"_s},
            {u"券款对付"_s, u"3"_s},
            {u"纯券过户"_s, u"4"_s}};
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
    const bool traded = businessType == 4101 || businessType == 4107;
    FieldRules rules;
    rules.feeBand = businessType == 4100 || traded;
    rules.channelFree = traded;
    rules.counterpartyBand = businessType != 4104;
    rules.feeLocked = traded;
    rules.lockForView = mode == emView;
    return rules;
}

int DesignClientHeight(const FieldRules &rules)
{
    int height = kHeadHeight + kFootHeight + kBandHeights[0] + kBandHeights[2] + kBandHeights[4];
    if (rules.feeBand)
        height += kBandHeights[1];
    if (rules.counterpartyBand)
        height += kBandHeights[3];
    return height;
}

bool OffExchangeOnly(const SecurityDetails &details)
{
    return details.market == u"52" && details.kind == u"2" && details.detail == u"4";
}

QString CounterpartyValue(const QString &chosen, bool counterpartyBandShown)
{
    return counterpartyBandShown ? chosen : u"-1"_s;
}

QString QuoteText(const QString &text)
{
    QString quoted = text;
    return quoted.replace(u'\'', u"''"_s);
}

QString NumberText(double value)
{
    return DisplayFormat::exactText(value);
}

QString SaveDocument(const EntryValues &entry)
{
    pugi::xml_document document;
    document.load_string("<Param/>");
    pugi::xml_node root = document.document_element();
    const auto set = [&root](const char *name, const QString &value) {
        root.append_attribute(name).set_value(value.toUtf8().constData());
    };
    if (!Variant::isNull(entry.id))
        set("id", Variant::toText(entry.id));
    set("ywlb", QString::number(entry.businessType));
    set("ztbh", entry.book);
    set("date", entry.date);
    set("zqnm", entry.security);
    set("zqmc", QuoteText(entry.securityName));
    set("fy", entry.feeBandShown ? NumberText(entry.fee) : u"0"_s);
    set("sl", entry.feeBandShown ? NumberText(entry.quantity) : u"0"_s);
    set("je", NumberText(entry.amount));
    set("cxs", entry.role);
    set("tj", entry.channel);
    set("jsfs", entry.settlementShown ? entry.settlement : QString());
    set("bfzh", entry.counterpartyBandShown ? entry.ownAccount : QString());
    set("jyds", CounterpartyValue(entry.counterparty, entry.counterpartyBandShown));
    set("memo", entry.memo);
    if (!Variant::isNull(entry.id) && !entry.revision.isEmpty())
        set("revision", entry.revision);
    std::ostringstream text;
    document.save(text, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return QString::fromStdString(text.str());
}

std::optional<InputProblem> CheckInput(double amount, const QString &securityText, bool securityListed)
{
    if (!(amount > 0))
        return InputProblem{InputField::Amount, u"金额应大于0"_s};
    if (securityText.isEmpty())
        return InputProblem{InputField::Security, u"请选择证券代码"_s};
    if (!securityListed)
        return InputProblem{InputField::Security, u"证券代码不存在"_s};
    return std::nullopt;
}

} // namespace UnderwriteEditRules
