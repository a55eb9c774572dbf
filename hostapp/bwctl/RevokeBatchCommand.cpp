#include "RevokeBatchCommand.h"

#include "DatabaseOptions.h"

#include "BussinessMethod.h"
#include "GatewaySession.h"

using namespace Qt::StringLiterals;

int revokeBatchCommand(CommandContext &context)
{
    QStringList args = context.args;
    DatabaseOptions options;
    QString reason = DatabaseOptions::take(args, options);
    if (reason.isEmpty() && args.size() != 1)
        reason = args.isEmpty() ? u"缺少批次号"_s : u"多余的参数“%1”"_s.arg(args[1]);
    bool numeric = false;
    const qint64 id = reason.isEmpty() ? args[0].toLongLong(&numeric) : 0;
    if (reason.isEmpty() && !numeric)
        reason = args[0].startsWith(u"--") ? u"未知的选项“%1”"_s.arg(args[0]) : u"批次号“%1”不是整数"_s.arg(args[0]);
    if (!reason.isEmpty()) {
        context.err << "bwctl revoke-batch：" << reason << "\n用法：bwctl " << kRevokeBatchUsage << '\n';
        return 1;
    }

    if (!options.openGateway(context.err))
        return 1;
    QVariant result;
    QString error;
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
