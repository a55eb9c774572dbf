#include "HostWindow.h"

#include "GatewaySession.h"
#include "ReadIniValue.h"
#include "bwMsgBox.h"
#include "DatabaseUrl.h"
#include "ServiceError.h"
#include "Session.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QTextStream>
#include <QTimer>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// Rendering to a file needs no display: the choice must be made before the
// application object exists.
bool wantsScreenshot(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshot") == 0 || std::strncmp(argv[i], "--screenshot=", 13) == 0)
            return true;
    }
    return false;
}

QString shownDatabase(const QString &url)
{
    try {
        return DatabaseUrl::parse(url).redacted();
    } catch (const ServiceError &) {
        return url;
    }
}

HostWindow::Session openSession(const QString &databaseOption, const QString &userOption)
{
    HostWindow::Session session;
    session.userName = userOption.trimmed().isEmpty() ? DefaultUserName() : userOption.trimmed();
    const QString url = ResolveDatabaseUrl(databaseOption);
    session.databaseText = shownDatabase(url);
    QString error;
    // The gateway's text says what failed and names the database (never its password).
    if (!OpenGatewaySession(url, session.userName, &error)) {
        session.errorText = error;
        return session;
    }
    try {
        CurrentGatewaySession()->requireKnownUser();
    } catch (const ServiceError &e) {
        session.errorText = e.message();
        CloseGatewaySession();
    }
    return session;
}

} // namespace

int main(int argc, char **argv)
{
    const bool screenshot = wantsScreenshot(argc, argv);
    if (screenshot)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"bwhost"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"承分销业务的宿主程序"_s);
    parser.addHelpOption();
    const QCommandLineOption userOption(u"user"_s, u"以该用户登录（默认为当前系统用户）"_s, u"NAME"_s);
    const QCommandLineOption databaseOption(u"database"_s, u"数据库：sqlite:PATH 或 postgresql://..."_s, u"URL"_s);
    const QCommandLineOption screenshotOption(u"screenshot"_s, u"在屏幕外绘制窗口，写入 PNG 文件后退出"_s, u"FILE"_s);
    const QCommandLineOption pluginOption(u"plugin"_s, u"模块文件（默认为程序旁的 ziVoduzuzazaDarad.so）"_s, u"PATH"_s);
    const QCommandLineOption noScreenOption(u"no-screen"_s, u"启动时不打开承分销业务"_s);
    parser.addOptions({userOption, databaseOption, screenshotOption, pluginOption, noScreenOption});
    parser.process(app);

    QTextStream err(stderr);
    err.setEncoding(QStringConverter::Utf8);
    if (screenshot) {
        // Nobody can answer a message box while rendering to a file: write it out.
        setMsgBoxHandler([&err](const QString &text, const QString &caption, int) {
            err << "bwhost: [" << caption << "] " << text << '\n';
            err.flush();
            return 1;
        });
    }

    HostWindow::Session session = openSession(parser.value(databaseOption), parser.value(userOption));
    const QString ini = QFileInfo(QCoreApplication::applicationFilePath()).path() + u'/'
                        + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + u".ini"_s;
    ReadIniValue(ini, u"SysInfo"_s, u"AccountDateStep"_s, session.accountDateStep);

    const QString plugin = parser.isSet(pluginOption)
                               ? parser.value(pluginOption)
                               : QCoreApplication::applicationDirPath() + u"/ziVoduzuzazaDarad.so"_s;
    HostWindow window(plugin, session);
    if (!session.errorText.isEmpty())
        err << "bwhost: " << session.errorText << '\n';
    else if (!parser.isSet(noScreenOption) && !window.OpenUnderwriteScreen())
        err << "bwhost: " << window.loadError() << '\n';
    err.flush();
    window.show();

    if (screenshot) {
        const QString file = parser.value(screenshotOption);
        int code = 0;
        QTimer::singleShot(0, &window, [&] {
            QApplication::processEvents();
            const QPixmap image = window.grab();
            if (image.isNull() || !image.save(file, "PNG")) {
                err << "bwhost: 无法写入截图 " << file << '\n';
                code = 1;
            } else {
                QTextStream(stdout) << QFileInfo(file).absoluteFilePath() << '\n';
            }
            QApplication::quit();
        });
        app.exec();
        return code;
    }
    return app.exec();
}
