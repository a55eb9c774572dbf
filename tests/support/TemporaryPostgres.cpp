/*
 * Sets up a throwaway PostgreSQL server in a temporary folder and removes it at the end. start
 * does the work in a fixed order: find the programs, create the cluster, write the access rules,
 * make a certificate if asked, start on a free port, then create the database and a role. The
 * other calls rely on the port and paths it leaves behind, and the tools are run through one
 * blocking helper, `run`.
 */
#include "TemporaryPostgres.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <pwd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

QString TemporaryPostgres::start(const QString &database, bool tls)
{
    m_database = database;
    const QStringList found = QDir(u"/usr/lib/postgresql"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // The last match in name order wins: with 15 and 16 installed, 16 is used.
    for (const QString &version : found) {
        const QString bin = u"/usr/lib/postgresql/"_s + version + u"/bin/"_s;
        if (QFileInfo::exists(bin + u"initdb"_s) && QFileInfo::exists(bin + u"pg_ctl"_s))
            m_bin = bin;
    }
    if (m_bin.isEmpty())
        return u"PostgreSQL server binaries not installed (apt-get install postgresql)"_s;
    if (!m_dir.isValid())
        return u"no temporary folder"_s;
    // The server refuses to run as root: run it as the postgres account then.
    if (geteuid() == 0) {
        const passwd *pw = getpwnam("postgres");
        if (!pw)
            return u"running as root and there is no postgres account"_s;
        // initdb will run as postgres and must be able to create the data folder in here.
        if (chown(m_dir.path().toLocal8Bit().constData(), pw->pw_uid, pw->pw_gid) != 0)
            return u"cannot hand the temporary folder to postgres"_s;
        m_prefix = {u"runuser"_s, u"-u"_s, u"postgres"_s, u"--"_s};
    }
    const QString data = m_dir.filePath(u"data"_s);
    QString out;
    if (!run(u"initdb"_s, {u"-D"_s, data, u"-A"_s, u"trust"_s, u"-U"_s, u"bw"_s, u"-E"_s, u"UTF8"_s, u"--no-sync"_s},
             out))
        return u"initdb failed: "_s + out;
    // The file belongs to the server's account: written through it.
    const QByteArray hba = "local all all trust\n"
                           "host all +bw_password 127.0.0.1/32 scram-sha-256\n"
                           "host all all 127.0.0.1/32 trust\n";
    // tee copies its standard input to the file. The server uses the first line that matches, so
    // the password line for members of bw_password must stand before the trust line, or they would
    // not be asked for a password.
    if (!run(u"/usr/bin/tee"_s, {data + u"/pg_hba.conf"_s}, out, hba))
        return u"cannot write pg_hba.conf: "_s + out;
    QString tlsOptions;
    if (tls) {
        // The key must belong to the server's account and be readable by it alone.
        if (!run(u"/usr/bin/openssl"_s,
                 {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-days"_s, u"2"_s, u"-subj"_s,
                  u"/CN=127.0.0.1"_s, u"-addext"_s, u"subjectAltName=IP:127.0.0.1"_s, u"-keyout"_s,
                  m_dir.filePath(u"server.key"_s), u"-out"_s, certificate()},
                 out))
            return u"openssl failed: "_s + out;
        tlsOptions = u" -c ssl=on -c ssl_cert_file=%1 -c ssl_key_file=%2 -c log_connections=on"_s.arg(
            certificate(), m_dir.filePath(u"server.key"_s));
    }
    // A start can fail because the port is taken, so up to five are tried.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Stays within 20000 to 39999 and differs between processes. For pid 1234 without TLS the
        // first try is 20000 + 8638 = 28638 and the second 28769; with TLS the first is 28699.
        m_port = 20000 + (getpid() * 7 + attempt * 131 + (tls ? 61 : 0)) % 20000;
        // The socket goes into the temporary folder, which the server's account can write to.
        // Syncing is off as the data need not survive, and statements are logged so that log() can
        // show them.
        const QString options =
            u"-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off -c log_statement=all"_s.arg(m_port).arg(
                m_dir.path())
            + tlsOptions;
        // With -w pg_ctl returns once the server accepts connections, which createdb below needs.
        if (run(u"pg_ctl"_s, {u"-D"_s, data, u"-o"_s, options, u"-l"_s, m_dir.filePath(u"log"_s), u"-w"_s, u"start"_s},
                out)) {
            m_running = true;
            break;
        }
    }
    if (!m_running)
        return u"pg_ctl start failed: "_s + out;
    if (!run(u"createdb"_s, {u"-h"_s, u"127.0.0.1"_s, u"-p"_s, QString::number(m_port), u"-U"_s, u"bw"_s, database},
             out))
        return u"createdb failed: "_s + out;
    // The access rules name this role; logins become subject to the password line by being made
    // its members.
    if (const QString failed = exec(u"CREATE ROLE bw_password NOLOGIN"_s); !failed.isEmpty())
        return failed;
    return QString();
}

QString TemporaryPostgres::deskGrants()
{
    QFile file(QStringLiteral(BW_DESK_GRANTS));
    // Without the file the answer is a text that begins with "missing", not an empty one.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : u"missing " BW_DESK_GRANTS ""_s;
}

QString TemporaryPostgres::certificate() const
{
    return m_dir.filePath(u"server.crt"_s);
}

// The SQL goes in through standard input. ON_ERROR_STOP makes psql stop at the first error and
// exit with a failure; without it a failed statement would pass unnoticed. -X keeps the user's
// psqlrc out.
QString TemporaryPostgres::exec(const QString &sql, const QString &database)
{
    QString out;
    if (!run(u"psql"_s,
             {u"-h"_s, u"127.0.0.1"_s, u"-p"_s, QString::number(m_port), u"-U"_s, u"bw"_s, u"-d"_s,
              database.isEmpty() ? m_database : database, u"-X"_s, u"-q"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s, u"-f"_s,
              u"-"_s},
             out, sql.toUtf8()))
        return u"psql failed: "_s + out;
    return QString();
}

TemporaryPostgres::~TemporaryPostgres()
{
    if (m_running) {
        QString out;
        // The data is thrown away, so a shutdown without a checkpoint will do. Waiting for it
        // matters: the folder is removed right after.
        run(u"pg_ctl"_s, {u"-D"_s, m_dir.filePath(u"data"_s), u"-m"_s, u"immediate"_s, u"-w"_s, u"stop"_s}, out);
    }
}

QString TemporaryPostgres::url(const QString &role, const QString &database) const
{
    return u"postgresql://%1@127.0.0.1:%2/%3"_s.arg(role).arg(m_port).arg(database.isEmpty() ? m_database : database);
}

QByteArray TemporaryPostgres::log() const
{
    QFile file(m_dir.filePath(u"log"_s));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool TemporaryPostgres::run(const QString &tool, const QStringList &args, QString &out, const QByteArray &input)
{
    QProcess p;
    // The postgres account may not be allowed into the directory the tests run from.
    p.setWorkingDirectory(m_dir.path());
    // An absolute path is taken as it is, another name is looked up in `m_bin`. As root, initdb
    // becomes runuser -u postgres -- followed by its full path and arguments.
    const QStringList command = m_prefix + QStringList{tool.startsWith(u'/') ? tool : m_bin + tool} + args;
    p.start(command.first(), command.mid(1));
    p.write(input);
    p.closeWriteChannel();
    const bool finished = p.waitForFinished(60000);
    // Both streams are joined, so a caller can put the tool's own message into its reason.
    out = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
