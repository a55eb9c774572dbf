/*
 * Reads a workbook through a function looked up by name in the common library and prints the
 * records with the row printer of the rowset command. The function's answer decides the exit code,
 * and a partly read sheet still has its records printed.
 */
#include "ReadWorkbookCommand.h"

#include "RowsetCommand.h"
#include "ReadExcelFile.h"
#include "GetLibProcAddress.h"
#include "UnderwriteImport.h"

using namespace Qt::StringLiterals;

int readWorkbookCommand(CommandContext &context)
{
    const CommandLine &line = context.line;
    if (line.arguments().isEmpty())
        return context.refuse(u"缺少文件名"_s);
    const QString file = line.arguments().first();
    // Tested with isSet, so a query given empty is passed on and not replaced by the default.
    const QString query = line.isSet(u"query") ? line.value(u"query") : UnderwriteImport::kWorkbookQuery;

    const auto read = GetLibProcAddressAs<ReadExcelFileFunction>(u"bwCommon.dll"_s, u"ReadExcelFile"_s);
    if (!read) {
        context.err << "bwctl read-workbook：在" << HostLibraryFolder() << "中找不到bwCommon.so的ReadExcelFile\n";
        return 1;
    }
    RecordsetPtr recordset;
    QString errorText;
    const quint8 answer = read(query, file, false, recordset, errorText);
    // Answers 1 and 2 both bring records; another answer, or a missing record set, is a failure.
    if ((answer != 1 && answer != 2) || !recordset) {
        context.err << "bwctl read-workbook：" << errorText << '\n';
        return 1;
    }
    printRowsetRows(*recordset, context.out);
    if (answer == 2) {
        // The range is printed; a script that reads only the exit code still learns
        // that the sheet went on below it.
        context.out.flush();
        context.err << "bwctl read-workbook：" << errorText << '\n';
        return 2;
    }
    return 0;
}
