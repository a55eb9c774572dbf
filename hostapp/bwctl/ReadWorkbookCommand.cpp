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
    const CommandLine &line = context.line;
    if (line.arguments().isEmpty())
        return context.refuse(u"缺少文件名"_s);
    const QString file = line.arguments().first();
    const QString query = line.isSet(u"query") ? line.value(u"query") : kDefaultQuery;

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
