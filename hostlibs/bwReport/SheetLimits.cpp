/*
 * Fits names and sizes to what a worksheet takes and words the messages for content that does not
 * fit. The row limit is worked out in one place, and the size check reports too many columns
 * before too many rows.
 */
#include "SheetLimits.h"

using namespace Qt::StringLiterals;

namespace SheetLimits {

QString sheetName(const QString &wanted)
{
    QString name = wanted;
    for (QChar &c : name) {
        if (QStringView(u":\\/?*[]").contains(c))
            c = u'_';
    }
    name = name.trimmed();
    if (name.size() > 31)
        name.truncate(name[30].isHighSurrogate() ? 30 : 31); // never half a character
    // Trimmed again because the cut at 31 can leave a blank at the end.
    name = name.trimmed();
    return name.isEmpty() ? u"Sheet1"_s : name;
}

qsizetype maxDataRows(const ReportContent &content, const Format &format)
{
    // With 100 sheet rows, 3 header rows and a totals line, 96 rows are left for data.
    return format.rows - content.headerRows() - (content.hasTotals() ? 1 : 0);
}

QString tooLarge(const ReportContent &content, const Format &format)
{
    const QString advice = format.suggestXlsx ? u"，请改为导出Excel 工作簿（*.xlsx）。"_s : u"。"_s;
    if (content.columns.size() > format.columns) {
        return u"列表共有%1列，超出了%2一张工作表能容纳的%3列"_s.arg(content.columns.size())
                   .arg(format.name)
                   .arg(format.columns)
               + advice;
    }
    const qsizetype rows = content.rowCount();
    const qsizetype limit = maxDataRows(content, format);
    if (rows > limit)
        return u"列表共有%1行，超出了%2一张工作表能容纳的%3行"_s.arg(rows).arg(format.name).arg(limit) + advice;
    return QString();
}

QString textTooLong(const ReportContent &content, qsizetype row, int column)
{
    // Counts list rows from 1, not sheet rows, so the title lines are not included.
    return u"第%1行“%2”列的文字超过%3个字符，无法写入工作簿。"_s.arg(row + 1)
        .arg(content.columns.value(column).title)
        .arg(kMaxTextLength);
}

} // namespace SheetLimits
