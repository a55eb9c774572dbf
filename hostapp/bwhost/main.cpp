/*
 * Starts the host: it splits the command line between its own options and Qt's, creates the
 * application, opens the session and shows the main window. With a screenshot option it renders
 * offscreen, saves one picture and exits. The order matters, because the platform choice must
 * precede QApplication and the message handler must precede the session. Wrong options end with
 * code 2 and a failed screenshot with 1.
 */
#include "HostAppearance.h"
#include "HostOptions.h"
#include "HostSession.h"
#include "HostWindow.h"

#include "DatabaseUrl.h"
#include "ReadIniValue.h"
#include "ScreenLayouts.h"
#include "bwMsgBox.h"

#include <QApplication>
#include <QFileInfo>
#include <QPixmap>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    // bwhost's own options are read before Qt sees the command line: Qt would take
    // "--plugin PATH" for its own option and drop it.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    HostOptions options;
    // Removes the host's options from `arguments`, and what stays is passed on to Qt.
    const QString optionError = TakeHostOptions(arguments, options);
    if (!optionError.isEmpty() || options.help) {
        const QByteArray text = (optionError.isEmpty() ? HostUsage() : u"bwhost: "_s + optionError + u'\n').toUtf8();
        std::fputs(text.constData(), optionError.isEmpty() ? stdout : stderr);
        return optionError.isEmpty() ? 0 : 2;
    }
    // Rendering to a file needs no display: the choice is made before the
    // application object exists.
    if (!options.screenshot.isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps using argc and argv, so these containers are declared before it and
    // outlive it.
    std::vector<QByteArray> qtArguments{QByteArray(argv[0])};
    for (const QString &argument : std::as_const(arguments))
        qtArguments.push_back(argument.toLocal8Bit());
    // The pointers are collected once qtArguments is complete, and it must not change afterwards.
    // The closing null is not counted in qtArgc.
    std::vector<char *> qtArgv;
    for (QByteArray &argument : qtArguments)
        qtArgv.push_back(argument.data());
    qtArgv.push_back(nullptr);
    int qtArgc = int(qtArguments.size());

    QApplication app(qtArgc, qtArgv.data());
    QApplication::setApplicationName(u"bwhost"_s);
    QTextStream err(stderr);
    err.setEncoding(QStringConverter::Utf8);
    if (const QString warning = DatabaseUrl::passwordOnCommandLineWarning(options.database); !warning.isEmpty())
        err << "bwhost: " << warning << '\n';
    // QApplication has removed the arguments it knows, so whatever follows the program name was
    // understood by neither side.
    const QStringList unknown = QApplication::arguments().mid(1);
    if (!unknown.isEmpty()) {
        err << "bwhost: 未知的参数：" << unknown.join(u' ') << "（--help 列出选项）\n";
        return 2;
    }
    const QString plugin =
        options.pluginGiven ? options.plugin : QCoreApplication::applicationDirPath() + u"/ziVoduzuzazaDarad.so"_s;
    // A plug-in that was named must be the one that runs.
    if (options.pluginGiven && !QFileInfo(plugin).isFile()) {
        err << "bwhost: 找不到模块文件 " << plugin << '\n';
        return 2;
    }
    ApplyHostAppearance();

    if (!options.screenshot.isEmpty()) {
        // Nobody can answer a message box while rendering to a file: write it out.
        setMsgBoxHandler([&err](const QString &text, const QString &caption, int) {
            err << "bwhost: [" << caption << "] " << text << '\n';
            err.flush();
            return 1;
        });
    }

    HostWindow::Session session = OpenHostSession(options.database, options.user);
    // The lists' layouts of each user are kept on this desk.
    SetScreenLayoutFile(DefaultScreenLayoutFile());
    // The settings file lies beside the executable and shares its base name: "bwhost" reads
    // "bwhost.ini".
    const QString ini = QFileInfo(QCoreApplication::applicationFilePath()).path() + u'/'
                        + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + u".ini"_s;
    ReadIniValue(ini, u"SysInfo"_s, u"AccountDateStep"_s, session.accountDateStep);

    HostWindow window(plugin, session);
    // A session error skips the screen, yet the window is still shown.
    if (!session.errorText.isEmpty())
        err << "bwhost: " << session.errorText << '\n';
    else if (!options.noScreen && !window.OpenUnderwriteScreen())
        err << "bwhost: " << window.loadError() << '\n';
    err.flush();
    window.show();

    if (!options.screenshot.isEmpty()) {
        const QString file = options.screenshot;
        int code = 0;
        // Fires once exec() runs. The pending events are processed first, so that layout and
        // painting are done before the window is grabbed.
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
        QApplication::exec();
        // quit() ends exec() with 0, so the failure of a save is carried out in `code`.
        return code;
    }
    return QApplication::exec();
}
