/*
 * Builds the errors raised while a workbook is read, each with a finished Chinese message for the
 * user. The factories only return the error, and the caller throws it. Those that concern a cell
 * take 0-based positions and show them through cellName() as Excel does.
 */
#include "WorkbookError.h"

using namespace Qt::StringLiterals;

// The base class keeps the message as UTF-8 for what(), while message() gives back the QString
// unchanged.
WorkbookError::WorkbookError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

WorkbookError WorkbookError::cannotOpen(const QString &file)
{
    return WorkbookError(u"无法打开文件“%1”。"_s.arg(file));
}

WorkbookError WorkbookError::notWorkbook(const QString &file)
{
    return WorkbookError(u"文件“%1”不是Excel工作簿。"_s.arg(file));
}

WorkbookError WorkbookError::damaged(const QString &file)
{
    return WorkbookError(u"文件“%1”已损坏或不完整，无法读取。"_s.arg(file));
}

WorkbookError WorkbookError::encrypted(const QString &file)
{
    return WorkbookError(u"文件“%1”受密码保护，请先取消密码后再读取。"_s.arg(file));
}

WorkbookError WorkbookError::oldFormat(const QString &file)
{
    return WorkbookError(
        u"文件“%1”是Excel 95或更早版本的格式，请另存为Excel 97-2003或更新的格式后再读取。"_s.arg(file));
}

WorkbookError WorkbookError::noWorksheet(const QString &file)
{
    return WorkbookError(u"工作簿“%1”中没有工作表。"_s.arg(file));
}

WorkbookError WorkbookError::sheetNotFound(const QString &sheet)
{
    return WorkbookError(u"工作簿中没有名为“%1”的工作表。"_s.arg(sheet));
}

WorkbookError WorkbookError::badQuery(const QString &query)
{
    return WorkbookError(u"查询语句“%1”不正确，应为 select * from [工作表名$区域] 的形式。"_s.arg(query));
}

WorkbookError WorkbookError::rangeOutsideSheet(const QString &range)
{
    return WorkbookError(u"区域“%1”超出了工作表的范围。"_s.arg(range));
}

// Names no file, since SheetCells raises it for its limits and knows only the sheet's name.
WorkbookError WorkbookError::tooLarge()
{
    return WorkbookError(u"工作表中的数据过多，无法读取。"_s);
}

WorkbookError WorkbookError::documentType(const QString &file)
{
    return WorkbookError(
        u"文件“%1”含有文档类型声明（DOCTYPE），Excel工作簿中不应有此内容，为安全起见不予读取。"_s.arg(file));
}

WorkbookError WorkbookError::nestedTooDeep(const QString &file)
{
    return WorkbookError(u"文件“%1”的内容嵌套过深，不是正常的Excel工作簿，无法读取。"_s.arg(file));
}

WorkbookError WorkbookError::inflatesTooMuch(const QString &file)
{
    return WorkbookError(u"文件“%1”解压后的数据量与文件大小极不相称，不是正常的Excel工作簿，无法读取。"_s.arg(file));
}

WorkbookError WorkbookError::tooManyContinued(const QString &file)
{
    return WorkbookError(
        u"文件“%1”中接续记录（CONTINUE）的数目与其内容极不相称，不是正常的Excel工作簿，无法读取。"_s.arg(file));
}

WorkbookError WorkbookError::cellTwice(const QString &sheet, int row, int column)
{
    // Both arguments go in with one call, so a sheet name that itself holds "%2" is not filled in
    // again.
    return WorkbookError(u"工作表“%1”中的单元格%2出现了不止一次，无法确定它的内容，文件无法读取。"_s.arg(
        sheet, cellName(row, column)));
}

WorkbookError WorkbookError::cellOutsideRow(const QString &sheet, int row, int column, int rowOfRecord)
{
    // A cell at row 6, column 1 inside the record of row 4 is reported as B7 in row 5.
    return WorkbookError(u"工作表“%1”中的单元格%2写在第%3行之内，与它自己的行号不符，文件无法读取。"_s.arg(
        sheet, cellName(row, column), QString::number(rowOfRecord + 1)));
}

QString WorkbookError::cellName(int row, int column)
{
    QString letters;
    // Letters have no zero digit, so each step takes one off before dividing. Column 27 starts
    // with c = 28: 27 % 26 = 1 gives B, then c = 1 gives A, together "AB". Column 25 is "Z" and
    // column 26 "AA".
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}
