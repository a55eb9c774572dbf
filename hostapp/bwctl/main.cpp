#include "CallCommand.h"
#include "Command.h"
#include "ExportCommand.h"
#include "ImportCommand.h"
#include "InitDbCommand.h"
#include "ReadWorkbookCommand.h"
#include "RowsetCommand.h"

#include <QApplication>
#include <QCoreApplication>

#include <memory>

namespace {

struct Command
{
    const char *name;
    CommandFunction run;
    const char *usage;
};

// The commands of bwctl, one line each; every command is a file pair of its own.
// clang-format off
const Command kCommands[] = {
    {"rowset", rowsetCommand, kRowsetUsage},
    {"init-db", initDbCommand, kInitDbUsage},
    {"call", callCommand, kCallUsage},
    {"read-workbook", readWorkbookCommand, kReadWorkbookUsage},
    {"import", importCommand, kImportUsage},
    {"export", exportCommand, kExportUsage},
};
// clang-format on

void printUsage(QTextStream &stream)
{
    stream << "用法：\n";
    for (const Command &command : kCommands)
        stream << "  bwctl " << command.usage << '\n';
}

} // namespace

int main(int argc, char **argv)
{
    // export draws the list screen and its pages: a GUI application, offscreen.
    const bool drawing = ExportCommandRequested(argc, argv);
    if (drawing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> application;
    if (drawing)
        application = std::make_unique<QApplication>(argc, argv);
    else
        application = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication &app = *application;
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);

    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first() == u"--help" || args.first() == u"-h" || args.first() == u"help") {
        printUsage(args.isEmpty() ? err : out);
        return args.isEmpty() ? 1 : 0;
    }
    const QString name = args.takeFirst();
    for (const Command &command : kCommands) {
        if (name == QLatin1String(command.name)) {
            CommandContext context{args, out, err};
            const int code = command.run(context);
            out.flush();
            err.flush();
            return code;
        }
    }
    err << "bwctl：未知的命令“" << name << "”\n";
    printUsage(err);
    return 1;
}
