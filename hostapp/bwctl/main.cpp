#include "BatchesCommand.h"
#include "CallCommand.h"
#include "Command.h"
#include "DatabaseOptions.h"
#include "ExportCommand.h"
#include "HistoryCommand.h"
#include "ImportCommand.h"
#include "InitDbCommand.h"
#include "OptionValue.h"
#include "ReadWorkbookCommand.h"
#include "RevokeBatchCommand.h"
#include "RowsetCommand.h"

#include "DatabaseUrl.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStringDecoder>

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
    {"batches", batchesCommand, kBatchesUsage},
    {"revoke-batch", revokeBatchCommand, kRevokeBatchUsage},
    {"history", historyCommand, kHistoryUsage},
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
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);

    // Arguments that are not UTF-8 would reach the commands altered.
    for (int i = 1; i < argc; ++i) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        [[maybe_unused]] const QString decoded = utf8.decode(QByteArrayView(argv[i]));
        if (utf8.hasError()) {
            err << "bwctl：第" << i << "个参数不是有效的UTF-8文本\n";
            return 1;
        }
    }

    QStringList args = QCoreApplication::arguments().mid(1);
    {
        QStringList scanned = args;
        QString missing;
        const QString database = TakeOptionValue(scanned, u"--database", missing);
        if (const QString warning = DatabaseUrl::passwordOnCommandLineWarning(database); !warning.isEmpty())
            err << "bwctl：" << warning << '\n';
    }
    if (args.isEmpty() || args.first() == u"--help" || args.first() == u"-h" || args.first() == u"help") {
        printUsage(args.isEmpty() ? err : out);
        return args.isEmpty() ? 1 : 0;
    }
    // The database options may stand before the command too, as git-style tools take
    // them; they are handed to the command with its own.
    QString reason;
    const QStringList leading = DatabaseOptions::takeLeading(args, reason);
    if (!reason.isEmpty()) {
        err << "bwctl：" << reason << '\n';
        printUsage(err);
        return 1;
    }
    if (args.isEmpty()) {
        err << "bwctl：缺少命令\n";
        printUsage(err);
        return 1;
    }
    const QString name = args.takeFirst();
    args += leading;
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
