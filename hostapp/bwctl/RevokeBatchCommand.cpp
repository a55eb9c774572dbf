/*
 * Revokes one import batch through a named business method, whose answer is the number of entries
 * removed or a negative value on failure.
 */
#include "RevokeBatchCommand.h"

#include "DatabaseOptions.h"

#include "BussinessMethod.h"
#include "GatewaySession.h"

using namespace Qt::StringLiterals;

int revokeBatchCommand(CommandContext &context)
{
    const QStringList args = context.line.arguments();
    if (args.isEmpty())
        return context.refuse(u"缺少批次号"_s);
    bool numeric = false;
    const qint64 id = args.first().toLongLong(&numeric);
    if (!numeric)
        return context.refuse(u"批次号“%1”不是整数"_s.arg(args.first()));

    if (!DatabaseOptions::from(context.line).openGateway(context.err))
        return 1;
    QVariant result;
    QString error;
    // The id is written back from the parsed number, so the attribute holds only digits and
    // perhaps a sign and needs no XML escaping.
    const int removed =
        BussinessMethod(u"UnderwriteTrade_Batch_Revoke"_s, u"<Param id=\"%1\"/>"_s.arg(id), result, error);
    CloseGatewaySession();
    if (removed < 0) {
        context.err << "error: " << error << '\n';
        return 1;
    }
    context.out << "已撤销导入批次" << id << "，删除承分销业务条目" << removed << "条\n";
    return 0;
}
