/*
 * Holds the process's one session in a static unique_ptr and settles which database and password
 * it uses. ResolveDatabaseUrl picks the URL; OpenGatewaySession parses it, builds the session and
 * only then puts it in place of the former one. CurrentGatewaySession lends out a plain pointer,
 * which dangles after a close or a further successful open, so callers should fetch it anew rather
 * than keep it.
 */
#include "GatewaySession.h"

#include "ReadIniValue.h"

#include "DatabaseUrl.h"
#include "ServiceError.h"
#include "Session.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<Session> &current()
{
    static std::unique_ptr<Session> session;
    return session;
}

QString iniFile()
{
    return QCoreApplication::applicationDirPath() + u"/bwhost.ini"_s;
}

QString iniValue(const QString &key)
{
    QString value;
    ReadIniValue(iniFile(), u"Database"_s, key, value);
    // A value of blanks alone counts as not set, so the callers fall through to their next choice.
    return value.trimmed();
}

void closeAtExit()
{
    CloseGatewaySession();
}

} // namespace

bool OpenGatewaySession(const QString &databaseUrl, const QString &userName, QString *errorText, GatewayOpen open)
{
    try {
        DatabaseUrl url = DatabaseUrl::parse(databaseUrl);
        // A password in the URL wins, then the environment variable, then the ini file.
        if (url.kind == DatabaseUrl::Kind::Postgres && url.password.isEmpty()) {
            url.password = qEnvironmentVariable("BW_DATABASE_PASSWORD");
            if (url.password.isEmpty())
                url.password = iniValue(u"Password"_s);
        }
        // Built in a local first: if parsing or opening throws a ServiceError, the current session
        // is untouched.
        auto session = std::make_unique<Session>(
            url, userName.trimmed(), open == GatewayOpen::Create ? Session::Open::Create : Session::Open::Existing);
        static bool cleanupRegistered = false;
        // Without an application object nothing is registered and the flag stays false, so a later
        // open tries again; once set, it keeps further opens from registering the routine twice.
        if (!cleanupRegistered && QCoreApplication::instance()) {
            // Connections must go before the application object does.
            qAddPostRoutine(closeAtExit);
            cleanupRegistered = true;
        }
        // The former session is destroyed here, after the new one has opened, so for a moment both
        // exist.
        current() = std::move(session);
        if (errorText)
            errorText->clear();
        return true;
    } catch (const ServiceError &e) {
        if (errorText)
            *errorText = e.message();
        return false;
    }
}

void CloseGatewaySession()
{
    current().reset();
}

Session *CurrentGatewaySession()
{
    return current().get();
}

QString DefaultDatabaseFile()
{
    // A fixed folder name, so the host shell and bwctl find the same file.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/bwunderwrite/underwrite.sqlite"_s;
}

QString ResolveDatabaseUrl(const QString &explicitUrl)
{
    // Blanks alone count as no URL, here and in the environment variable.
    if (!explicitUrl.trimmed().isEmpty())
        return explicitUrl.trimmed();
    const QString fromEnvironment = qEnvironmentVariable("BW_DATABASE").trimmed();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString fromIni = iniValue(u"URL"_s);
    if (!fromIni.isEmpty())
        return fromIni;
    return u"sqlite:"_s + DefaultDatabaseFile();
}

QString DefaultUserName()
{
    return Session::loginName();
}
