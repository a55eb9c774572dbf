/*
 * Supplies the list of underwrite entries with its labels, column names, command permissions,
 * service parameter texts and message titles. Labels and columns are derived from the tables in
 * EntryCodes and EntryColumns; those returned by reference are built on first use and kept. Text
 * taken from outside passes through XmlEscapeAttr before it enters a parameter text. For a delete,
 * ListedRevision finds the revision that DeleteParams writes.
 */
#include "UnderwriteListRules.h"

#include "EntryCodes.h"
#include "EntryColumns.h"
#include "Variant.h"
#include "XmlEscapeAttr.h"
#include "bwDateToStr.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace UnderwriteListRules {

namespace {

CodeLabels listLabels(const QString &field, std::span<const EntryCodes::Code> table)
{
    CodeLabels list{field, {}, {}};
    for (const EntryCodes::Code &code : table) {
        // A code without a list label is left out of both lists, so codes and labels stay at
        // matching positions.
        if (code.listLabel.isEmpty())
            continue;
        list.codes.append(code.text.toString());
        list.labels.append(code.listLabel.toString());
    }
    return list;
}

} // namespace

const QList<CodeLabels> &FixedCodeLabels()
{
    static const QList<CodeLabels> tables = {
        listLabels(u"l_cxs"_s, EntryCodes::kRoles),
        listLabels(u"l_ywlb"_s, EntryCodes::kBusinessTypeCodes),
        listLabels(u"l_tj"_s, EntryCodes::kChannels),
        listLabels(u"l_jsfs"_s, EntryCodes::kSettlements),
    };
    return tables;
}

namespace {

QStringList columnsShown(std::initializer_list<EntryColumns::Shown> shown)
{
    QStringList fields;
    for (const EntryColumns::ListColumn &column : EntryColumns::kListColumns) {
        // The result follows the order of kListColumns, not the order of the kinds passed in.
        if (std::find(shown.begin(), shown.end(), column.shown) != shown.end())
            fields.append(column.field.toString());
    }
    return fields;
}

} // namespace

const QStringList &LabelColumns()
{
    // Two calls are joined so that the market column comes last wherever the table places it.
    static const QStringList columns = columnsShown({EntryColumns::Code}) + columnsShown({EntryColumns::Market});
    return columns;
}

QString MarketColumn()
{
    // value(0) gives empty text instead of failing when no column is marked as the market.
    return columnsShown({EntryColumns::Market}).value(0);
}

QString CounterpartyColumn()
{
    return columnsShown({EntryColumns::Counterparty}).value(0);
}

const QStringList &MoneyColumns()
{
    static const QStringList columns = columnsShown({EntryColumns::Money});
    return columns;
}

QString NoCounterparty()
{
    return u"-1"_s;
}

DateRange DefaultDateRange(DateTime accountDate)
{
    return {accountDate.addMonths(-1), accountDate};
}

bool AddAllowed(ListState list, const GrantQuery &grant)
{
    // An empty list still allows adding. The grant is a bit set: 3 allows both add and delete,
    // while 2 fails here because 2 & 1 is 0.
    return list != ListState::NotLoaded && (grant() & 1);
}

bool EditAllowed(ListState list, const GrantQuery &grant)
{
    return list == ListState::WithRows && (grant() & 1);
}

bool DeleteAllowed(ListState list, const GrantQuery &grant)
{
    return list == ListState::WithRows && (grant() & 2);
}

bool ImportAllowed(const GrantQuery &grant)
{
    return grant() & 1;
}

QString ListQueryParams(const ListQuery &query)
{
    // One arg call fills all four places in a single pass, so a "%2" inside a value is not taken
    // for a placeholder.
    return u"<Param fundid=\"%1\" ksrq=\"%2\" jsrq=\"%3\" zqnm=\"%4\"/>"_s.arg(
        XmlEscapeAttr(query.book), XmlEscapeAttr(bwDateToStr(query.begin)), XmlEscapeAttr(bwDateToStr(query.end)),
        XmlEscapeAttr(query.security));
}

QString AccountCodeParams(const QString &book)
{
    return u"<param FundID=\"%1\"/>"_s.arg(XmlEscapeAttr(book));
}

QString StockListParams()
{
    return u"<param ZQLB=\"%1\" SCLB=\"%2\"/>"_s.arg(QString(), QString());
}

QString CounterpartyListParams()
{
    return u"<Param dsbh=\"%1\" lb=\"%2\"/>"_s.arg(QString()).arg(1);
}

QString CounterpartyColumnParams()
{
    return u"<Param lb=\"1\"/>"_s;
}

QString ListedRevision(const Recordset &list, int id)
{
    const int key = list.fieldIndex(u"L_ID");
    const int revision = list.fieldIndex(u"l_revision");
    // Without either field the answer is empty, and DeleteParams then omits the revision
    // attribute.
    if (key < 0 || revision < 0)
        return QString();
    // The frame passes the current row's key: that row first, then any other.
    if (!list.bof() && !list.eof() && Variant::toInt(list.value(key)) == id)
        return Variant::toText(list.value(revision));
    // Reads through bookmarks, which leaves the current row of the list where it is; the first row
    // with the id answers.
    for (qsizetype i = 0; i < list.recordCount(); ++i) {
        const Bookmark row = list.rowAt(i);
        if (Variant::toInt(list.valueAt(row, key)) == id)
            return Variant::toText(list.valueAt(row, revision));
    }
    return QString();
}

QString DeleteParams(int id, const QString &revision)
{
    if (revision.isEmpty())
        return u"<Param id=\"%1\" />"_s.arg(id);
    // The id goes in first because its digits cannot form a placeholder that the second arg would
    // replace.
    return u"<Param id=\"%1\" revision=\"%2\" />"_s.arg(id).arg(XmlEscapeAttr(revision));
}

QString ListFailedTitle()
{
    return u"获取承分销业务列表"_s;
}

QString DeleteFailedTitle()
{
    return u"承分销业务删除条目"_s;
}

QString CounterpartyFailedTitle()
{
    return u"获取交易对手"_s;
}

QString AccountCodeFailedTitle()
{
    return u"获取本方账号信息"_s;
}

} // namespace UnderwriteListRules
