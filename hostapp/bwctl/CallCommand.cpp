/*
 * Passes a service name and its parameter text to the gateway and prints the answer. Rows go to
 * the output stream, the result code and errors to the error stream, so the output can be piped on
 * its own. Success needs both a non-negative code and an answer printed without a DataError.
 */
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
        RecordsetPtr rs;
        // Without a valid result the record set stays null and only the result line is printed.
        if (result.isValid())
            XmlToRecordSet(result, rs);
        if (rs && rows) {
            printRowsetRows(*rs, context.out);
        } else if (rs) {
            // The rowset XML as it is, without a round through a wide text.
            const QByteArray xml = RowsetXml::write(*rs);
            // The XML bypasses the stream's buffer, so text already in it must go out first to
            // keep the order.
            context.out.flush();
            if (QIODevice *device = context.out.device()) {
                device->write(xml);
                device->write("\n");
            } else {
                // A stream over a string has no device, so the bytes are decoded and written as
                // text.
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
