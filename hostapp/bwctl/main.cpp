#include "BatchesCommand.h"
#include "CallCommand.h"
#include "Command.h"
#include "CommandLine.h"
#include "DatabaseOptions.h"
#include "ExportCommand.h"
#include "HistoryCommand.h"
#include "ImportCommand.h"
#include "InitDbCommand.h"
#include "ReadWorkbookCommand.h"
#include "RevokeBatchCommand.h"
#include "RowsetCommand.h"

#include "DatabaseUrl.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStringDecoder>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The commands of bwctl, one line each; every command is a file pair of its own whose
// header describes it (name, usage, options, arguments).
const Command kCommands[] = {
    kRowsetCommand, kInitDbCommand, kCallCommand,    kReadWorkbookCommand,
    kImportCommand, kExportCommand, kBatchesCommand, kRevokeBatchCommand, kHistoryCommand,
};

void printUsage(QTextStream &stream)
{
    stream << "用法：\n";
    for (const Command &command : kCommands)
        stream << "  bwctl " << command.usage << '\n';
}

// Every command's options: those standing before the command's name are read with them,
// so that it is known which take a value.
QList<CommandLineOption> everyOption()
{
    QList<CommandLineOption> all;
    for (const Command &command : kCommands) {
        for (const CommandLineOption &option : command.allOptions()) {
            const auto same = std::find_if(all.cbegin(), all.cend(), [&](const CommandLineOption &known) {
                return QStringView(known.name) == QStringView(option.name);
            });
            if (same == all.cend())
                all.append(option);
            else
                Q_ASSERT_X((same->kind == CommandLineOption::Switch) == (option.kind == CommandLineOption::Switch),
                           "bwctl", "an option that takes a value in one command and none in another");
        }
    }
    return all;
}

// A password written into --database shows in the process list, wherever it stands.
void warnOfPasswords(const QStringList &args, QTextStream &err)
{
    CommandLine line(everyOption());
    line.read(args);
    for (const QString &database : line.values(u"database")) {
        if (const QString warning = DatabaseUrl::passwordOnCommandLineWarning(database); !warning.isEmpty()) {
            err << "bwctl：" << warning << '\n';
            return;
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);

    // Arguments that are not UTF-8 would reach the commands altered.
    QStringList args;
    for (int i = 1; i < argc; ++i) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString decoded = utf8.decode(QByteArrayView(argv[i]));
        if (utf8.hasError()) {
            err << "bwctl：第" << i << "个参数不是有效的UTF-8文本\n";
            return 1;
        }
        args.append(std::move(decoded));
    }
    warnOfPasswords(args, err);
    if (args.isEmpty()) {
        printUsage(err);
        return 1;
    }

    // The command is the first word that is not an option; the options before it are
    // read with those after it.
    CommandLine leading(everyOption());
    if (const QString reason = leading.readLeading(args); !reason.isEmpty()) {
        err << "bwctl：" << reason << '\n';
        printUsage(err);
        return 1;
    }
    const QStringList fromCommand = leading.arguments();
    if (leading.helpRequested() || fromCommand.value(0) == u"help") {
        printUsage(out);
        return 0;
    }
    if (fromCommand.isEmpty()) {
        err << "bwctl：缺少命令\n";
        printUsage(err);
        return 1;
    }
    const QString &name = fromCommand.first();
    const auto *const command = std::find_if(std::cbegin(kCommands), std::cend(kCommands),
                                             [&](const Command &c) { return name == QLatin1String(c.name); });
    if (command == std::cend(kCommands)) {
        err << "bwctl：未知的命令“" << name << "”\n";
        printUsage(err);
        return 1;
    }

    QStringList own = args;
    own.removeAt(args.size() - fromCommand.size());
    CommandLine line(command->allOptions(), command->arguments);
    const QString reason = line.read(own);
    CommandContext context{*command, line, out, err};
    if (!reason.isEmpty())
        return context.refuse(reason);
    if (line.helpRequested()) {
        out << "用法：bwctl " << command->usage << '\n';
        return 0;
    }

    // Qt is given no argument: the command line is bwctl's alone. export draws the list
    // screen and its pages: a GUI application, offscreen.
    int qtArgc = 1;
    std::unique_ptr<QCoreApplication> application;
    if (command->draws) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QApplication>(qtArgc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(qtArgc, argv);
    }
    const int code = command->run(context);
    out.flush();
    err.flush();
    return code;
}
