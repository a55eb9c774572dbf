#include "CallCommand.h"

#include "DatabaseOptions.h"
#include "RowsetCommand.h"

#include "DataError.h"
#include "RowsetXml.h"
#include "BussinessMethod.h"
#include "GatewaySession.h"
#include "XmlToRecordSet.h"

using namespace Qt::StringLiterals;

int callCommand(CommandContext &context)
{
    const QStringList args = context.line.arguments();
    if (args.size() < 2)
        return context.refuse(u"缺少业务服务名或参数"_s);
    const bool rows = context.line.isSet(u"rows");
    const DatabaseOptions options = DatabaseOptions::from(context.line);

    if (!options.openGateway(context.err))
        return 1;
    QString error;
    QVariant result;
    const int code = BussinessMethod(args[0], args[1], result, error);
    bool printed = true;
    try {
        RecordsetPtr rs =
            result.metaType() == QMetaType::fromType<RecordsetPtr>() ? result.value<RecordsetPtr>() : nullptr;
        if (rows) {
            if (!rs && result.isValid())
                XmlToRecordSet(result, rs);
            if (rs)
                printRowsetRows(*rs, context.out);
        } else if (rs) {
            context.out << QString::fromUtf8(RowsetXml::write(*rs)) << '\n';
        } else if (result.isValid()) {
            context.out << result.toString() << '\n';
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
