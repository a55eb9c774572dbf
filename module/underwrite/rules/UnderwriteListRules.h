#pragma once

#include "DateTime.h"
#include "Recordset.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// What the list of underwrite entries decides, apart from its widgets: the labels of
// its coded columns, its default date range, which commands the grant and the list
// allow, and the parameter texts and message titles of its service calls.
namespace UnderwriteListRules {

// A coded column of the list: the codes as stored (the text of the number) and the
// label shown for each, at the same positions.
struct CodeLabels
{
    QString field;
    QStringList codes;
    QStringList labels;
};

// The fixed tables: underwriter role l_cxs, business type l_ywlb, channel l_tj and
// settlement method l_jsfs.
const QList<CodeLabels> &FixedCodeLabels();
// The columns shown left-aligned: those of a code's label (the fixed ones and the market).
const QStringList &LabelColumns();
// The column of the market's label, of the counterparty's name, and the amounts'
// columns, as the list's description names them.
QString MarketColumn();
QString CounterpartyColumn();
const QStringList &MoneyColumns();
// The counterparty number of an entry without counterparty; it shows as an empty cell.
QString NoCounterparty();

// The filter's range at start: from one calendar month before the account date (the
// last day of that month when it is shorter) to the account date.
struct DateRange
{
    DateTime begin;
    DateTime end;
};
DateRange DefaultDateRange(DateTime accountDate);

// Whether the list has been loaded (its data set is open), and with rows.
enum class ListState { NotLoaded, Empty, WithRows };

// The grant on the selected book is a bit set: 1 write (add, edit, import), 2 delete.
// It is asked for only when the list allows the command.
using GrantQuery = std::function<int()>;
bool AddAllowed(ListState list, const GrantQuery &grant);
bool EditAllowed(ListState list, const GrantQuery &grant);
bool DeleteAllowed(ListState list, const GrantQuery &grant);
bool ImportAllowed(const GrantQuery &grant);

// The list query's filters: the book number, the date range, the chosen security's
// internal number (empty for every security).
struct ListQuery
{
    QString book;
    DateTime begin;
    DateTime end;
    QString security;
};
// <Param fundid="…" ksrq="…" jsrq="…" zqnm="…"/> with the dates as the host writes them.
QString ListQueryParams(const ListQuery &query);
// The own settlement accounts of a book.
QString AccountCodeParams(const QString &book);
// Every security, for the import.
QString StockListParams();
// Every counterparty, for the import.
QString CounterpartyListParams();
// The counterparties whose names the list shows.
QString CounterpartyColumnParams();

// The revision of the entry `id` as the list's record set carries it (a hidden field);
// empty when the list has no such row or carries no revision.
QString ListedRevision(const Recordset &list, int id);
// The delete of an entry: <Param id="…" revision="…" /> with the revision the list
// showed, so that a change another desk made since is not removed unseen; without a
// revision <Param id="…" />, as older services take it.
QString DeleteParams(int id, const QString &revision);

// Titles of the messages that show a failed call's reason.
QString ListFailedTitle();
QString DeleteFailedTitle();
QString CounterpartyFailedTitle();
QString AccountCodeFailedTitle();

} // namespace UnderwriteListRules
