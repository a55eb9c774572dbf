#include "InitDbCommand.h"

#include "DatabaseOptions.h"

#include "DatabaseUrl.h"
#include "GatewaySession.h"
#include "DemoData.h"
#include "Migrations.h"
#include "ServiceError.h"
#include "Session.h"

using namespace Qt::StringLiterals;

int initDbCommand(CommandContext &context)
{
    const DatabaseOptions options = DatabaseOptions::from(context.line);
    const bool demo = context.line.isSet(u"demo");
    // The password as every other command finds it (BW_DATABASE_PASSWORD, the ini file).
    QString error;
    if (!OpenGatewaySession(options.databaseUrl, options.user, &error, GatewayOpen::Create)) {
        context.err << "error: " << error << '\n';
        return 1;
    }
    Session &session = *CurrentGatewaySession();
    try {
        const DatabaseUrl &url = session.url();
        context.out << "数据库 " << url.redacted() << " 的结构版本为 " << Migrations::currentVersion(session) << '\n';
        if (demo) {
            // Whoever made the database may work in it at once, as the role it signed in as.
            const DemoData::Counts counts = DemoData::load(session, session.userName());
            context.out << "演示数据：证券 " << counts.securities << " 个，交易对手 " << counts.counterparties
                        << " 个，新增承分销业务条目 " << counts.entries << " 条\n";
        }
    } catch (const ServiceError &e) {
        context.err << "error: " << e.message() << '\n';
        CloseGatewaySession();
        return 1;
    }
    CloseGatewaySession();
    return 0;
}
