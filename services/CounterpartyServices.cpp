#include "CounterpartyServices.h"

#include "BookAccess.h"
#include "ServiceError.h"
#include "ServiceParams.h"
#include "ServiceRegistry.h"
#include "Session.h"
#include "SqlRowset.h"

#include "EntryRules.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;
using SqlRowset::field;

namespace {

struct Party
{
    QString number;
    QString name;
    qint64 kind;
};

// Few enough to filter here rather than in SQL.
QList<Party> allParties(const Session &session)
{
    const auto q = session.cached(u"SELECT vc_dsbh, vc_name, l_lb FROM counterparties ORDER BY vc_dsbh"_s);
    Session::exec(*q);
    QList<Party> parties;
    while (q->next())
        parties.append(Party{q->value(0).toString(), q->value(1).toString(), q->value(2).toLongLong()});
    return parties;
}

RecordsetPtr partyRowset(const QList<Party> &parties, const QString &numberField, const QString &nameField)
{
    RecordsetBuilder b({field(numberField, FieldType::Text, 32, true), field(nameField, FieldType::Text, 200),
                        field(u"l_lb"_s, FieldType::Integer)});
    for (const Party &p : parties) {
        b.addRow();
        b.setText(0, p.number);
        b.setText(1, p.name);
        b.setInt(2, p.kind);
    }
    return b.build();
}

// Automatic numbers lie in this range, which the answer's number (32 bits) carries
// whole. A number outside it that a user gave (any text may be one) leaves the
// numbering alone, so that it never runs past the range and never stops.
constexpr qint64 kFirstNumber = 100001;
constexpr qint64 kLastNumber = std::numeric_limits<qint32>::max();

// The next automatic number: one above the highest of the range in use, or, once that
// is the range's last, the smallest the range has free; none when all are taken. Only
// a number's own text counts ("0100002" is not 100002, and may stand beside it).
std::optional<qint64> nextNumber(const QList<Party> &parties)
{
    std::vector<qint64> used;
    for (const Party &p : parties) {
        bool numeric = false;
        const qint64 n = p.number.toLongLong(&numeric);
        if (numeric && n >= kFirstNumber && n <= kLastNumber && QString::number(n) == p.number)
            used.push_back(n);
    }
    if (used.empty())
        return kFirstNumber;
    std::sort(used.begin(), used.end());
    if (used.back() < kLastNumber)
        return used.back() + 1;
    qint64 free = kFirstNumber;
    for (const qint64 n : used) {
        if (n > free)
            return free;
        free = n + 1;
    }
    return std::nullopt;
}

// A missing or blank dsbh and a missing lb each switch their condition off, so lb=1 alone lists
// all parties of kind 1.
int list(ServiceCall &call)
{
    const QString number = call.params.text("dsbh", QString()).trimmed();
    const std::optional<qint64> kind = call.params.optionalInteger("lb");
    QList<Party> found;
    for (const Party &p : allParties(call.session)) {
        if ((number.isEmpty() || p.number == number) && (!kind || p.kind == *kind))
            found.append(p);
    }
    call.rows = partyRowset(found, u"vc_dsbh"_s, u"vc_name"_s);
    return int(found.size());
}

int byNumber(ServiceCall &call)
{
    const QString number = call.params.text("jydsid").trimmed();
    const QString name = call.params.text("jydsname", QString()).trimmed();
    const QString kindText = call.params.text("lx", u"#"_s).trimmed();
    std::optional<qint64> kind;
    if (!kindText.isEmpty() && kindText != u"#"_s)
        kind = call.params.integer("lx");
    // The exact number only.
    const auto q =
        call.session.cached(u"SELECT vc_dsbh, vc_name, l_lb FROM counterparties WHERE vc_dsbh = ? ORDER BY vc_dsbh"_s);
    q->bindValue(0, number);
    Session::exec(*q);
    QList<Party> found;
    while (q->next()) {
        const Party p{q->value(0).toString(), q->value(1).toString(), q->value(2).toLongLong()};
        if ((name.isEmpty() || p.name == name) && (!kind || p.kind == *kind))
            found.append(p);
    }
    call.rows = partyRowset(found, u"JYDSID"_s, u"JYDS"_s);
    return int(found.size());
}

int add(ServiceCall &call)
{
    // The number the user gave, or the next free one when none is given.
    const QString given = call.params.text("dsbh", QString()).trimmed();
    const QString name = call.params.text("name").trimmed();
    const qint64 kind = call.params.integer("lb");
    BookAccess::requireWriteOnAnyBook(call.session, u"新增交易对手"_s);
    if (name.isEmpty())
        throw ServiceError(u"交易对手名称不能为空"_s);
    if (name.size() > 200)
        throw ServiceError(u"交易对手名称不能超过200个字符"_s);
    if (kind < 1 || kind > 5)
        throw ServiceError(u"交易对手类别“%1”不正确"_s.arg(kind));
    if (given.size() > 32)
        throw ServiceError(u"交易对手编号不能超过32个字符"_s);
    // An entry without a counterparty stores "-1": a counterparty of that number would
    // stand in every such entry of every book.
    if (!given.isEmpty() && EntryRules::noCounterparty(given))
        throw ServiceError(u"交易对手编号“%1”表示没有交易对手，不能用作交易对手的编号"_s.arg(given));
    const QList<Party> parties = allParties(call.session);
    for (const Party &p : parties) {
        if (p.kind == kind && p.name == name)
            throw ServiceError(u"交易对手“%1”已存在，编号%2"_s.arg(ServiceError::excerpt(name), p.number));
        if (!given.isEmpty() && p.number == given)
            throw ServiceError(
                u"交易对手编号“%1”已被“%2”使用"_s.arg(ServiceError::excerpt(given), ServiceError::excerpt(p.name)));
    }
    QString number = given;
    if (number.isEmpty()) {
        const std::optional<qint64> next = nextNumber(parties);
        if (!next)
            throw ServiceError(u"交易对手的自动编号（%1到%2）已经用完，请给出编号"_s.arg(kFirstNumber).arg(kLastNumber));
        number = QString::number(*next);
    }
    // Who added it and when are the database's (SqlDialect).
    const SqlDialect &dialect = call.session.dialect();
    const QString stamps = dialect.stampsInStatements() ? u", vc_creator, d_created, vc_changer, d_changed"_s : QString();
    const QString values = dialect.stampsInStatements()
                               ? u", %1, %2, %1, %2"_s.arg(dialect.userStamp(), dialect.timeStamp())
                               : QString();
    QSqlQuery q = call.session.prepare(
        u"INSERT INTO counterparties (vc_dsbh, vc_name, l_lb%1) VALUES (?, ?, ?%2)"_s.arg(stamps, values));
    q.bindValue(0, number);
    q.bindValue(1, name);
    q.bindValue(2, kind);
    Session::exec(q);
    call.rows = partyRowset({Party{number, name, kind}}, u"vc_dsbh"_s, u"vc_name"_s);
    bool numeric = false;
    const qint64 n = number.toLongLong(&numeric);
    return numeric && n >= 0 && n <= std::numeric_limits<int>::max() ? int(n) : 0;
}

} // namespace

void CounterpartyServices::registerAll(ServiceRegistry &registry)
{
    registry.add(u"GetJyds_List"_s, list);
    registry.add(u"BondSale_GetJYDS"_s, byNumber);
    registry.add(u"Counterparty_Add"_s, add, Session::Access::Write);
}
