/*
 * Turns one value into text that cannot break a tab-separated line.
 */
#include "CellText.h"

#include "DateTime.h"

using namespace Qt::StringLiterals;

QString CellText(const Recordset &rows, Bookmark row, int column)
{
    if (rows.isNullAt(row, column))
        return QString();
    const QVariant value = rows.valueAt(row, column);
    // Dates are caught before the general conversion to get their fixed format.
    if (value.metaType() == QMetaType::fromType<DateTime>())
        return value.value<DateTime>().toQDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    return OneLineText(value.toString());
}

QString OneLineText(QString text)
{
    // Characters are replaced one for one, so a CR LF pair becomes two blanks.
    for (QChar &c : text) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return text;
}
