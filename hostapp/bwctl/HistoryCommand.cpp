/*
 * Fetches the change history of a book through a named business method and prints it as
 * tab-separated text. The numbers are checked before the session is opened, and the answer is
 * turned from XML into a record set whose columns are looked up once by name. From the opening on,
 * each way out closes the session.
 */
#include "HistoryCommand.h"

#include "CellText.h"
#include "DatabaseOptions.h"

#include "BussinessMethod.h"
#include "DataError.h"
#include "GatewaySession.h"
#include "Recordset.h"
#include "UnderwriteHistoryRules.h"
#include "XmlToRecordSet.h"

using namespace Qt::StringLiterals;

namespace {

// An empty text is not an integer either, so an optional value has to be tested for emptiness
// before it is passed here.
bool isInteger(const QString &text)
{
    bool numeric = false;
    text.toLongLong(&numeric);
    return numeric;
}

} // namespace

int historyCommand(CommandContext &context)
{
    const QString book = context.line.value(u"book").trimmed();
    const QString entry = context.line.value(u"entry").trimmed();
    const QString from = context.line.value(u"from").trimmed();
    const QString to = context.line.value(u"to").trimmed();
    if (!isInteger(book))
        return context.refuse(book.isEmpty() ? u"缺少 --book 账套"_s : u"账套“%1”不是整数"_s.arg(book));
    if (!entry.isEmpty() && !isInteger(entry))
        return context.refuse(u"条目“%1”不是整数"_s.arg(entry));

    if (!DatabaseOptions::from(context.line).openGateway(context.err))
        return 1;
    QVariant result;
    QString error;
    const int code = BussinessMethod(u"UnderwriteTrade_History"_s,
                                     UnderwriteHistoryRules::HistoryParams(book, entry, from, to), result, error);
    RecordsetPtr rows;
    // A negative code comes with its own error text; an answer that cannot be read as records gets
    // the fixed one.
    if (code < 0 || !XmlToRecordSet(result, rows) || !rows) {
        context.err << "error: " << (code < 0 ? error : u"没有得到修改记录"_s) << '\n';
        CloseGatewaySession();
        return 1;
    }
    try {
        // Columns are looked up before the title goes out, so a failed lookup leaves standard
        // output empty.
        const int action = rows->requireField(u"l_action");
        const QList<int> before = {rows->requireField(u"d_time"), rows->requireField(u"vc_user")};
        // The two lists enclose the action's label: 2 + 1 + 6 columns, in the order of the nine
        // titles below.
        const QList<int> after = {rows->requireField(u"l_entry"), rows->requireField(u"l_ztbh"),
                                  rows->requireField(u"l_batch"), rows->requireField(u"vc_label"),
                                  rows->requireField(u"vc_old"), rows->requireField(u"vc_new")};
        context.out << u"时间\t用户\t操作\t条目\t账套\t批次\t项目\t原值\t新值"_s << '\n';
        for (qsizetype i = 0; i < rows->recordCount(); ++i) {
            const Bookmark row = rows->rowAt(i);
            QStringList line;
            for (int column : before)
                line.append(CellText(*rows, row, column));
            line.append(UnderwriteHistoryRules::ActionLabel(rows->valueAt(row, action).toLongLong()));
            for (int column : after)
                line.append(CellText(*rows, row, column));
            context.out << line.join(u'\t') << '\n';
        }
    } catch (const DataError &e) {
        context.err << "error: " << e.message() << '\n';
        CloseGatewaySession();
        return 1;
    }
    CloseGatewaySession();
    return 0;
}
