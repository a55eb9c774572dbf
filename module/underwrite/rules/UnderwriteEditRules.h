#pragma once

#include "Decimal.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// The rules of the entry editor that need no window: its code tables, what each
// business type shows, locks and forces, the input checks, and the parameter
// document of a save. The editor form applies them to its controls.

enum TEditMode { emNew = 0, emEdit = 1, emView = 2 };

namespace UnderwriteEditRules {

struct CodeItem
{
    QString caption;
    QString value;
};

// Items of the value combo boxes, with the values that are stored and sent.
QList<CodeItem> RoleItems();       // underwriter role
QList<CodeItem> ChannelItems();    // channel
QList<CodeItem> SettlementItems(); // settlement method; "  " (value 0) is the blank choice

// The caption of the dialog in a mode; empty for a mode outside the three.
QString ModeCaption(int mode);
inline constexpr char16_t kDescription[] = u"维护承分销业务";

// What the business-type rule does, step by step: the type's rules of the entry codes,
// and the view mode's lock.
struct FieldRules
{
    bool feeBand = false;          // fee and quantity band, settlement method and its label shown
    bool channelFree = false;      // channel editable; otherwise set to off-exchange and locked
    bool counterpartyBand = false; // counterparty and own-account band shown
    bool feeLocked = false;        // fee read-only and 0; otherwise editable
    bool lockForView = false;      // channel and fee read-only again, whatever came before

    bool operator==(const FieldRules &) const = default;
};
FieldRules RulesFor(int businessType, int mode);

// Details of a security as Stock_Info_Item gives them, as texts.
struct SecurityDetails
{
    QString market; // l_sclb
    QString kind;   // l_zqlb
    QString detail; // l_zqlbmx1
};
// The directed convertibles of the Beijing exchange (market 52, kind 2, detail 4)
// are distributed off-exchange only; for any other security the channel follows
// the business type's rule.
bool OffExchangeOnly(const SecurityDetails &details);

// The counterparty number saved: the chosen one while its band is shown, else "-1".
QString CounterpartyValue(const QString &chosen, bool counterpartyBandShown);
// Every apostrophe doubled.
QString QuoteText(const QString &text);

// The display format of the amount, fee and quantity boxes: thousands separators, two
// decimals at least and every one the money rule keeps.
inline constexpr char16_t kMoneyFormat[] = u",0.00##;-,0.00##";

// The entry as the editor holds it when it saves.
struct EntryValues
{
    QVariant id; // the key when changing an entry; Null for a new one
    int businessType = 0;
    QString book;
    QString date; // as the host's date text
    QString security;
    QString securityName;
    Decimal fee;
    Decimal quantity;
    Decimal amount;
    QString role;
    QString channel;
    QString settlement;
    QString ownAccount;
    QString counterparty; // the chosen number; empty when none was chosen
    QString memo;
    // The entry's revision as it was loaded (its l_revision), sent with a change so that
    // a change another desk made since is not overwritten; empty when none was loaded.
    QString revision;
    // Each control's own visible flag as the rule left it.
    bool feeBandShown = true;
    bool settlementShown = true;
    bool counterpartyBandShown = true;
};
// The parameter text of UnderwriteTrade_Add (no id) or UnderwriteTrade_Edit: one
// element Param with its attributes in their fixed order, a change's `revision` last;
// amounts as their exact decimal text ("1234567.891").
QString SaveDocument(const EntryValues &entry);

// Why a new entry cannot start in a book the user may not write (any more).
QString NoWriteGrantText(const QString &book);

// The checks of OK, in their order; the first that fails is answered. The money boxes
// answer by the one money rule of the import and the services (their texts), the fee
// and the quantity while their band is shown; a box whose text is no number has no
// value.
enum class InputField {
    Amount,
    Security,
    Fee,
    Quantity,
    Book,
    Date,
    BusinessType,
    Role,
    Channel,
    Settlement,
    Counterparty,
    OwnAccount,
    Memo,
};
struct MoneyInput
{
    std::optional<Decimal> amount;
    std::optional<Decimal> fee;
    std::optional<Decimal> quantity;
    bool feeBandShown = true;
};
struct InputProblem
{
    InputField focus;
    QString message;

    bool operator==(const InputProblem &) const = default;
};
inline constexpr char16_t kCheckTitle[] = u"保存承分销业务条目";
std::optional<InputProblem> CheckInput(const MoneyInput &money, const QString &securityText, bool securityListed);

// The field a service's refusal of a save is about, by the name it starts with
// ("备注不能超过400个字符", "交易对手“…”不存在", "用户“…”没有账套1001的修改权限"); none
// when it names no field (an entry changed meanwhile).
std::optional<InputField> FieldNamedBy(const QString &refusal);

} // namespace UnderwriteEditRules
