#include "HostSession.h"

#include "GatewaySession.h"

#include "DatabaseUrl.h"
#include "ServiceError.h"
#include "Session.h"

using namespace Qt::StringLiterals;

namespace {

const QString kCannotOpen = u"无法打开数据库"_s;

} // namespace

QString ShownDatabase(const QString &url)
{
    try {
        return DatabaseUrl::parse(url).redacted();
    } catch (const ServiceError &) {
        // A text that does not read may hold a password anywhere: only its scheme shows.
        const qsizetype scheme = url.indexOf(u"://"_s);
        if (scheme > 0 && url.left(scheme).trimmed().size() == scheme)
            return url.left(scheme + 3) + u"…"_s;
        return u"（无法识别的数据库地址）"_s;
    }
}

HostWindow::Session OpenHostSession(const QString &databaseOption, const QString &userOption)
{
    HostWindow::Session session;
    session.userName = userOption.trimmed().isEmpty() ? DefaultUserName() : userOption.trimmed();
    const QString url = ResolveDatabaseUrl(databaseOption);
    session.databaseText = ShownDatabase(url);
    QString error;
    if (!OpenGatewaySession(url, userOption, &error)) {
        // The session's own reason names the database already when it got that far, and
        // a missing file is named by its path.
        const bool named = error.startsWith(kCannotOpen) || error.startsWith(u"数据库文件不存在："_s)
                           || error.contains(session.databaseText);
        session.errorText = named ? error : u"%1 %2：%3"_s.arg(kCannotOpen, session.databaseText, error);
        return session;
    }
    // On PostgreSQL the role the server authenticated, whatever the login name is.
    session.userName = CurrentGatewaySession()->userName();
    session.readOnly = CurrentGatewaySession()->readOnlyReason();
    try {
        CurrentGatewaySession()->requireKnownUser();
    } catch (const ServiceError &e) {
        session.errorText = e.message();
        CloseGatewaySession();
    }
    return session;
}
