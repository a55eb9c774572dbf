#include "ReadWorkbookCommand.h"

#include "RowsetCommand.h"
#include "ReadExcelFile.h"
#include "GetLibProcAddress.h"

using namespace Qt::StringLiterals;

namespace {

// The query the import reads with: the first worksheet, rows 1 to 65535, columns A to IU.
const QString kDefaultQuery = u"select * from [$A1:IU65535]"_s;

} // namespace

int readWorkbookCommand(CommandContext &context)
{
    QString file;
    QString query = kDefaultQuery;
    QString reason;
    const QStringList &args = context.args;
    for (qsizetype i = 0; i < args.size() && reason.isEmpty(); ++i) {
        const QString &arg = args[i];
        if (arg == u"--query") {
            if (i + 1 < args.size())
                query = args[++i];
            else
                reason = u"选项 --query 缺少取值"_s;
        } else if (arg.startsWith(u"--query=")) {
            query = arg.mid(8);
        } else if (arg.startsWith(u"--")) {
            reason = u"未知的选项“%1”"_s.arg(arg);
        } else if (!file.isEmpty()) {
            reason = u"多余的参数“%1”"_s.arg(arg);
        } else {
            file = arg;
        }
    }
    if (reason.isEmpty() && file.isEmpty())
        reason = u"缺少文件名"_s;
    if (!reason.isEmpty()) {
        context.err << "bwctl read-workbook：" << reason << "\n用法：bwctl " << kReadWorkbookUsage << '\n';
        return 1;
    }

    const auto read = GetLibProcAddressAs<ReadExcelFileFunction>(u"bwCommon.dll"_s, u"ReadExcelFile"_s);
    if (!read) {
        context.err << "bwctl read-workbook：在" << HostLibraryFolder() << "中找不到bwCommon.so的ReadExcelFile\n";
        return 1;
    }
    RecordsetPtr recordset;
    QString errorText;
    if (read(query, file, false, recordset, errorText) != 1 || !recordset) {
        context.err << "bwctl read-workbook：" << errorText << '\n';
        return 1;
    }
    printRowsetRows(*recordset, context.out);
    return 0;
}
