#include "ReadExcelFile.h"

#include "DataError.h"
#include "SheetRecordset.h"
#include "WorkbookError.h"
#include "WorkbookQuery.h"
#include "WorkbookReader.h"

#include <new>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// What answer 2 tells: the sheet goes on below the range that was read.
QString valuesBelowRange(const SheetCells &cells)
{
    const CellRange &r = cells.range();
    return u"工作表“%1”第%2行起还有数据，超出了读取的区域%3:%4。"_s.arg(
        cells.sheetName(), QString::number(cells.firstRowBelow() + 1), WorkbookError::cellName(r.firstRow, r.firstColumn),
        WorkbookError::cellName(r.lastRow, r.lastColumn));
}

} // namespace

quint8 ReadExcelFile(const QString &query, const QString &fileName, bool firstRowNames, RecordsetPtr &recordset,
                     QString &errorText)
{
    recordset.reset();
    errorText.clear();
    // Called by name across a library boundary: a failure is its answer, never an exception.
    try {
        const WorkbookQuery parsed = WorkbookQuery::parse(query);
        SheetCells cells = WorkbookReader::read(fileName, parsed);
        const QString remark = cells.firstRowBelow() >= 0 ? valuesBelowRange(cells) : QString();
        recordset = SheetRecordset::build(std::move(cells), firstRowNames);
        if (remark.isEmpty())
            return 1;
        errorText = remark;
        return 2;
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
