#include "CallCommand.h"

#include "DatabaseOptions.h"
#include "RowsetCommand.h"

#include "DataError.h"
#include "RowsetXml.h"
#include "BussinessMethod.h"
#include "GatewaySession.h"
#include "XmlToRecordSet.h"

#include <QIODevice>

using namespace Qt::StringLiterals;

int callCommand(CommandContext &context)
{
    QStringList args = context.args;
    DatabaseOptions options;
    QString reason = DatabaseOptions::take(args, options);
    const bool rows = args.removeAll(u"--rows"_s) > 0;
    if (reason.isEmpty() && args.size() != 2)
        reason = args.size() < 2 ? u"缺少业务服务名或参数"_s : u"多余的参数“%1”"_s.arg(args[2]);
    if (!reason.isEmpty()) {
        context.err << "bwctl call：" << reason << "\n用法：bwctl " << kCallUsage << '\n';
        return 1;
    }

    if (!options.openGateway(context.err))
        return 1;
    QString error;
    QVariant result;
    const int code = BussinessMethod(args[0], args[1], result, error);
    bool printed = true;
    try {
        RecordsetPtr rs;
        if (result.isValid())
            XmlToRecordSet(result, rs);
        if (rs && rows) {
            printRowsetRows(*rs, context.out);
        } else if (rs) {
            // The rowset XML as it is, without a round through a wide text.
            const QByteArray xml = RowsetXml::write(*rs);
            context.out.flush();
            if (QIODevice *device = context.out.device()) {
                device->write(xml);
                device->write("\n");
            } else {
                context.out << QString::fromUtf8(xml) << '\n';
            }
        }
    } catch (const DataError &e) {
        context.err << "error: " << e.message() << '\n';
        printed = false;
    }
    context.out.flush();
    context.err << "result: " << code << '\n';
    if (code < 0)
        context.err << "error: " << error << '\n';
    CloseGatewaySession();
    return code >= 0 && printed ? 0 : 1;
}
