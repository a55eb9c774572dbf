#include "ReadExcelFile.h"

#include "DataError.h"
#include "SheetRecordset.h"
#include "WorkbookError.h"
#include "WorkbookQuery.h"
#include "WorkbookReader.h"

#include <new>

using namespace Qt::StringLiterals;

quint8 ReadExcelFile(const QString &query, const QString &fileName, bool firstRowNames, RecordsetPtr &recordset,
                     QString &errorText)
{
    recordset.reset();
    errorText.clear();
    // Called by name across a library boundary: a failure is its answer, never an exception.
    try {
        const WorkbookQuery parsed = WorkbookQuery::parse(query);
        recordset = SheetRecordset::build(WorkbookReader::read(fileName, parsed), firstRowNames);
        return 1;
    } catch (const WorkbookError &e) {
        errorText = e.message();
    } catch (const DataError &e) {
        errorText = u"读取文件“%1”时出错：%2"_s.arg(fileName, e.message());
    } catch (const std::bad_alloc &) {
        errorText = u"内存不足，无法读取文件“%1”。"_s.arg(fileName);
    } catch (const std::exception &) {
        // What a library says in English means nothing to the user.
        errorText = u"读取文件“%1”时发生意外错误，无法读取。"_s.arg(fileName);
    }
    return 0;
}
